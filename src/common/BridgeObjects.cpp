/*
 * Builds the object tree that page script sees in its global object. Each object is created empty,
 * attached to its parent and then filled with functions that share one handler, so the handler has
 * to tell the calls apart by function name.
 */
#include "BridgeObjects.h"

#include "value_def.h"

#include <initializer_list>

namespace {

// Creates a plain object without accessor or interceptor and returns it, so the caller can fill it
// or nest more objects in it. An existing property of that name is replaced.
CefRefPtr<CefV8Value> addObject(CefRefPtr<CefV8Value> parent, const char* name)
{
    CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
    parent->SetValue(name, object, V8_PROPERTY_ATTRIBUTE_NONE);
    return object;
}

// The same text serves as property key and as the name CEF hands to the handler's Execute, so a
// renamed function must be renamed in the handler too. Equal names under two objects would reach
// the handler as the same name.
void addFunctions(
    CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Handler> handler, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        object->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_NONE);
}

} // namespace

// V8 objects and functions can be created only while a context is entered. A second run on the
// same context would put a fresh NaBridge in place of the old one and lose whatever had been added
// to it since.
void BridgeObjects::install(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Handler> handler)
{
    CefRefPtr<CefV8Value> window = context->GetGlobal();

    // Kept in a variable because four more objects are attached beneath it.
    CefRefPtr<CefV8Value> naBridge = addObject(window, "NaBridge");
    addFunctions(naBridge, handler,
        { FUNC_SET_COOKIE, FUNC_GET_COOKIE, FUNC_CLEAR_COOKIE, FUNC_GET_VERSION, FUNC_GET_MACHINEID, FUNC_GET_CHANNELID,
            FUNC_GET_OSVERSION, FUNC_CHECK_UPDATE, FUNC_CHECK_UPDATE_MANUAL, FUNC_RELOAD, FUNC_SET_OPEN_CLASS_CB,
            FUNC_SET_LOGOUT_CB, FUNC_GET_CONFIG, FUNC_OPEN_CLASS, FUNC_OPEN_CLASSV2, FUNC_LOGOUT,
            FUNC_DOWNLOAD_HOMEWORK, FUNC_GET_HOMEWORK_STATE, FUNC_SET_NET_ERROR_CB, FUNC_SET_WIN_SIZE, FUNC_IS_WINDOWS,
            FUNC_EXIT_CLASSROOM, FUNC_SWITCH_TO_DB, FUNC_SWITCH_TO_NA, FUNC_SET_JS_CB, FUNC_LOG, FUNC_OPEN_EXTERNAL,
            FUNC_GET_SCREEN_WIDTH, FUNC_GET_SCREEN_HEIGHT, FUNC_ON_PAGE_CHANGE, FUNC_CMD, FUNC_SWITCHLINE,
            FUNC_SWITCH_TO_H5_CLASS, FUNC_SC, FUNC_ON_LOGIN_SUCCESS, FUNC_IS_SUPPORT_FEATURE, FUNC_DOWNLOAD_FILE,
            FUNC_CHECK_FILE_STATUS, FUNC_DOWNLOAD_STOP });
    addFunctions(addObject(naBridge, "Quenta"), handler,
        { FUNC_QUENTA_CallNative, FUNC_QUENTA_RegisterCallBack, FUNC_QUENTA_RegisterVideoDataCallBack,
            FUNC_QUENTA_RegisterAudioDataCallBack });
    addFunctions(addObject(naBridge, "classApi"), handler, { FUNC_CLASSAPI_SET_CALLBACK, FUNC_CLASSAPI_CALL });
    addFunctions(addObject(naBridge, "Marnix"), handler, { FUNC_MARNIX_CALLNATIVE });
    addFunctions(addObject(naBridge, "LumoVx"), handler, { FUNC_LUMOVX_CallNative, FUNC_LUMOVX_RegisterCallBack });

    // From here on the objects hang on the window itself, beside NaBridge and not under it.
    addFunctions(addObject(window, "Orvale"), handler,
        { FUNC_INIT_CORE, FUNC_DESTROY_CORE, FUNC_START_ROOM, FUNC_STOP_ROOM, FUNC_SEND_SIGNAL_MESSAGE,
            FUNC_REGISTER_SIGNAL_COMMON_CB, FUNC_SEND_AUDIO_DATA, FUNC_SEND_VIDEO_DATA, FUNC_REGISTER_AUDIO_DATA_CB,
            FUNC_REGISTER_VIDEO_DATA_CB, FUNC_SET_CAMERA_CTRL, FUNC_SET_MICPHONE_CTRL, FUNC_SET_SPEAKER_CTRL,
            FUNC_REGISTER_DEVICE_COMMON_CB, FUNC_SET_LOG_LEVEL, FUNC_REGISTER_CORE_COMMON_CB,
            FUNC_REGISTER_NETWORK_COMMON_CB, FUNC_REGISTER_LOG_COMMON_CB });
    addFunctions(addObject(window, "dcwNativeInterface"), handler, { FUNC_SET_DCW_CONTAINER_READY });
    addFunctions(addObject(window, "ipcRenderer"), handler, { FUNC_SEND_TO_HOST });
    addFunctions(addObject(window, "bzdcwNativeInterface"), handler,
        { FUNC_SET_BZ_DCW_CONTAINER_READY, FUNC_SET_BZ_DCW_LOAD_READY, FUNC_SET_BZ_DCW_LOAD_ERROR,
            FUNC_BZ_SEND_TO_HOST });
}
