/*
 * Connects the courseware frames with the browser process. Ready and error reports go out as
 * messages without arguments, while frame data is sent as text. onSendToHost turns script values
 * into CEF values, writes them as JSON, wraps them in a command and sends that through
 * SendCMDToOrvale; onBZSendToHost forwards its text unwrapped under another message name. The
 * global frame pointers are only read here, for the log and to run the ready script.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "RendererGlobals.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "include/wrapper/cef_closure_task.h"

// Courseware container functions.

namespace {

// Tells in the log whether the frame pointer is set; the messages are sent in either case.
const char* known(const CefRefPtr<CefFrame>& frame)
{
    return frame ? "true" : "false";
}

// The command for the classroom engine: {"cmd": cmd, member: text}, compact.
std::string command(const char* cmd, const char* member, const std::string& text)
{
    // The text is stored as a string even when it is JSON itself, as in
    // {"cmd":"SEND_STATUS_SET","msg":"{\"a\":1}"}. The receiver has to parse msg a second time.
    CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
    dictionary->SetString("cmd", cmd);
    dictionary->SetString(member, text);
    return util::json::DictToString(dictionary);
}

std::string compact(CefRefPtr<CefValue> value)
{
    return CefWriteJSON(value, JSON_WRITER_DEFAULT).ToString();
}

void onSetDCWContainerReadyOnMain()
{
    // Tested when the task runs, not when it is posted, since the frame pointer may have changed
    // in between.
    if (g_dwcframe)
        g_dwcframe->ExecuteJavaScript("setWebviewReady('electron')", "", 0);
}

const char kTooLarge[] = "sendToHost: value too large";

void sendBare(CefRefPtr<CefBrowser> browser, const char* name)
{
    sendToBrowser(browser, CefProcessMessage::Create(name));
}

} // namespace

void MyV8Handler::SendCMDToOrvale(const std::string& text)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_DB_CONTAINER_TO_ORVALE);
    message->GetArgumentList()->SetString(0, text);
    sendToBrowser(browser_, message);
}

bool MyV8Handler::onSetDCWContainerReady(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_ppt_onSetDCWContainerReady", known(g_dwcframe));
    // Posting lets the current script call return before setWebviewReady runs. The message below
    // does not wait for the task and is sent first.
    CefPostTask(TID_RENDERER, base::Bind(&onSetDCWContainerReadyOnMain));
    sendBare(browser_, MSG_DCWCONTAINER_READY);
    return false;
}

// The second argument is expected to be an array holding the arguments of the event. Input of the
// wrong shape is dropped with false, and unknown events are logged and otherwise ignored.
bool MyV8Handler::onSendToHost(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
    CefRefPtr<CefV8Value>&, CefString& exception)
{
    const std::string event = stringArgument(arguments, 0);
    CefRefPtr<CefV8Value> value = argumentAt(arguments, 1);
    if (event != "statusSet")
        util::sc("bridge_ppt_onSendToHost", event);
    if (event == "statusSet") {
        // The length test covers an empty array, which has no element 0 to read.
        if (!value->IsArray() || value->GetArrayLength() < 1)
            return false;
        CefRefPtr<CefV8Value> status = value->GetValue(0);
        // An array is also an object in V8, so it has to be excluded separately.
        if (!status || !status->IsObject() || status->IsArray())
            return false;
        CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
        // When the conversion fails, nothing is sent: the exception text is set and the result is
        // true, in contrast to the plain false for input of the wrong shape.
        if (!v8value2map(status, dictionary)) {
            exception = kTooLarge;
            return true;
        }
        SendCMDToOrvale(command("SEND_STATUS_SET", "msg", util::json::DictToString(dictionary)));
    } else if (event == "broadcastEvent") {
        if (!value->IsArray())
            return false;
        CefRefPtr<CefListValue> list = CefListValue::Create();
        // The whole array is sent here, while statusSet takes only its first element. An empty
        // array is allowed.
        if (!v8value2list(value, list)) {
            exception = kTooLarge;
            return true;
        }
        // CefWriteJSON takes a CefValue, so the list has to be wrapped first.
        CefRefPtr<CefValue> inner = CefValue::Create();
        inner->SetList(list);
        SendCMDToOrvale(command("SEND_BROAD_CAST_EVENT", "msg", compact(inner)));
    } else if (event == "retrieveStatus") {
        if (!value->IsArray() || value->GetArrayLength() < 1)
            return false;
        CefRefPtr<CefV8Value> docid = value->GetValue(0);
        // An id that is not a string is sent as an empty text; the command is not dropped.
        SendCMDToOrvale(command(
            "SEND_RETRIEVE_STATUS", "docid", docid && docid->IsString() ? docid->GetStringValue().ToString() : ""));
    }
    return false;
}

// Unlike onSetDCWContainerReady, this runs no script in the frame; it only reports to the browser
// process.
bool MyV8Handler::onSetBZDCWContainerReady(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_ppt_onSetBZDCWContainerReady", known(g_dwcframe_bz));
    sendBare(browser_, MSG_BZDCWCONTAINER_READY);
    return false;
}

bool MyV8Handler::onSetBZDCWLoadReady(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_ppt_onSetBZDCWLoadReady", known(g_dwcframe_bz));
    sendBare(browser_, MSG_BZDCWLOAD_READY);
    return false;
}

bool MyV8Handler::onSetBZDCWLoadError(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_ppt_onSetBZDCWLoadError", known(g_dwcframe_bz));
    sendBare(browser_, MSG_BZDCWLOAD_ERROR);
    return false;
}

bool MyV8Handler::onBZSendToHost(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_ppt_onBZSendToHost", known(g_dwcframe_bz));
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_BZ_CONTAINER_TO_ORVALE);
    // The text is sent as converted, with no cmd wrapper and no check of its content, so the
    // receiver must know its form.
    message->GetArgumentList()->SetString(0, getStringFromCefValue(argumentAt(arguments, 0)));
    sendToBrowser(browser_, message);
    return false;
}
