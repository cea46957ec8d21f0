/*
 * The renderer side of the CEF tests: it reports browser, context, error and load events to the
 * browser process as messages, and carries out commands that arrive as messages. Each new context
 * gets the native object from NativeHandler and is remembered in contexts_ for enterAll. Commands
 * end up in OnProcessMessageReceived, which answers with a message of its own, except for
 * msg_Execute_V8Handler, whose effect shows in the page. The thread test spreads its work over
 * posted tasks that share one TaskRun, and the last of them sends the answer.
 */
#include "TestRendererApp.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "NativeHandler.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace {

// What the tasks of one postFromThreads run saw; touched on the renderer thread only.
struct TaskRun
{
    // Kept so that the last task can answer after postFromThreads has returned.
    CefRefPtr<CefBrowser> browser;
    int threads = 0;
    int perThread = 0;
    int done = 0;
    bool allOnRenderer = true;
    bool inOrder = true;
    // For each thread, the sequence number its next task should carry.
    std::vector<int> next;
};

// Runs once for each posted task and needs no lock, as the tasks run one after another on the
// renderer thread. Order is checked within a thread, not between threads, whose tasks may mix
// freely.
void record(std::shared_ptr<TaskRun> run, int thread, int seq)
{
    run->allOnRenderer = run->allOnRenderer && CefCurrentlyOn(TID_RENDERER);
    if (run->next[static_cast<size_t>(thread)] != seq)
        run->inOrder = false;
    run->next[static_cast<size_t>(thread)] = seq + 1;
    // With 2 threads of 3 tasks, the first five calls return here and the sixth goes on to send
    // the result.
    if (++run->done < run->threads * run->perThread)
        return;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("tasks");
    message->GetArgumentList()->SetBool(0, run->allOnRenderer);
    message->GetArgumentList()->SetBool(1, run->inOrder);
    message->GetArgumentList()->SetInt(2, run->done);
    run->browser->SendProcessMessage(PID_BROWSER, message);
}

std::string frameId(CefRefPtr<CefFrame> frame)
{
    // The identifier has 64 bits and a list's integer entry 32, so it travels as decimal text.
    return std::to_string(frame->GetIdentifier());
}

} // namespace

void TestRendererApp::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info)
{
    CEF_REQUIRE_RENDERER_THREAD();
    // The list belongs to the callback and must not be kept after it returns, so a copy is stored.
    extraInfo_ = extra_info->Copy();
}

void TestRendererApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("browserCreated");
    // Another copy goes into the message, which leaves extraInfo_ intact for the next browser.
    // Without stored info the browser gets an empty list.
    message->GetArgumentList()->SetList(0, extraInfo_ ? extraInfo_->Copy() : CefListValue::Create());
    browser->SendProcessMessage(PID_BROWSER, message);
}

void TestRendererApp::OnContextCreated(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    // CEF makes this call before the page's scripts run, so they can use native from their first
    // line.
    NativeHandler::install(this, context);
    // OnContextReleased does not take it out again, so enterAll also tries contexts whose page has
    // gone.
    contexts_.push_back(context);
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("contextCreated");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetString(0, frameId(frame));
    args->SetBool(1, frame->IsMain());
    args->SetString(2, frame->GetURL());
    // Tells the browser side whether a page script ran ahead of this callback; false is the
    // expected order.
    args->SetBool(3, context->GetGlobal()->HasValue("pageScriptRan"));
    args->SetBool(4, context->IsSame(frame->GetV8Context()));
    browser->SendProcessMessage(PID_BROWSER, message);
}

void TestRendererApp::OnContextReleased(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("contextReleased");
    message->GetArgumentList()->SetString(0, frameId(frame));
    message->GetArgumentList()->SetString(1, frame->GetURL());
    browser->SendProcessMessage(PID_BROWSER, message);
}

void TestRendererApp::OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
    CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stackTrace)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("uncaught");
    message->GetArgumentList()->SetString(0, exception->GetMessage());
    message->GetArgumentList()->SetInt(1, exception->GetLineNumber());
    browser->SendProcessMessage(PID_BROWSER, message);
}

void TestRendererApp::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
    const CefString& errorText, const CefString& failedUrl)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("loadError");
    message->GetArgumentList()->SetInt(0, errorCode);
    message->GetArgumentList()->SetString(1, failedUrl);
    browser->SendProcessMessage(PID_BROWSER, message);
}

std::vector<bool> TestRendererApp::enterAll()
{
    std::vector<bool> results;
    for (const auto& context : contexts_) {
        const bool entered = context->Enter();
        // Exit may follow only a successful Enter, or the engine's stack of entered contexts gets
        // out of balance.
        if (entered)
            context->Exit();
        results.push_back(entered);
    }
    return results;
}

void TestRendererApp::postFromThreads(CefRefPtr<CefBrowser> browser, int threads, int perThread)
{
    // Shared, because the tasks outlive this function: it is called on the renderer thread, so
    // they can run there only after it has returned. Joining the workers waits for the posting,
    // not for the tasks. With a count of zero nothing is posted and no "tasks" message is sent.
    auto run = std::make_shared<TaskRun>();
    run->browser = browser;
    run->threads = threads;
    run->perThread = perThread;
    run->next.assign(static_cast<size_t>(threads), 0);
    // Each worker also drops the last reference of a script value and a context on its own thread.
    CefRefPtr<CefV8Context> context = browser->GetMainFrame()->GetV8Context();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        CefRefPtr<CefV8Value> value;
        // Creating an object needs an entered context. If there is none, value stays null and the
        // worker just posts its tasks.
        if (context && context->Enter()) {
            value = CefV8Value::CreateObject(nullptr, nullptr);
            context->Exit();
        }
        // The captures are copies, and mutable lets the worker clear its own references to value
        // and context on its thread.
        workers.emplace_back([run, t, perThread, value, context]() mutable {
            for (int i = 0; i < perThread; ++i)
                CefPostTask(TID_RENDERER, base::Bind(&record, run, t, i));
            value = nullptr;
            context = nullptr;
        });
    }
    context = nullptr;
    for (auto& worker : workers)
        worker.join();
}

bool TestRendererApp::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message)
{
    const std::string name = message->GetName();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (name == "ping") {
        CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("pong");
        // The entries still belong to the received message, so copies go into the reply, at the
        // same indexes.
        for (size_t i = 0; i < args->GetSize(); ++i)
            reply->GetArgumentList()->SetValue(i, args->GetValue(i)->Copy());
        return browser->SendProcessMessage(PID_BROWSER, reply);
    }
    if (name == "threads") {
        postFromThreads(browser, args->GetInt(0), args->GetInt(1));
        return true;
    }
    if (name == "callPage") {
        CefRefPtr<CefV8Context> context = browser->GetMainFrame()->GetV8Context();
        CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("called");
        // The call comes from outside any script, so the context must be entered before values are
        // made or functions called.
        if (context && context->Enter()) {
            CefRefPtr<CefV8Value> fn = context->GetGlobal()->GetValue(args->GetString(0));
            CefV8ValueList callArgs { CefV8Value::CreateString(args->GetString(1)) };
            // A missing global is no function and gives a null result, like a function that
            // throws. The reply is then "exception:" followed by the message, or by nothing if no
            // exception was recorded.
            CefRefPtr<CefV8Value> result = fn->IsFunction() ? fn->ExecuteFunction(nullptr, callArgs) : nullptr;
            if (result)
                NativeHandler::toList(reply->GetArgumentList(), 0, result);
            else
                reply->GetArgumentList()->SetString(
                    0, "exception:" + (fn->HasException() ? fn->GetException()->GetMessage().ToString() : ""));
            // Left after the reply is filled, because toList still reads the script value.
            context->Exit();
        } else {
            reply->GetArgumentList()->SetString(0, "no context");
        }
        return browser->SendProcessMessage(PID_BROWSER, reply);
    }
    if (name == "msg_Execute_V8Handler") {
        // The browser side's page call: the page function named at 0, with the texts of the list at 1.
        CefRefPtr<CefV8Context> context = browser->GetMainFrame()->GetV8Context();
        if (context && context->Enter()) {
            CefRefPtr<CefV8Value> fn = context->GetGlobal()->GetValue(args->GetString(0));
            CefRefPtr<CefListValue> list = args->GetList(1);
            CefV8ValueList callArgs;
            // A missing list at index 1 means a call without arguments.
            for (size_t i = 0; list && i < list->GetSize(); ++i)
                callArgs.push_back(CefV8Value::CreateString(list->GetString(i)));
            if (fn && fn->IsFunction())
                fn->ExecuteFunction(nullptr, callArgs);
            context->Exit();
        }
        // The message counts as handled even if there was no context or no such function, and no
        // reply goes back.
        return true;
    }
    return false;
}
