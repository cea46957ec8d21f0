/*
 * Turns the native room's signals and commands into events for the page, and sends the client's
 * own messages the other way. The callbacks that reach the page first repost themselves to the
 * renderer thread with copied texts, then compare the command, pass on or rebuild the payload and
 * hand it to NimbraKestra::runJsCallBack as an event object. Outgoing messages are built as JSON
 * and given to NimbraProxy on the loop behind PostNimbLoop, so their return value tells nothing
 * about delivery. The state and log callbacks stay on the calling thread and write only logs or
 * analytics.
 */
#include "NimbraKestra.h"

#include "NimbJsCtxGuard.h"
#include "NimbraProxy.h"
#include "Util.h"
#include "util/Config.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include "include/cef_task.h"

#include <memory>

namespace {

// The application this client names in its environment answer.
const char kEnvDisplayName[] = "LumoVenxo AI Demo";
const char kEnvBundleId[] = "com.brenzo.lumovenxo.aidemo";

// A null text becomes an empty string, so callers can compare and concatenate without a check of
// their own.
std::string text(NimbraText t)
{
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

using Copy = std::shared_ptr<signed char>;
Copy copyOf(NimbraText t)
{
    // The copy is an array, so the deleter must be the array form; the default one for this
    // pointer type would call plain delete on it.
    return Copy(int8_t_copy(t), std::default_delete<signed char[]>());
}

void report(const std::string& message)
{
    util::sc(NimbraKestra::kEventId, message);
}

// The data as an object; otherwise the parse failure is reported and null returned.
CefRefPtr<CefDictionaryValue> parseData(const std::string& data)
{
    // Trailing commas are tolerated, so {"uid":"7",} parses. Valid JSON that is not an object,
    // such as [1], is reported and refused like broken text.
    CefRefPtr<CefValue> value = CefParseJSON(data, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!util::json::IsValid(value) || value->GetType() != VTYPE_DICTIONARY) {
        report("onRemoteAppDataCallback: json parse failed: " + data);
        return nullptr;
    }
    return value->GetDictionary();
}

// {"msgid":"203","userid":..,"role":..,"msg":{"msgtype":..,"userid":..,"role":..}}
std::string userMessage(CefRefPtr<CefDictionaryValue> data, const char* msgtype)
{
    const CefString uid = util::json::GetDictValue<CefString>(data, "uid", CefString());
    const CefString role = util::json::GetDictValue<CefString>(data, "role", CefString());
    CefRefPtr<CefDictionaryValue> msg = CefDictionaryValue::Create();
    msg->SetString("msgtype", msgtype);
    msg->SetString("userid", uid);
    msg->SetString("role", role);
    CefRefPtr<CefDictionaryValue> message = CefDictionaryValue::Create();
    message->SetString("msgid", "203");
    message->SetString("userid", uid);
    message->SetString("role", role);
    message->SetDictionary("msg", msg);
    return util::json::DictToString(message);
}

// Unlike runJsSignalCallBack, this wraps the data in an object with a status, so the page finds
// "message" as an object here and as a string there. The done prefix serves only the closing
// report.
void runSwitch(int action, const std::string& data, const std::string& done)
{
    // V8 objects can be created only inside an entered context, so the guard comes before the
    // first CreateObject and lives until the page's callback has returned.
    NimbJsCtxGuard guard;
    if (!guard.IsValid()) {
        report("switch_line_context_enter_fail");
        return;
    }
    CefRefPtr<CefV8Value> message = CefV8Value::CreateObject(nullptr, nullptr);
    message->SetValue("signalStatus", CefV8Value::CreateInt(5), V8_PROPERTY_ATTRIBUTE_NONE);
    message->SetValue("data", CefV8Value::CreateString(data), V8_PROPERTY_ATTRIBUTE_NONE);
    CefRefPtr<CefV8Value> event = CefV8Value::CreateObject(nullptr, nullptr);
    event->SetValue("method", CefV8Value::CreateString("aiCourse/signal"), V8_PROPERTY_ATTRIBUTE_NONE);
    event->SetValue("action", CefV8Value::CreateInt(action), V8_PROPERTY_ATTRIBUTE_NONE);
    event->SetValue("message", message, V8_PROPERTY_ATTRIBUTE_NONE);
    NimbraKestra::runJsCallBack("NativeCallBack", 0, { event });
    report(done + data);
}

// The match is exact and case-sensitive: "info" is quiet, "Info" is not.
bool isQuietLevel(const std::string& level)
{
    return level == "info" || level == "debug" || level == "verbose";
}

} // namespace

// Must run on the renderer thread. Returns -1 without calling the page when no context could be
// entered, and otherwise 0, whatever the page's function does with the event.
int NimbraKestra::runJsSignalCallBack(int action, const std::string& message)
{
    NimbJsCtxGuard guard;
    if (!guard.IsValid())
        return -1;
    CefRefPtr<CefV8Value> event = CefV8Value::CreateObject(nullptr, nullptr);
    event->SetValue("method", CefV8Value::CreateString("aiCourse/signal"), V8_PROPERTY_ATTRIBUTE_NONE);
    event->SetValue("action", CefV8Value::CreateInt(action), V8_PROPERTY_ATTRIBUTE_NONE);
    event->SetValue("message", CefV8Value::CreateString(message), V8_PROPERTY_ATTRIBUTE_NONE);
    runJsCallBack("NativeCallBack", action, { event });
    return 0;
}

int NimbraKestra::sendXLCommand(const std::string& message)
{
    // The text is captured by value because the task runs after the caller has returned. The 0
    // below therefore means only that the task was posted; JSON that fails to parse shows up
    // later, as a report.
    PostNimbLoop([message] {
        CefRefPtr<CefValue> value = CefParseJSON(message, JSON_PARSER_ALLOW_TRAILING_COMMAS);
        if (!util::json::IsValid(value) || value->GetType() != VTYPE_DICTIONARY) {
            report("sendXLCommand json error: " + message);
            return;
        }
        CefRefPtr<CefDictionaryValue> command = value->GetDictionary();
        // Set after parsing, so it replaces a "cmd" the page may have sent; the other members
        // travel unchanged.
        command->SetString("cmd", "SEND_MSG_BYPASS");
        NimbraProxy::getInstance()->sendSignalMsg(util::json::DictToString(command));
    });
    return 0;
}

std::string NimbraKestra::userEnvMessage(const std::string& uid)
{
    CefRefPtr<CefListValue> lines = CefListValue::Create();
    // The array below keeps a pointer into this string, so it must stay alive and unmodified until
    // the loop has copied the entries into the list.
    const std::string application = std::string(kEnvDisplayName) + "(" + kEnvBundleId + ") 1.0";
    // The entries are positional and fixed, not read from the machine. "null" is the four-letter
    // text, not a JSON null.
    const char* const fixed[] = { application.c_str(), "设备型号: iPad Pro 10.5 (A1701); 系统版本: 12.1.1", "null",
        "Built-in Microphone", "FaceTime HD", "null" };
    for (size_t i = 0; i < sizeof(fixed) / sizeof(fixed[0]); ++i)
        lines->SetString(i, fixed[i]);

    CefRefPtr<CefDictionaryValue> detail = CefDictionaryValue::Create();
    detail->SetString("appversion", "1.0");
    detail->SetString("buildversion", "1.0");
    detail->SetString("bundleid", kEnvBundleId);
    detail->SetString("displayname", kEnvDisplayName);
    detail->SetString("appname", kEnvDisplayName);
    detail->SetString("osversion", "12.1.1");
    detail->SetString("device", "iPad Pro 10.5 (A1701)");
    detail->SetString("ip", "null");

    CefRefPtr<CefDictionaryValue> env = CefDictionaryValue::Create();
    env->SetString("cmd", "SEND_CLIENTS");
    env->SetString("msgtype", "ES");
    env->SetString("uid", uid);
    env->SetList("msgl", lines);
    env->SetDictionary("msgdetail", detail);
    return util::json::DictToString(env);
}

int NimbraKestra::sendEnv(const std::string& uid)
{
    // The uid is captured by value for the later run, and the message is built on the loop, not on
    // the caller's thread.
    PostNimbLoop([uid] {
        std::string message = userEnvMessage(uid);
        NimbraProxy::getInstance()->sendUserEvn(message);
    });
    return 0;
}

void onSignalMsgCallback(NimbraText cmd, int error, NimbraText data)
{
    using K = NimbraKestra;
    const std::string command = text(cmd);
    const std::string payload = text(data);
    pelto::Util::log(
        "-----debug----onRemoteAppDataCallback cmd: %s  error: %d data: %s", command.c_str(), error, payload.c_str());
    if (!CefCurrentlyOn(TID_RENDERER)) {
        // The posted task runs after this call has returned, when the caller's buffers may be
        // gone. The lambda shares ownership of the copies, which are freed with the task; the
        // second pass then takes the branches below on the renderer thread.
        Copy c = copyOf(cmd);
        Copy d = copyOf(data);
        PostToRenderer([c, error, d] { onSignalMsgCallback(c.get(), error, d.get()); });
        return;
    }
    if (command == K::NIMBRA_SIGNAL_USER_ROOM_ENTER || command == K::NIMBRA_SIGNAL_USER_ROOM_EXIT) {
        const bool enter = command == K::NIMBRA_SIGNAL_USER_ROOM_ENTER;
        CefRefPtr<CefDictionaryValue> dict = parseData(payload);
        if (!dict)
            return;
        // Entering and leaving give the same message except for msgtype, "2" for enter and "3" for
        // exit. Data that is not an object ends the call before the page hears of it.
        K::runJsSignalCallBack(1, userMessage(dict, enter ? "2" : "3"));
        report((enter ? "user online " : "user offline ") + payload);
    } else if (command == K::NIMBRA_SIGNAL_USER_ROOM_KICKOFF) {
        // The page gets this fixed text whatever the payload holds; the payload goes only into the
        // report.
        K::runJsSignalCallBack(1, "{ \"msgid\": \"400\" }");
        report("user kickoff " + payload);
    } else if (command == K::NIMBRA_SIGNAL_USER_ROOM_EVN) {
        CefRefPtr<CefDictionaryValue> dict = parseData(payload);
        if (!dict)
            return;
        // An environment request is answered to the uid that asked and never reaches the page.
        K::sendEnv(util::json::GetDictValue<CefString>(dict, "uid", CefString()).ToString());
        report("user sendEnv " + payload);
    } else if (command == K::NIMBRA_SIGNAL_BZDC_SERVER_ACK) {
        CefRefPtr<CefDictionaryValue> dict = parseData(payload);
        if (!dict)
            return;
        CefRefPtr<CefDictionaryValue> msg
            = dict->GetType("msg") == VTYPE_DICTIONARY ? dict->GetDictionary("msg") : nullptr;
        // Only an acknowledgement matching both values is forwarded, with action 3 and the whole
        // payload, not just its "msg". Both are compared as text, and other acknowledgements are
        // dropped silently.
        if (util::json::GetDictValue<CefString>(msg, "srcmsgid", CefString()) == "208"
            && util::json::GetDictValue<CefString>(msg, "msgtype", CefString()) == "64") {
            K::runJsSignalCallBack(3, payload);
            report("208 signal response");
        }
    } else if (command == K::NIMBRA_SIGNAL_BZDC_STATUS || command == K::NIMBRA_SIGNAL_H5_CLASSROOM_MESSAGE) {
        // Forwarded exactly as received, with no parsing, so the page must cope with malformed
        // text itself.
        K::runJsSignalCallBack(1, payload);
    } else if (command == K::NIMBRA_SIGNAL_ROOMINFO_RESP_MSG_DATA) {
        CefRefPtr<CefDictionaryValue> dict = parseData(payload);
        if (!dict)
            return;
        // Added, or overwritten if present, before the object is serialized again; the page
        // therefore gets rebuilt JSON and not the original text.
        dict->SetInt("product", 2000);
        K::runJsSignalCallBack(1, util::json::DictToString(dict));
    }
}

void onAppCmdCallback(NimbraText cmd, int error, NimbraText data)
{
    if (!CefCurrentlyOn(TID_RENDERER)) {
        Copy c = copyOf(cmd);
        Copy d = copyOf(data);
        PostToRenderer([c, error, d] { onAppCmdCallback(c.get(), error, d.get()); });
        return;
    }
    const std::string command = text(cmd);
    // The two commands differ only in the action number and the report prefix. Other commands are
    // ignored.
    if (command == NimbraKestra::NIMBRA_BZ_CLASSROOM_CMD_LINE_SWITCH)
        runSwitch(4, text(data), "switch_line_");
    else if (command == NimbraKestra::NIMBRA_BZ_CLASSROOM_CMD_CORE_VENDOR)
        runSwitch(100, text(data), "switch_vendor_");
}

void onSignalStateCallback(NimbraText cmd, int error, NimbraText data)
{
    // Touches no V8 value, so it needs no move to the renderer thread.
    if (util::IsDebug()) {
        pelto::Util::log("-----debug----onSignalStateCallback cmd: %s  error: %d data: %s", text(cmd).c_str(), error,
            text(data).c_str());
    }
}

void onLogCallback(NimbraText first, NimbraText second, NimbraText third)
{
    const std::string level = text(first);
    const std::string module = text(second);
    // The second text is tested against the quiet words too: ("error", "debug", "x") is dropped,
    // while ("error", "video", "x") is reported as "x" under "video".
    if (level.empty() || isQuietLevel(level) || isQuietLevel(module))
        return;
    util::sc(module, text(third));
}
