/*
 * Gives the page a native function in each new script context and runs timed loops inside the
 * renderer, so the message trip stays out of the figures. A request names the loop and carries its
 * count; the answer is "pong" to "ping" and "ran" to anything else, with the nanoseconds of the
 * whole batch, not of one operation, in argument 0. "calls" goes from script to the handler
 * installed at context creation; "buffers" goes the other way and needs the page to have defined a
 * global take first.
 */
#include "BenchRendererApp.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

class Call3Handler : public CefV8Handler
{
public:
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception) override
    {
        if (arguments.size() != 3)
            return false;
        // Reading each argument makes its conversion part of the cost. For the loop's (i, 'abc',
        // 2.5) this adds i + 3 + 2, the double being cut to 2.
        sum_ += arguments[0]->GetIntValue() + static_cast<int>(arguments[1]->GetStringValue().length())
            + static_cast<int>(arguments[2]->GetDoubleValue());
        return true;
    }

private:
    long long sum_ = 0;
    IMPLEMENT_REFCOUNTING(Call3Handler);
};

double elapsedNs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

void BenchRendererApp::OnContextCreated(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    CefRefPtr<CefV8Value> native = CefV8Value::CreateObject(nullptr, nullptr);
    native->SetValue("call3", CefV8Value::CreateFunction("call3", new Call3Handler()), V8_PROPERTY_ATTRIBUTE_NONE);
    context->GetGlobal()->SetValue("native", native, V8_PROPERTY_ATTRIBUTE_NONE);
}

bool BenchRendererApp::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message)
{
    const std::string name = message->GetName();
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(name == "ping" ? "pong" : "ran");
    const int n = message->GetArgumentList()->GetInt(0);
    CefRefPtr<CefV8Context> context = browser->GetMainFrame()->GetV8Context();
    if (name == "calls" && context) {
        const std::string code = "for (var i = 0; i < " + std::to_string(n) + "; ++i) native.call3(i, 'abc', 2.5);";
        CefRefPtr<CefV8Value> result;
        CefRefPtr<CefV8Exception> exception;
        const auto start = std::chrono::steady_clock::now();
        context->Eval(code, "bench", 1, result, exception);
        reply->GetArgumentList()->SetDouble(0, elapsedNs(start));
    } else if (name == "buffers" && context && context->Enter()) {
        // Filled before the clock starts: the timed part is making each buffer and calling take
        // with it.
        const std::vector<unsigned char> frame(115200, 0x5a);
        CefRefPtr<CefV8Value> take = context->GetGlobal()->GetValue("take");
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            CefV8ValueList args { CefV8Value::CreateArrayBufferFromBuffer(frame.data(), frame.size()) };
            take->ExecuteFunction(nullptr, args);
        }
        reply->GetArgumentList()->SetDouble(0, elapsedNs(start));
        // Pairs with the Enter that ends the condition of this branch.
        context->Exit();
    }
    return browser->SendProcessMessage(PID_BROWSER, reply);
}
