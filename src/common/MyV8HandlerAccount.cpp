/*
 * Serves script calls on cookies, version and machine data, updates, window size, logging and
 * login. A call is either answered at once through retval or turned into a process message that
 * goes to the browser process through browser_. Where script wants a reply, a fresh id travels in
 * the first slot of the message, and the function waits in callback_map_ under message name and id
 * until an answer with the same pair arrives. Cookie requests from script also carry the url of
 * the calling frame, taken from context_.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "RendererGlobals.h"
#include "util/Config.h"
#include "util/RenderUtil.h"
#include "util/UrlOpener.h"
#include "value_def.h"

#include "Util.h"

#include "include/cef_process_message.h"

// Account, update and window functions of NaBridge.

namespace {

// Slot 0 belongs to the id, so callers fill their own values from slot 1 on. Messages that expect
// no matching are created directly and start their values at slot 0 instead.
CefRefPtr<CefProcessMessage> withId(const char* name, int id)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    message->GetArgumentList()->SetInt(0, id);
    return message;
}

// Keeps a reply function until the browser process answers (name, id).
void awaitAnswer(const char* name, int id, CefRefPtr<CefV8Value> function)
{
    // The context is stored with the function because the answer arrives outside any script call,
    // when no context is entered. GetCurrentContext is valid only while script is calling in, so
    // this must run inside a handler method and not in a posted task. Anything that is not a
    // function is skipped without an error, and the request then simply has no listener.
    if (function && function->IsFunction())
        callback_map_[{ name, id }] = { CefV8Context::GetCurrentContext(), function };
}

} // namespace

std::string MyV8Handler::frameUrl() const
{
    // Both the context and its frame can be null, for instance once the frame is gone; the url is
    // then empty and the message is still sent.
    CefRefPtr<CefFrame> frame = context_ ? context_->GetFrame() : nullptr;
    return frame ? frame->GetURL().ToString() : std::string();
}

// Message layout: 0 id, 1 name, 2 value, 3 optional number, 4 frame url. The fourth script
// argument, if it is a function, waits for the answer.
bool MyV8Handler::onCallSetCookie(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // Too few arguments give true while a sent request gives false, so the return value does not
    // tell success from failure.
    if (arguments.size() < 2) {
        pelto::Util::error("setCookie args size < 2");
        return true;
    }
    const std::string name = stringArgument(arguments, 0);
    // Only the cookie name is logged, not its value.
    util::sc("render_onCallSetCookie", name);
    const int id = genMsgId();
    CefRefPtr<CefProcessMessage> message = withId(MSG_SET_COOKIE, id);
    message->GetArgumentList()->SetString(1, name);
    message->GetArgumentList()->SetString(2, stringArgument(arguments, 1));
    if (arguments.size() >= 3)
        message->GetArgumentList()->SetInt(3, intArgument(arguments, 2));
    // The url keeps slot 4 even when slot 3 was not set, so the receiver must read by index and
    // allow for slot 3 having no number.
    message->GetArgumentList()->SetString(4, frameUrl());
    if (arguments.size() >= 4)
        awaitAnswer(MSG_SET_COOKIE, id, arguments[3]);
    // The reply function is registered before the message leaves, and under the same id, so an
    // answer finds its entry.
    sendToBrowser(browser_, message);
    return false;
}

// The cookie text cannot be returned directly, as it has to come from the browser process; script
// gets it through the function in its first argument. Without a function the request is sent all
// the same.
bool MyV8Handler::onCallGetCookie(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    const int id = genMsgId();
    awaitAnswer(MSG_GET_COOKIE, id, argumentAt(arguments, 0));
    CefRefPtr<CefProcessMessage> message = withId(MSG_GET_COOKIE, id);
    message->GetArgumentList()->SetString(1, frameUrl());
    sendToBrowser(browser_, message);
    return false;
}

bool MyV8Handler::onCallClearCookie(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    // The id fills slot 0 to keep the layout of the other cookie messages, but no function is
    // registered for it.
    CefRefPtr<CefProcessMessage> message = withId(MSG_CLEAR_COOKIE, genMsgId());
    message->GetArgumentList()->SetString(1, frameUrl());
    sendToBrowser(browser_, message);
    return false;
}

bool MyV8Handler::onCallGetVersion(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    retval = CefV8Value::CreateString(util::getVersion());
    return true;
}

bool MyV8Handler::onCallGetMachineID(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    // The machine id handed to script is the MAC address.
    retval = CefV8Value::CreateString(pelto::Util::getMACAddr());
    return true;
}

bool MyV8Handler::onCallGetChannelID(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    retval = CefV8Value::CreateString(util::getChannelID());
    return true;
}

bool MyV8Handler::onCallGetOSVersion(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    retval = CefV8Value::CreateString(util::getOsVersion());
    return true;
}

// Shares its message with onCallCheckUpdateManual; the flag in slot 1 is what tells the two kinds
// of check apart.
bool MyV8Handler::onCallCheckUpdate(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_onCallCheckUpdate", "");
    CefRefPtr<CefV8Value> manual = argumentAt(arguments, 0);
    CefRefPtr<CefProcessMessage> message = withId(MSG_UPDATE_CHECK, genMsgId());
    // Only a real boolean true sets the flag: the number 1 or the text "true" gives false. The
    // result of argumentAt is used without a null test, so it has to be an object for a missing
    // argument too.
    message->GetArgumentList()->SetBool(1, manual->IsBool() && manual->GetBoolValue());
    sendToBrowser(browser_, message);
    return true;
}

bool MyV8Handler::onCallCheckUpdateManual(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("bridge_onCallCheckUpdateManual", "");
    CefRefPtr<CefProcessMessage> message = withId(MSG_UPDATE_CHECK, genMsgId());
    // The flag is fixed to true here, whatever script passes.
    message->GetArgumentList()->SetBool(1, true);
    sendToBrowser(browser_, message);
    return false;
}

bool MyV8Handler::onCallReload(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    if (browser_)
        browser_->Reload();
    return true;
}

// Two messages go out in this order: first the request to clear cookies, then the logout itself.
// The first carries just an id, the second nothing.
bool MyV8Handler::onCallLogout(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("render_onCallLogout", "");
    sendToBrowser(browser_, withId(MSG_CLEAR_COOKIE, genMsgId()));
    sendToBrowser(browser_, CefProcessMessage::Create(MSG_LOGOUT));
    return false;
}

bool MyV8Handler::onCallSetOpenClassCallback(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallSetLogoutCallback(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallSetNetErrorCallback(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

// The first argument goes to slot 0 and the second to slot 1; there is no id, because no answer is
// matched to this message.
bool MyV8Handler::onCallSetWinSize(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_SET_WIN_SIZE);
    message->GetArgumentList()->SetInt(0, intArgument(arguments, 0));
    message->GetArgumentList()->SetInt(1, intArgument(arguments, 1));
    sendToBrowser(browser_, message);
    return false;
}

bool MyV8Handler::onCallIsWindows(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    // A constant answer: nothing is asked of the system at run time.
    retval = CefV8Value::CreateBool(false);
    return true;
}

bool MyV8Handler::onCallGetScreenWidth(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    retval = CefV8Value::CreateInt(pelto::Util::getScreenWidth());
    return true;
}

bool MyV8Handler::onCallGetScreenHeight(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>& retval, CefString&)
{
    retval = CefV8Value::CreateInt(pelto::Util::getScreenHeight());
    return true;
}

bool MyV8Handler::onCallSetJsCallback(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    return false;
}

bool MyV8Handler::onCallLog(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty())
        return true;
    // The renderer does not write the text itself but hands it to the browser process.
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_LOG_TO_FILE);
    message->GetArgumentList()->SetString(0, stringArgument(arguments, 0));
    sendToBrowser(browser_, message);
    return false;
}

bool MyV8Handler::onCallOpenExternal(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty())
        return true;
    const std::string url = stringArgument(arguments, 0);
    util::sc("render_onCallOpenExternal", url);
    // The url is passed on from this process directly, without a message to the browser process
    // from this method.
    util::openExternalUrl(url);
    return false;
}

bool MyV8Handler::onSC(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // Both the event name and its text are needed; a shorter call is ignored silently.
    if (arguments.size() >= 2)
        util::sc(stringArgument(arguments, 0), stringArgument(arguments, 1));
    return false;
}

bool MyV8Handler::onLoginSuccess(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("render_onLoginSuccess", "");
    // The message has no arguments, so the browser process learns only that the login took place.
    sendToBrowser(browser_, CefProcessMessage::Create(MSG_LOGIN_SUCCESS));
    return false;
}
