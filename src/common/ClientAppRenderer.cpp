/*
 * Ties the page bridge to the life of each script context and carries browser process messages
 * into page functions. OnContextCreated checks the document's origin, installs the objects and
 * records the context in bridged_; OnContextReleased undoes this only for contexts found there.
 * Messages go through one table to a handler: some answer a function waiting in callback_map_,
 * some run or notify v8_handler_, the newest context's handler, and some only change settings.
 * Code that makes page values enters a context first and leaves it afterwards.
 */
#include "ClientAppRenderer.h"

#include "BridgeFactories.h"
#include "BridgeObjects.h"
#include "BridgeOrigin.h"
#include "RendererGlobals.h"
#include "util/Config.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "Util.h"
#include "include/cef_crash_util.h"
#include "include/cef_parser.h"

#include <functional>

namespace client {
namespace {

// A missing frame gives the empty text, so the load and context callbacks can compare and report
// the result without a check of their own.
std::string urlOf(CefRefPtr<CefFrame> frame)
{
    return frame ? frame->GetURL().ToString() : std::string();
}

// True unless the document's origin is shown to be its own: an opaque origin may not read the document's cookies.
bool hasOpaqueOrigin(CefRefPtr<CefV8Context> context)
{
    // Reading document.cookie throws a security error in a document with an opaque origin. The
    // script catches it and turns it into true, so the answer comes back as a plain bool and not
    // as an exception.
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    const bool ran
        = context->Eval("(function () { try { void document.cookie; return false; } catch (e) { return true; } })()",
            "", 0, result, exception);
    // Fails closed: a script that did not run, or gave anything but a bool, counts as an opaque
    // origin.
    return !ran || !result || !result->IsBool() || result->GetBoolValue();
}

// The document's security origin as its page reads self.origin; read before any page script has run. WebKit reads
// "null" for a file document of its own origin as for an opaque one (a sandboxed frame's): the first is "file://".
std::string documentOrigin(CefRefPtr<CefV8Context> context, const std::string& url)
{
    CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
    CefRefPtr<CefV8Value> origin = global ? global->GetValue("origin") : nullptr;
    const std::string text = origin && origin->IsString() ? origin->GetStringValue().ToString() : std::string();
    if (text == "null" && BridgeOrigin::originOf(url) == "file://" && !hasOpaqueOrigin(context))
        return "file://";
    return text;
}

// Bridge arguments from a browser message's list: texts, ints, doubles and bools; anything else is left out
// and reported.
CefV8ValueList toArguments(CefRefPtr<CefListValue> list)
{
    CefV8ValueList out;
    // A null list gives no arguments. Values left out are not replaced by a placeholder, so later
    // ones move up: 1, a dictionary, "a" becomes the two arguments 1 and "a".
    for (size_t i = 0; list && i < list->GetSize(); ++i) {
        switch (list->GetType(i)) {
        case VTYPE_BOOL:
            out.push_back(CefV8Value::CreateBool(list->GetBool(i)));
            break;
        case VTYPE_INT:
            out.push_back(CefV8Value::CreateInt(list->GetInt(i)));
            break;
        case VTYPE_DOUBLE:
            out.push_back(CefV8Value::CreateDouble(list->GetDouble(i)));
            break;
        case VTYPE_STRING:
            out.push_back(CefV8Value::CreateString(list->GetString(i)));
            break;
        default:
            util::sc("bridge_onMsgExecuteV8Handler", "unsupport value type!");
            break;
        }
    }
    return out;
}

} // namespace

ClientAppRenderer::ClientAppRenderer()
{
    util::setIsRender();
    util::sc("cef_render_start", "cef");
}

std::string ClientAppRenderer::vendorContainerAddress()
{
    // Callers must test the result for empty before they search with it: find("") matches at
    // position 0 of any address, so without a host every page would pass for the container.
    const std::string host = util::getDcwHost();
    return host.empty() ? std::string() : host + "/dcw/app/container";
}

void ClientAppRenderer::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info)
{
    // The positions are a contract with the sender of the list: 3 holds the student id, 4 the AR
    // switch. An empty id leaves the stored one alone, while the switch is written each time and
    // is false without a list.
    const std::string studentId = extra_info ? extra_info->GetString(3).ToString() : std::string();
    if (!studentId.empty())
        util::setStudentId(studentId);
    util::setEnableAR(extra_info ? extra_info->GetBool(4) : false);
}

void ClientAppRenderer::OnWebKitInitialized()
{
    pelto::Util::log("OnWebKitInitialized");
    // Attaches the machine's MAC address to crash reports under the key "machineId".
    CefSetCrashKeyValue("machineId", pelto::Util::getMACAddr());
}

void ClientAppRenderer::OnBrowserCreated(CefRefPtr<CefBrowser> browser)
{
    pelto::Util::log("OnBrowserCreated browser=%p", static_cast<void*>(browser.get()));
}

void ClientAppRenderer::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser)
{
    pelto::Util::log("OnBrowserDestroyed browser=%p", static_cast<void*>(browser.get()));
}

bool ClientAppRenderer::OnBeforeNavigation(
    CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, NavigationType, bool)
{
    if (request)
        request->GetURL();
    // False lets the navigation go ahead; true would cancel it.
    return false;
}

void ClientAppRenderer::OnContextCreated(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    pelto::Util::log("onContextCreated browser=%p frame=%p context%p", static_cast<void*>(browser.get()),
        static_cast<void*>(frame.get()), static_cast<void*>(context.get()));
    const std::string url = urlOf(frame);
    // Only documents of the school's own origins get the bridge; others are left as the web made them. The
    // document's security origin decides: a sandboxed document of a trusted address has an opaque one.
    const std::string origin = documentOrigin(context, url);
    if (!BridgeOrigin::isTrustedDocument(url, origin)) {
        pelto::Util::log("no bridge for %s (document origin %s)", BridgeOrigin::originOf(url).c_str(), origin.c_str());
        // Leaves before anything is stored, so the context never enters bridged_ and its release
        // is ignored as well.
        return;
    }
    const std::string container = vendorContainerAddress();
    if (!container.empty() && url.find(container) != std::string::npos)
        g_dwcframe = frame;
    if (url.find("bzcontainer") != std::string::npos)
        g_dwcframe_bz = frame;

    // Each bridged context gets a handler of its own, tied to this browser and context.
    CefRefPtr<MyV8Handler> handler = new MyV8Handler(browser, context);
    BridgeObjects::install(context, handler);

    // Managers are kept by frame, not by context: a frame that already has one keeps it, and that
    // manager is not told of this context. A factory that returns null leaves no entry, so the
    // frame's next context tries again.
    const int64 id = frame ? frame->GetIdentifier() : -1;
    if (ability_managers_.find(id) == ability_managers_.end()) {
        if (CefRefPtr<ability::IAbilityManager> manager = BridgeFactories::createAbilityManager()) {
            manager->OnContextCreated(browser, frame, context);
            ability_managers_[id] = manager;
        }
    }
    // Runs after the install, so the bridge objects are already in place when the preload script
    // starts.
    if (frame)
        frame->ExecuteJavaScript(PRELOADJS, "", 0);
    // The newest bridged context takes over here: browser messages that need a handler reach this
    // one from now on, whichever frame it belongs to.
    v8_handler_ = handler;
    bridged_.push_back(context);
    util::sc("bridge_OnContextCreated", url);
}

bool ClientAppRenderer::forgetBridged(CefRefPtr<CefV8Context> context)
{
    for (auto it = bridged_.begin(); it != bridged_.end(); ++it) {
        // Compares the contexts themselves with IsSame, since the engine may hand over a different
        // wrapper object for the same context.
        if ((*it)->IsSame(context)) {
            bridged_.erase(it);
            return true;
        }
    }
    return false;
}

void ClientAppRenderer::OnContextReleased(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    // A context without the bridge left nothing to tear down.
    if (!context || !forgetBridged(context))
        return;
    // This is the newest handler and may have been made for another context, which is why the
    // released context is passed along.
    if (v8_handler_)
        v8_handler_->OnContextReleased(browser, frame, context);
    if (frame) {
        auto it = ability_managers_.find(frame->GetIdentifier());
        if (it != ability_managers_.end()) {
            // The local reference keeps the manager alive once its entry is gone. Erasing first
            // means the map no longer offers it while it tears itself down.
            CefRefPtr<ability::IAbilityManager> manager = it->second;
            ability_managers_.erase(it);
            manager->OnContextReleased(browser, frame, context);
        }
        // Cleared only when the remembered frame is this one; a container opened since in another
        // frame stays remembered.
        if (g_dwcframe && g_dwcframe.get() == frame.get())
            g_dwcframe = nullptr;
        if (g_dwcframe_bz && g_dwcframe_bz.get() == frame.get())
            g_dwcframe_bz = nullptr;
    }
    util::sc("bridge_OnContextReleased", urlOf(frame));
}

void ClientAppRenderer::OnUncaughtException(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>,
    CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace>)
{
    pelto::Util::error("OnUncaughtException %s", exception ? exception->GetMessage().c_str() : "");
}

void ClientAppRenderer::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType)
{
    const std::string url = urlOf(frame);
    util::sc("bridge_OnLoadStart", url);
    const std::string container = vendorContainerAddress();
    // Only fills an empty slot, whereas OnContextCreated replaces what is there. Trust is judged
    // by the address alone here, as no script context is at hand to ask for its origin.
    if (!g_dwcframe && !container.empty() && url.find(container) != std::string::npos && BridgeOrigin::isTrusted(url))
        g_dwcframe = frame;
}

void ClientAppRenderer::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int)
{
    util::sc("bridge_OnLoadEnd", urlOf(frame));
}

void ClientAppRenderer::OnLoadError(
    CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode, const CefString&, const CefString& failedUrl)
{
    util::sc("bridge_OnLoadError", failedUrl.ToString());
}

bool ClientAppRenderer::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message)
{
    // Built once and searched in order. To add a message, pair its name with a member of the
    // MessageHandler shape; a name not listed falls through and returns false.
    static const std::pair<const char*, MessageHandler> kHandlers[] = {
        { MSG_SET_COOKIE, &ClientAppRenderer::onMsgSetCookie },
        { MSG_GET_COOKIE, &ClientAppRenderer::onMsgGetCookie },
        { MSG_UPDATE_AVAILABLE, &ClientAppRenderer::onMsgUpdateAvailable },
        { MSG_UPDATE_DOWNLOAD_PROGRESS, &ClientAppRenderer::onMsgUpdateDownloadProgress },
        { MSG_UPDATE_DOWNLOAD_RESULT, &ClientAppRenderer::onMsgUpdateDownloadResult },
        { MSG_RELOAD_CONFIG, &ClientAppRenderer::onMsgReloadConfig },
        { MSG_EXECUTE_V8HANDLER, &ClientAppRenderer::onMsgExecuteV8Handler },
        { MSG_SET_STUDENT_ID, &ClientAppRenderer::onMsgSetStudentId },
        { MSG_DO_BEFOR_EXIT_PROCESS, &ClientAppRenderer::onMsgRenderExit },
        { LM_SYSTEMINFO_CALLBACK, &ClientAppRenderer::onSystemInfoCallBack },
        { LM_IMAGEDATA_CALLBACK, &ClientAppRenderer::onImageDataCallBack },
    };
    // Stays false unless a page function called through answer returns a bool; handlers that do
    // not use answer leave it untouched.
    bool handled = false;
    if (!message)
        return handled;
    const std::string name = message->GetName().ToString();
    for (const auto& [messageName, handler] : kHandlers) {
        if (name == messageName) {
            (this->*handler)(browser, source_process, message, handled);
            break;
        }
    }
    return handled;
}

void ClientAppRenderer::answer(CefRefPtr<CefProcessMessage> message, bool& handled, bool remove,
    const std::function<CefV8ValueList(CefRefPtr<CefListValue>)>& arguments)
{
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (callback_map_.empty())
        return;
    // Both parts of the key must match: the same id under another message name is a different
    // callback. An answer nobody waits for is dropped silently.
    auto it = callback_map_.find({ message->GetName().ToString(), args->GetInt(0) });
    if (it == callback_map_.end())
        return;
    // Own references to both, because the entry may be erased while the page function runs.
    CefRefPtr<CefV8Context> context = it->second.first;
    CefRefPtr<CefV8Value> function = it->second.second;
    // A context that cannot be entered can no longer run its function, so the entry goes even when
    // remove is false.
    if (!context || !context->Enter()) {
        callback_map_.erase(it);
        return;
    }
    // The arguments are built only now, inside the entered context, because objects such as the
    // cookie answer cannot be created outside one.
    CefRefPtr<CefV8Value> result = function ? function->ExecuteFunction(nullptr, arguments(args)) : nullptr;
    // A function that throws gives no result, and one that returns something other than a bool
    // says nothing about handling: both leave handled as it was.
    if (result && result->IsBool())
        handled = result->GetBoolValue();
    // The page function may have changed the map: look the entry up again.
    if (remove)
        callback_map_.erase({ message->GetName().ToString(), args->GetInt(0) });
    context->Exit();
}

void ClientAppRenderer::onMsgSetCookie(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool& handled)
{
    // The page function is called without arguments and just once: the call itself is the news
    // that the cookie request was answered.
    answer(message, handled, true, [](CefRefPtr<CefListValue>) { return CefV8ValueList(); });
}

void ClientAppRenderer::onMsgGetCookie(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool& handled)
{
    // Turns the dictionary at position 1 into one page object with a text property per cookie: a =
    // "1" and b = "2" arrive as { a: "1", b: "2" }. Without a dictionary the function still gets
    // an empty object, not undefined.
    answer(message, handled, true, [](CefRefPtr<CefListValue> args) {
        CefRefPtr<CefV8Value> cookies = CefV8Value::CreateObject(nullptr, nullptr);
        CefRefPtr<CefDictionaryValue> dictionary = args->GetDictionary(1);
        CefDictionaryValue::KeyList keys;
        if (dictionary && dictionary->GetKeys(keys)) {
            for (const CefString& key : keys)
                cookies->SetValue(
                    key, CefV8Value::CreateString(dictionary->GetString(key)), V8_PROPERTY_ATTRIBUTE_NONE);
        }
        return CefV8ValueList { cookies };
    });
}

void ClientAppRenderer::onMsgUpdateAvailable(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool&)
{
    if (!v8_handler_)
        return;
    // Holds the handler for the whole call, since the code it runs may lead to v8_handler_ being
    // replaced.
    CefRefPtr<MyV8Handler> handler = v8_handler_;
    CefRefPtr<CefV8Context> context = handler->context();
    // The command runs even when the context cannot be entered; the flag keeps Exit paired with a
    // successful Enter.
    const bool entered = context && context->Enter();
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    handler->Execute(FUNC_EXIT_CLASSROOM, nullptr, CefV8ValueList(), retval, exception);
    if (entered)
        context->Exit();
}

void ClientAppRenderer::onMsgUpdateDownloadProgress(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool& handled)
{
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // Position 1 marks the last report. With [7, 0, ...] callback 7 is called and kept for more
    // progress; with [7, 1, ...] it is called and removed. Positions 2 to 5 become the function's
    // four arguments.
    answer(message, handled, args->GetInt(1) != 0, [](CefRefPtr<CefListValue> a) {
        return CefV8ValueList { CefV8Value::CreateInt(a->GetInt(2)), CefV8Value::CreateInt(a->GetInt(3)),
            CefV8Value::CreateInt(a->GetInt(4)), CefV8Value::CreateInt(a->GetInt(5)) };
    });
}

void ClientAppRenderer::onMsgUpdateDownloadResult(
    CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message, bool& handled)
{
    // The page hears the result first, as raw text. The install step below does not depend on it
    // and goes ahead even when no callback was waiting.
    answer(message, handled, true,
        [](CefRefPtr<CefListValue> a) { return CefV8ValueList { CefV8Value::CreateString(a->GetString(1)) }; });
    CefRefPtr<CefValue> result
        = CefParseJSON(message->GetArgumentList()->GetString(1), JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!result || result->GetType() != VTYPE_DICTIONARY)
        return;
    CefRefPtr<CefDictionaryValue> root = result->GetDictionary();
    // Only the whole number 1 counts as success: { "success": 1 } goes on, while true, "1" or a
    // missing member stops here.
    if (root->GetType("success") != VTYPE_INT || root->GetInt("success") != 1 || !browser)
        return;
    CefRefPtr<CefProcessMessage> install = CefProcessMessage::Create(MSG_UPDATE_INSTALL);
    // The request goes back to the process that sent the result, with a fresh message id at
    // position 0, where answer looks for the id in replies.
    install->GetArgumentList()->SetInt(0, genMsgId());
    browser->SendProcessMessage(source_process, install);
}

void ClientAppRenderer::onMsgReloadConfig(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool&)
{
    util::reloadConfig();
    util::sc("bridge_onMsgReloadConfig", "");
}

void ClientAppRenderer::onMsgExecuteV8Handler(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool&)
{
    util::sc("bridge_onMsgExecuteV8Handler", "");
    if (!v8_handler_)
        return;
    CefRefPtr<MyV8Handler> handler = v8_handler_;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // Position 0 names the bridge function and position 1 holds its arguments; without a list it
    // is called with none.
    const CefString name = args->GetString(0);
    CefRefPtr<CefListValue> list = args->GetList(1);
    // Page values can only be made inside a context: the call runs in the newest handler's own.
    CefRefPtr<CefV8Context> context = handler->context();
    if (!context || !context->Enter()) {
        toArguments(list);
        return;
    }
    const CefV8ValueList arguments = toArguments(list);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // Runs the same entry point that the page's own calls use, but the return value and exception
    // text stay here: the sender gets no reply.
    handler->Execute(name, nullptr, arguments, retval, exception);
    context->Exit();
}

void ClientAppRenderer::onMsgSetStudentId(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool&)
{
    // Unlike the id given at thread start, an empty one is passed on too.
    util::setStudentId(message->GetArgumentList()->GetString(0).ToString());
}

// Listed in the table so the name is known, but it needs no work here and reports as not handled.
void ClientAppRenderer::onMsgRenderExit(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage>, bool&) { }

void ClientAppRenderer::onSystemInfoCallBack(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool&)
{
    util::sc("bridge_onSystemInfoCallBack", "");
    if (!v8_handler_)
        return;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    CefRefPtr<CefListValue> list = args->GetList(1);
    // The handler gets the text at position 0 and the first text of the list at position 1, or an
    // empty text when there is no list.
    v8_handler_->OnSystemInfoCallBack(
        args->GetString(0).ToString(), list ? list->GetString(0).ToString() : std::string());
}

void ClientAppRenderer::onImageDataCallBack(
    CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> message, bool&)
{
    util::sc("bridge_onImageDataCallBack", "");
    if (!v8_handler_)
        return;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // The list goes on whole and may be null, unlike the system information answer, which is
    // reduced to its first text.
    v8_handler_->OnImageDataCallBack(args->GetString(0).ToString(), args->GetList(1));
}

} // namespace client
