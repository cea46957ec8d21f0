/*
 * Serves the classroom page's calls: Execute picks a function by name, and CallNative picks a
 * handler by its first argument. The handlers shown here parse the parameter text with CheckDict,
 * file the callback under method and action, and then start the work in NimbraKestra, which
 * reports immediate failure by a nonzero result. The registration functions fill the shared
 * NimbraKestra::jsBridgeCallBack, whose context also decides in OnContextReleased whether the room
 * must be left. Several of the reports pass through WithoutToken first.
 */
#include "QuentaHandler.h"

#include "NimbraKestra.h"
#include "Util.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "include/cef_parser.h"

namespace {

// The index is not checked here: callers must have tested the argument count. An argument that is
// not a string reads as empty text.
std::string stringArgument(const CefV8ValueList& arguments, size_t index)
{
    CefRefPtr<CefV8Value> value = arguments[index];
    return value && value->IsString() ? value->GetStringValue().ToString() : std::string();
}

bool isFunction(const CefRefPtr<CefV8Value>& value)
{
    return value && value->IsFunction();
}

std::string textMember(CefRefPtr<CefDictionaryValue> dict, const char* key)
{
    return util::json::GetDictValue<CefString>(dict, key, CefString()).ToString();
}

// An absent key reads as 0, and 0 is a real action: the parameter text {} makes AICourseZOV leave
// the room and AICourseDevice list the devices.
int intMember(CefRefPtr<CefDictionaryValue> dict, const char* key)
{
    return util::json::GetDictValue<int>(dict, key, 0);
}

} // namespace

bool QuentaHandler::Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
    CefRefPtr<CefV8Value>& retval, CefString& exception)
{
    const std::string n = name.ToString();
    if (n == FUNC_QUENTA_CallNative)
        return CallNative(name, object, arguments, retval, exception);
    if (n == FUNC_QUENTA_RegisterCallBack)
        return RegisterCallBack(name, object, arguments, retval, exception);
    if (n == FUNC_QUENTA_RegisterVideoDataCallBack)
        return RegisterVideoDataCallBack(name, object, arguments, retval, exception);
    if (n == FUNC_QUENTA_RegisterAudioDataCallBack)
        return RegisterAudioDataCallBack(name, object, arguments, retval, exception);
    // A handler further down the chain may serve the name: not an error here.
    pelto::Util::log("Function does not exist. %s", n.c_str());
    return false;
}

// Returns true even for refused calls, since the name was served; retval is left unset, so the
// page's call yields undefined.
bool QuentaHandler::CallNative(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // Refused without an exception: no bridge function throws into the page.
    if (arguments.size() < 3) {
        util::sc("CallNativeError", "CallNative args at least 3");
        return true;
    }
    const std::string method = stringArgument(arguments, 0);
    const std::string params = stringArgument(arguments, 1);
    CefRefPtr<CefV8Value> callback = arguments[2];
    // Null is allowed for a page that wants no answer. Undefined is not the same and is refused.
    if (!callback || !(callback->IsNull() || callback->IsFunction())) {
        util::sc("CallNativeError",
            "method: " + method + " data: " + WithoutToken(params) + " and callback is not function or null -> error");
        return true;
    }
    if (method == AICOURSE_CONFIG)
        AICourseConfig(method, params, callback);
    else if (method == AICOURSE_ZOV)
        AICourseZOV(method, params, callback);
    else if (method == AICOURSE_MAGICFACE)
        AICourseMagicFace(method, params, callback);
    else if (method == AICOURSE_SIGNAL)
        AICourseSignal(method, params, callback);
    else if (method == AICOURSE_REMIXPLAY)
        AICourseRemixplay(method, params, callback);
    else if (method == AICOURSE_DEVICE)
        AICourseDevice(method, params, callback);
    else
        pelto::Util::error("method does not exist. %s", method.c_str());
    return true;
}

bool QuentaHandler::RegisterCallBack(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty() || !isFunction(arguments[0])) {
        util::sc(name.ToString(), "callnative callback function not exist");
        return true;
    }
    // The old registration is reset before the new context and function are stored; in the other
    // order the reset would act on the new ones.
    NimbraKestra::ResetFaceEngine();
    NimbraKestra::resetJsBridgeCallback();
    NimbraKestra::jsBridgeCallBack.context = CefV8Context::GetCurrentContext();
    NimbraKestra::jsBridgeCallBack.nativeCallback = arguments[0];
    util::sc("QUENTA_RegisterCallBack", "init context");
    return true;
}

bool QuentaHandler::RegisterVideoDataCallBack(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty() || !isFunction(arguments[0])) {
        util::sc(name.ToString(), "video callback function not exist");
        return true;
    }
    util::sc("QUENTA_RegisterVideoDataCallBack", "");
    // A context that is already filed is kept, so this may be called after RegisterCallBack
    // without replacing what OnContextReleased compares against. Only when none is filed does the
    // current one become the bridge's context.
    if (!NimbraKestra::jsBridgeCallBack.context)
        NimbraKestra::jsBridgeCallBack.context = CefV8Context::GetCurrentContext();
    NimbraKestra::jsBridgeCallBack.videoCallback = arguments[0];
    return true;
}

bool QuentaHandler::RegisterAudioDataCallBack(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty() || !isFunction(arguments[0])) {
        util::sc(name.ToString(), "audio callback function not exist");
        return true;
    }
    util::sc("QUENTA_RegisterAudioDataCallBack", "");
    // Same rule as for video: the first filed context stays.
    if (!NimbraKestra::jsBridgeCallBack.context)
        NimbraKestra::jsBridgeCallBack.context = CefV8Context::GetCurrentContext();
    NimbraKestra::jsBridgeCallBack.audioCallback = arguments[0];
    return true;
}

// The two failures are reported apart: broken text such as {"a": gives "json parse error", while
// valid JSON such as [1] gives "json dic null". Callers just return on null, before any callback
// is filed.
CefRefPtr<CefDictionaryValue> QuentaHandler::CheckDict(const std::string& method, const std::string& text)
{
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!util::json::IsValid(value)) {
        util::sc(method, "json parse error");
        return nullptr;
    }
    if (value->GetType() != VTYPE_DICTIONARY) {
        util::sc(method, "json dic null");
        return nullptr;
    }
    return value->GetDictionary();
}

std::string QuentaHandler::WithoutToken(const std::string& text)
{
    // A cheap test that spares most texts the parsing and leaves their formatting untouched. It
    // also finds a key within an "info" text, because escaping the quotes does not alter the word.
    if (text.find("token") == std::string::npos)
        return text;
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!util::json::IsValid(value) || value->GetType() != VTYPE_DICTIONARY)
        return text;
    CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
    // Works in mutual recursion with maskTokens: for {"info":"{\"token\":\"a\"}"} the outer object
    // is parsed, its "info" text comes back through this function, and the result is
    // {"info":"{\"token\":\"\"}"}.
    maskTokens(dict);
    return util::json::DictToString(dict);
}

// A list has no keys of its own, so plain entries stay as they are; only nested objects and lists
// are searched.
void QuentaHandler::maskTokens(CefRefPtr<CefListValue> list)
{
    for (size_t i = 0; i < list->GetSize(); ++i) {
        if (list->GetType(i) == VTYPE_DICTIONARY) {
            CefRefPtr<CefDictionaryValue> item = list->GetDictionary(i);
            maskTokens(item);
            // Stored back so that the list holds the masked entry whether the getter handed out a
            // reference or a copy.
            list->SetDictionary(i, item);
        } else if (list->GetType(i) == VTYPE_LIST) {
            CefRefPtr<CefListValue> item = list->GetList(i);
            maskTokens(item);
            list->SetList(i, item);
        }
    }
}

void QuentaHandler::maskTokens(CefRefPtr<CefDictionaryValue> dict)
{
    CefDictionaryValue::KeyList keys;
    // The keys are gathered first, so replacing values in the loop does not disturb the iteration.
    dict->GetKeys(keys);
    for (const CefString& key : keys) {
        const CefValueType type = dict->GetType(key);
        // Tested before the value's type, so a token that is a number, object or list is also
        // replaced by empty text.
        if (key == "token") {
            dict->SetString(key, "");
        } else if (key == "info" && type == VTYPE_STRING) {
            // The room information as the page passes it: a text holding JSON.
            dict->SetString(key, WithoutToken(dict->GetString(key).ToString()));
        } else if (type == VTYPE_DICTIONARY) {
            CefRefPtr<CefDictionaryValue> item = dict->GetDictionary(key);
            maskTokens(item);
            dict->SetDictionary(key, item);
        } else if (type == VTYPE_LIST) {
            CefRefPtr<CefListValue> item = dict->GetList(key);
            maskTokens(item);
            dict->SetList(key, item);
        }
    }
}

// A null callback is fine here: RunJsFunction skips it and the report is still sent. Needs an
// entered context, because CreateBool makes a V8 value.
void QuentaHandler::FailAtOnce(const std::string& method, CefRefPtr<CefV8Value> callback, const std::string& text)
{
    RunJsFunction(CefV8Context::GetCurrentContext(), callback, { CefV8Value::CreateBool(false) });
    util::sc(method, text);
}

void QuentaHandler::AICourseZOV(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (!dict)
        return;
    const int action = intMember(dict, "action");
    // Filed before the action starts, so that an answer raised while the native call is still
    // running already finds its callback.
    NimbraKestra::setJsBridgeCallback(method, action, callback);
    switch (action) {
    case 0:
        util::sc(method, "leaveRoom");
        NimbraKestra::leaveRoom();
        break;
    case 1: {
        const std::string info = textMember(dict, "info");
        util::sc(method, "enterRoom info:" + WithoutToken(info));
        if (NimbraKestra::enterRoom(info) != 0)
            FailAtOnce(method, callback, "enterRoom failed");
        break;
    }
    case 2: {
        // The page says what to enable, the room what to mute, hence the inversion: enableAudio 1
        // gives muteAudio false, while 0 or a missing key mutes.
        const bool muteAudio = intMember(dict, "enableAudio") == 0;
        const bool muteVideo = intMember(dict, "enableVideo") == 0;
        const std::string stream = textMember(dict, "streamId");
        util::sc(method, "onStage info: " + WithoutToken(params));
        if (NimbraKestra::muteAudioForUserId(muteAudio, stream) != 0) {
            FailAtOnce(method, callback, "muteAudioForUserId failed");
            // Leaving here keeps the callback from getting false twice and leaves the video
            // untouched. If only the video call fails, the audio change stays in effect.
            break;
        }
        if (NimbraKestra::muteVideoForUserId(muteVideo, stream) != 0)
            FailAtOnce(method, callback, "muteVideoForUserId failed");
        break;
    }
    default:
        util::sc(method, "action unknown: " + WithoutToken(params));
        break;
    }
}

void QuentaHandler::AICourseSignal(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (!dict)
        return;
    const int action = intMember(dict, "action");
    NimbraKestra::setJsBridgeCallback(method, action, callback);
    // Sending is the single action of this method; any other number, including the 0 of a missing
    // key, is answered with false.
    if (action != 1) {
        FailAtOnce(method, callback, "action unknown" + std::to_string(action));
        return;
    }
    const std::string message = textMember(dict, "message");
    util::sc(method, "message : " + message);
    if (NimbraKestra::sendXLCommand(message) != 0)
        FailAtOnce(method, callback, "message send failed");
}

void QuentaHandler::AICourseDevice(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (!dict)
        return;
    const int action = intMember(dict, "action");
    NimbraKestra::setJsBridgeCallback(method, action, callback);
    util::sc(method, "action: " + std::to_string(action) + " data: " + params);
    int result = 0;
    switch (action) {
    case 0:
        // A failed listing is answered with empty lists as JSON text, not with false, so the page
        // can parse it like a list. The return skips the shared result check below, which would
        // call the callback again.
        if (NimbraKestra::fetchCameraMicList() != 0) {
            RunJsFunction(CefV8Context::GetCurrentContext(), callback,
                { CefV8Value::CreateString("{\"cameras\": [], \"mics\": []}") });
            util::sc(method, "action 0 failed");
        }
        return;
    case 1:
        result = NimbraKestra::enableCamera(true, textMember(dict, "deviceId"));
        break;
    case 2:
        result = NimbraKestra::enableMic(true, textMember(dict, "deviceId"));
        break;
    case 3:
        // Switching off names no device; "deviceId" is read only when switching on.
        result = NimbraKestra::enableCamera(false, "");
        break;
    case 4:
        result = NimbraKestra::enableMic(false, "");
        break;
    default:
        FailAtOnce(method, callback, "action unknown" + std::to_string(action));
        return;
    }
    if (result != 0)
        FailAtOnce(method, callback, "action " + std::to_string(action) + " failed");
}

// Contexts of other frames are released too, so only the one filed at registration ends the room.
// The room is left before the registry is reset, while the callbacks are still filed.
void QuentaHandler::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context)
{
    CefRefPtr<CefV8Context> registered = NimbraKestra::jsBridgeCallBack.context;
    if (!context || !registered || !registered->IsSame(context))
        return;
    util::sc("QUENTA_Release", "Reset Bridge and ExitClassRoom");
    NimbraKestra::ResetFaceEngine();
    NimbraKestra::leaveRoom();
    NimbraKestra::resetJsBridgeCallback();
}

void RunJsFunction(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> function, const CefV8ValueList& arguments)
{
    if (!function || !function->IsFunction())
        return;
    // Inside a page call the context is already entered and is used as it stands; the context
    // argument matters only when none is entered.
    if (CefV8Context::InContext()) {
        function->ExecuteFunction(nullptr, arguments);
        return;
    }
    if (!context || !context->Enter())
        return;
    function->ExecuteFunction(nullptr, arguments);
    // Balances the Enter above. An unmatched Enter would leave this context current for whatever
    // runs next on the thread.
    context->Exit();
}
