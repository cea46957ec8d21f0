/*
 * Passes requests to enter, switch or leave a class on from script. Entry requests become process
 * messages to the browser process, while the switches and the exit go through jsCall with a
 * function name and an argument list. onCallOpenClass and onCallSwitchLine share _callOpenClass,
 * but only the former is held back by a time gate kept in g_lastOpenClassTime.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "OrvaleProxy.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "DownloadManager.h"

#include <string>

// Class entry and switching functions of NaBridge.

namespace {

// The time of the last openClass of this renderer, in clock seconds.
long long g_lastOpenClassTime = 0;

// switchToDb, switchToNA and switchToH5Class: the value as text, forwarded by name.
bool switchTo(CefRefPtr<CefBrowser> browser, const char* name, const char* event, const CefV8ValueList& arguments)
{
    // Only the missing argument is reported as a failure, under the event name with a suffix, such
    // as "bridge_onCallSwitchToDB_fail_1". The result is false in both cases, so callers cannot
    // tell them apart.
    if (arguments.empty()) {
        util::sc(std::string(event) + "_fail_1", "arguments size is 0");
        return false;
    }
    const std::string text = getStringFromCefValue(arguments[0]);
    util::sc(event, text);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, text);
    jsCall(browser, name, list);
    return false;
}

} // namespace

// Has no time gate of its own: a caller that needs one must apply it first, as onCallOpenClass
// does. Only the first argument is used.
void MyV8Handler::_callOpenClass(const CefV8ValueList& arguments)
{
    const std::string text = getStringFromCefValue(argumentAt(arguments, 0));
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_ON_ENTER_CLASS);
    message->GetArgumentList()->SetString(0, text);
    sendToBrowser(browser_, message);
    util::sc("bridge_callOpenClass", text);
}

bool MyV8Handler::onCallOpenClass(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    const long long now = bridgeClockSeconds();
    const std::string text = getStringFromCefValue(argumentAt(arguments, 0));
    // At least two seconds must lie between calls, and dropped calls count too because the time is
    // stored either way. With calls at 100, 101, 102 and 104 the first passes, 101 and 102 are
    // dropped (1 second after the one before) and 104 passes. Moving the store into the branch
    // would let 102 through.
    const bool through = now - g_lastOpenClassTime >= 2;
    g_lastOpenClassTime = now;
    if (through) {
        util::sc("bridge_V8Handler_onCallopenClass", text);
        _callOpenClass(arguments);
    } else {
        util::sc("bridge_V8Handler_onCallopenClassReturn", text);
    }
    return false;
}

// Needs all three arguments and sends them in the same order in slots 0 to 2. The time gate of
// onCallOpenClass does not apply here.
bool MyV8Handler::onCallOpenClassV2(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.size() < 3) {
        util::sc("bridge_onCallOpenClassV2Return", std::to_string(arguments.size()));
        return true;
    }
    const std::string type = stringArgument(arguments, 0);
    const std::string value = getStringFromCefValue(arguments[1]);
    const std::string extra = stringArgument(arguments, 2);
    // For this one type the proxies are destroyed before the open message is sent, so the order of
    // the two steps matters. The comparison is exact, including case.
    if (type == "1v1_2_CC")
        OrvaleProxy::getInstance()->destroyAll();
    util::sc("bridge_onCallOpenClassV2", type + value + extra);
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_OPEN_CLASS_V2);
    message->GetArgumentList()->SetString(0, type);
    message->GetArgumentList()->SetString(1, value);
    message->GetArgumentList()->SetString(2, extra);
    sendToBrowser(browser_, message);
    return false;
}

bool MyV8Handler::onCallExitClassRoom(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&, CefString&)
{
    util::sc("render_onCallExitClassRoom", "");
    jsCall(browser_, FUNC_EXIT_CLASSROOM, CefListValue::Create());
    // Also ends downloads started by the download command, which uses the same manager instance.
    pelto::DownloadManager::getInstance()->stopAll();
    return false;
}

bool MyV8Handler::onCallSwitchToDb(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    return switchTo(browser_, FUNC_SWITCH_TO_DB, "bridge_onCallSwitchToDB", arguments);
}

bool MyV8Handler::onCallSwitchToNA(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    return switchTo(browser_, FUNC_SWITCH_TO_NA, "bridge_onCallSwitchToNA", arguments);
}

// Requires two arguments but forwards just the first. It neither checks nor moves the time of the
// last openClass, so a switch right after an entry is not dropped.
bool MyV8Handler::onCallSwitchLine(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.size() < 2)
        return true;
    util::sc("bridge_onCallWwitchLine", getStringFromCefValue(arguments[0]));
    _callOpenClass(arguments);
    return false;
}

bool MyV8Handler::onCallSwitchToH5Class(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    return switchTo(browser_, FUNC_SWITCH_TO_H5_CLASS, "bridge_onCallSwitchToH5Class", arguments);
}
