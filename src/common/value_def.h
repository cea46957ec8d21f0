/*
 * Fixes the exact texts by which processes, page scripts and native code find each other, as
 * compile-time arrays shared by all including sources. The text is what has to match: a changed
 * letter can cut one side off without a build error. The preload script and HelperApp spell some
 * of these texts out themselves and have to change along with them. The script wraps NaBridge
 * functions in bridgeAPI, whose HomeWorkManager turns native callbacks into events with one
 * listener per event name. The function list at the end is only declared here and is built at run
 * time.
 */
#pragma once

#include <string>
#include <vector>

// The helper's one set of names: process messages, page functions, AI-course method paths, the preload script and
// the real-time SDK's function names. Installing, dispatching and messaging sides all take their names from here.

inline constexpr char FACE_VENDOR_FACEPP[] = "face++";
inline constexpr char FACE_VENDOR_SENSETIME[] = "sensetime";

// Process messages.
inline constexpr char MSG_SET_COOKIE[] = "msg_set_cookie";
// Comparing two of these arrays with == compares addresses, not letters; one side has to be a
// std::string, as the message name in HelperApp is, or strcmp has to be used. sizeof includes the
// closing zero: 15 here for a text of 14 characters.
inline constexpr char MSG_GET_COOKIE[] = "msg_get_cookie";
inline constexpr char MSG_CLEAR_COOKIE[] = "msg_clear_cookie";
inline constexpr char MSG_LOGOUT[] = "msg_logout";
inline constexpr char MSG_LOGIN_SUCCESS[] = "msg_login_success";
inline constexpr char MSG_UPDATE_AVAILABLE[] = "msg_update_available";
inline constexpr char MSG_UPDATE_DOWNLOAD_PROGRESS[] = "msg_update_download_progress";
inline constexpr char MSG_UPDATE_DOWNLOAD_RESULT[] = "msg_update_download_result";
inline constexpr char MSG_UPDATE_CHECK[] = "msg_update_check";
inline constexpr char MSG_UPDATE_DOWNLOAD[] = "msg_update_download";
inline constexpr char MSG_UPDATE_INSTALL[] = "msg_update_install";
inline constexpr char MSG_UPDATE_EXIT[] = "msg_update_exit";
inline constexpr char MSG_SET_WIN_SIZE[] = "msg_set_win_size";
inline constexpr char MSG_LOG_TO_FILE[] = "msg_log_to_file";
// The text has no "on", unlike "msg_on_enter_class" below, so a search through logs or scripts has
// to use the text and not the constant's name.
inline constexpr char MSG_ON_CRASH_FLASH[] = "msg_crash_flash";
inline constexpr char MSG_RELOAD_CONFIG[] = "msg_reload_config";
inline constexpr char MSG_ON_ENTER_CLASS[] = "msg_on_enter_class";
inline constexpr char MSG_NEW_TAB[] = "msg_new_tab";
inline constexpr char MSG_ENTER_WEB_CLASS[] = "msg_enter_web_class";
// Some texts from here on mix upper and lower case. They are matched letter by letter, so
// "msg_dcwcontainerready" would be a different message.
inline constexpr char MSG_DCWCONTAINER_READY[] = "msg_DCWContainerReady";
inline constexpr char MSG_DB_CONTAINER_TO_ORVALE[] = "msg_DBContainterToOrvale";
inline constexpr char MSG_JS_CALL[] = "msg_js_call";
inline constexpr char MSG_BZDCWCONTAINER_READY[] = "msg_BZDCWContainerReady";
inline constexpr char MSG_BZDCWLOAD_READY[] = "msg_BZDCWLoadReady";
inline constexpr char MSG_BZDCWLOAD_ERROR[] = "msg_BZDCWLoadError";
inline constexpr char MSG_BZ_CONTAINER_TO_ORVALE[] = "msg_BZDBContainterToOrvale";
// HelperApp reads argument 0 as the name of a global page function and argument 1 as the list of
// its arguments: "cb" with [1, "a", true] becomes cb(1, "a", true). List elements other than bool,
// int, double and string are dropped, which moves the later arguments forward.
inline constexpr char MSG_EXECUTE_V8HANDLER[] = "msg_Execute_V8Handler";
inline constexpr char MSG_OPEN_CLASS_V2[] = "msg_open_class_v2";
inline constexpr char MSG_SET_STUDENT_ID[] = "msg_set_student_id";
inline constexpr char MSG_DO_BEFOR_EXIT_PROCESS[] = "msg_do_before_exit_process";

// Functions of the window object Orvale.
inline constexpr char FUNC_INIT_CORE[] = "initCore";
inline constexpr char FUNC_DESTROY_CORE[] = "destroyCore";
inline constexpr char FUNC_START_ROOM[] = "startRoom";
inline constexpr char FUNC_STOP_ROOM[] = "stopRoom";
// The real-time SDK's own name is "sendSignalMsg" (SEND_SIGNAL_MSG), just as "setCameraCtrl" here
// faces "cameraCtrl" there. The two sets can't be exchanged although their constants look alike.
inline constexpr char FUNC_SEND_SIGNAL_MESSAGE[] = "sendSignalMessage";
inline constexpr char FUNC_SEND_AUDIO_DATA[] = "sendAudioData";
inline constexpr char FUNC_SEND_VIDEO_DATA[] = "sendVideoData";
inline constexpr char FUNC_SET_CAMERA_CTRL[] = "setCameraCtrl";
inline constexpr char FUNC_SET_MICPHONE_CTRL[] = "setMicphoneCtrl";
inline constexpr char FUNC_SET_SPEAKER_CTRL[] = "setSpeakerCtrl";
inline constexpr char FUNC_SET_LOG_LEVEL[] = "setLogLevel";
// CB is written "CallBack" in this group but "Callback" in FUNC_SET_OPEN_CLASS_CB and its
// neighbours. JavaScript property names are case-sensitive, so a page using the wrong form finds
// undefined.
inline constexpr char FUNC_REGISTER_SIGNAL_COMMON_CB[] = "registerSignalCommonCallBack";
inline constexpr char FUNC_REGISTER_AUDIO_DATA_CB[] = "registerAudioDataCallBack";
inline constexpr char FUNC_REGISTER_VIDEO_DATA_CB[] = "registerVideoDataCallBack";
inline constexpr char FUNC_REGISTER_DEVICE_COMMON_CB[] = "registerDeviceCommonCallBack";
inline constexpr char FUNC_REGISTER_CORE_COMMON_CB[] = "registerCoreCommonCallBack";
inline constexpr char FUNC_REGISTER_NETWORK_COMMON_CB[] = "registerNetworkCommonCallBack";
inline constexpr char FUNC_REGISTER_LOG_COMMON_CB[] = "registerLogCommonCallBack";

// Functions of NaBridge and of the courseware container objects.
inline constexpr char FUNC_SET_COOKIE[] = "setCookie";
inline constexpr char FUNC_GET_COOKIE[] = "getCookie";
inline constexpr char FUNC_CLEAR_COOKIE[] = "clearCookie";
// Same text as GET_VERSION of the real-time SDK, so the text alone doesn't tell the two apart; the
// object or interface it was called on has to.
inline constexpr char FUNC_GET_VERSION[] = "getVersion";
inline constexpr char FUNC_GET_MACHINEID[] = "getMachineID";
inline constexpr char FUNC_GET_CHANNELID[] = "getChannelID";
inline constexpr char FUNC_GET_OSVERSION[] = "getOSVersion";
inline constexpr char FUNC_GET_CONFIG[] = "getConfig";
inline constexpr char FUNC_CHECK_UPDATE[] = "checkUpdate";
inline constexpr char FUNC_CHECK_UPDATE_MANUAL[] = "checkUpdateManual";
inline constexpr char FUNC_START_UPDATE[] = "startUpdate";
inline constexpr char FUNC_CANCEL_UPDATE[] = "cancelUpdate";
inline constexpr char FUNC_RELOAD[] = "reload";
// The preload script calls this by its literal name and fills in "" and 2 for arguments the page
// leaves out: bridgeAPI.openClass("77") arrives as ("77", 2).
inline constexpr char FUNC_OPEN_CLASS[] = "openClass";
inline constexpr char FUNC_OPEN_CLASSV2[] = "openClassV2";
inline constexpr char FUNC_LOGOUT[] = "logout";
// HomeWorkManager.getState in the preload script uses the result at once, so it has to be returned
// directly and not through a callback. An empty text reaches the page as false, other values
// unchanged.
inline constexpr char FUNC_GET_HOMEWORK_STATE[] = "getHomeworkState";
// The preload script passes md5, url and three functions, in this order: progress with the
// percentage, extraction without arguments, failure with the error. Each becomes an event, and
// emit calls the listener directly, so the page has to register "progress", "extract" and "failed"
// before it starts a download.
inline constexpr char FUNC_DOWNLOAD_HOMEWORK[] = "downloadHomework";
inline constexpr char FUNC_SET_OPEN_CLASS_CB[] = "setOpenClassCallback";
inline constexpr char FUNC_SET_LOGOUT_CB[] = "setLogoutCallback";
inline constexpr char FUNC_SET_NET_ERROR_CB[] = "setNetErrorCallback";
inline constexpr char FUNC_SET_WIN_SIZE[] = "setWinSize";
inline constexpr char FUNC_IS_WINDOWS[] = "isWindows";
inline constexpr char FUNC_GET_SCREEN_WIDTH[] = "getScreenWidth";
inline constexpr char FUNC_GET_SCREEN_HEIGHT[] = "getScreenHeight";
inline constexpr char FUNC_SET_JS_CB[] = "setJsCallback";
// Differs from the real-time SDK's EXIT_CLASSROOM, "exitClassroom", only by the capital R; mixing
// up the two constants compiles and then matches nothing.
inline constexpr char FUNC_EXIT_CLASSROOM[] = "exitClassRoom";
inline constexpr char FUNC_SWITCH_TO_DB[] = "switchToDb";
inline constexpr char FUNC_SWITCH_TO_NA[] = "switchToNA";
inline constexpr char FUNC_LOG[] = "log";
inline constexpr char FUNC_OPEN_EXTERNAL[] = "openExternal";
inline constexpr char FUNC_ON_PAGE_CHANGE[] = "onPageChange";
inline constexpr char FUNC_CMD[] = "cmd";
inline constexpr char FUNC_SWITCHLINE[] = "switchLine";
inline constexpr char FUNC_SWITCH_TO_H5_CLASS[] = "switchToH5Class";
inline constexpr char FUNC_SET_DCW_CONTAINER_READY[] = "setDCWContainerReady";
inline constexpr char FUNC_SEND_TO_HOST[] = "sendToHost";
// This and the next two texts share their endings with process messages: "setBZDCWContainerReady"
// goes with "msg_BZDCWContainerReady", and load ready and load error follow the same pattern.
inline constexpr char FUNC_SET_BZ_DCW_CONTAINER_READY[] = "setBZDCWContainerReady";
inline constexpr char FUNC_SET_BZ_DCW_LOAD_READY[] = "setBZDCWLoadReady";
inline constexpr char FUNC_SET_BZ_DCW_LOAD_ERROR[] = "setBZDCWLoadError";
inline constexpr char FUNC_BZ_SEND_TO_HOST[] = "bzSendToHost";
inline constexpr char FUNC_IS_SUPPORT_FEATURE[] = "isSupportFeature";
inline constexpr char FUNC_DOWNLOAD_FILE[] = "downloadFile";
inline constexpr char FUNC_DOWNLOAD_STOP[] = "downloadStop";
inline constexpr char FUNC_CHECK_FILE_STATUS[] = "checkFileStatus";
inline constexpr char FUNC_SC[] = "sc";
inline constexpr char FUNC_ON_LOGIN_SUCCESS[] = "onLoginSuccess";

// Functions of the sub-objects and their vocabulary.
inline constexpr char FUNC_CLASSAPI_SET_CALLBACK[] = "setCallback";
inline constexpr char FUNC_CLASSAPI_CALL[] = "call";
inline constexpr char FUNC_QUENTA_CallNative[] = "CallNative";
inline constexpr char FUNC_QUENTA_RegisterCallBack[] = "RegisterCallBack";
inline constexpr char FUNC_QUENTA_RegisterVideoDataCallBack[] = "RegisterVideoDataCallBack";
inline constexpr char FUNC_QUENTA_RegisterAudioDataCallBack[] = "RegisterAudioDataCallBack";
inline constexpr char AICOURSE_CONFIG[] = "aiCourse/config";
inline constexpr char AICOURSE_ZOV[] = "aiCourse/zov";
inline constexpr char AICOURSE_MAGICFACE[] = "aiCourse/magicFace";
inline constexpr char AICOURSE_SIGNAL[] = "aiCourse/signal";
inline constexpr char AICOURSE_REMIXPLAY[] = "aiCourse/remixPlay";
inline constexpr char AICOURSE_DEVICE[] = "aiCourse/device";
// Begins with the whole text of AICOURSE_REMIXPLAY, so method paths have to be compared in full: a
// prefix test for "aiCourse/remixPlay" would catch this one too.
inline constexpr char AICOURSE_EFFECTBK[] = "aiCourse/remixPlayBackground";
// Differs from FUNC_QUENTA_CallNative only in its first letter. Each object has its own spelling
// of the call, so one object's constant can't serve another.
inline constexpr char FUNC_CORVEL_CALLNATIVE[] = "callNative";
inline constexpr char FUNC_MARNIX_CALLNATIVE[] = "callAppNative";
inline constexpr char FUNC_LUMOVX_CallNative[] = "CallLumoNative";
inline constexpr char FUNC_LUMOVX_RegisterCallBack[] = "CallLumoRegisterCallBack";
inline constexpr char ACTION_LUMO_SNAPSHOT[] = "snapShot";
inline constexpr char ACTION_LUMO_OPENURL[] = "openUrl";
inline constexpr char ACTION_LUMO_MAKEMARKER[] = "makeMarker";
// Serves twice in HelperApp: as the message name and as the global page function it calls. That
// function gets argument 0 and the first text of the list, or an empty text when the list is
// missing or empty.
inline constexpr char LM_SYSTEMINFO_CALLBACK[] = "systemInfoCallBack";
// HelperApp takes the path from list index 6 and the ints from indexes 1 to 5, leaving index 0
// unused; the page gets the path before the ints. A shorter list gives an empty path and 0 for
// each missing int.
inline constexpr char LM_IMAGEDATA_CALLBACK[] = "imageDataCallBack";

// Run in every context that gets the bridge, right after the objects are installed. Its names are declared with
// var: every later script of the document sees them, also where scripts share no lexical scope.
inline constexpr char PRELOADJS[] = R"JS(var homework_listeners = {};
var HomeWorkManager = class HomeWorkManager {
    constructor(options) {}
    on(event, listener) {
        homework_listeners[event] = listener;
    }
    emit(event, args) {
        homework_listeners[event](args);
    }
    download(md5, url) {
        NaBridge.downloadHomework(md5, url, (percent) => {
            console.log("homework download", md5, percent, "%");
            this.emit("progress", { precent: percent, md5: md5 });
        }, () => {
            console.log("homework extract", md5);
            this.emit("extract", { md5: md5 });
        }, (err) => {
            console.error("homework err", md5);
            this.emit("failed", err);
        });
    }
    getState(md5, url) {
        return new Promise((resolve) => {
            const state = NaBridge.getHomeworkState(md5, url);
            console.log("homework getState", state);
            resolve(state === "" ? false : state);
        });
    }
};
var bridgeAPI = {
    version: "2.0.0",
    openClass: (onlineClassId = "", supplierCode = 2) => {
        NaBridge.openClass(onlineClassId, supplierCode);
    },
    logout: () => {
        NaBridge.logout();
    },
    getHomeWorkState: (homeworkId, url) => {
        return Promise.resolve("");
    },
    updateUserInfo: (name, value) => {
        return new Promise((resolve) => {
            NaBridge.setCookie(name, String(value));
            resolve();
        });
    },
    HomeWorkManager: HomeWorkManager
};
__bridge = bridgeAPI;
)JS";

// The real-time SDK's function names.
inline constexpr char GET_FUNCTION_LIST[] = "getFunctionList";
// These constants carry no prefix and are global in every including source, so a macro or another
// global of the same name would clash with them.
inline constexpr char GET_VERSION[] = "getVersion";
inline constexpr char SET_SDK_MODE[] = "setSdkMode";
inline constexpr char SET_QOE_MODE[] = "setQOEMode";
inline constexpr char CREATE_ENGINE[] = "createEngine";
inline constexpr char SET_HOST_ADDRESS[] = "setHostAddress";
inline constexpr char SET_ACCESS_TOKEN[] = "setAccessToken";
inline constexpr char SET_PROXY[] = "setProxy";
inline constexpr char INIT_CLASSROOM[] = "initClassroom";
inline constexpr char START_CLASSROOM[] = "startClassroom";
inline constexpr char ROOM_CTRL[] = "roomCtrl";
inline constexpr char EXIT_CLASSROOM[] = "exitClassroom";
inline constexpr char DESTROY_ENGINE[] = "destroyEngine";
inline constexpr char SEND_SIGNAL_MSG[] = "sendSignalMsg";
inline constexpr char CAMERA_CTRL[] = "cameraCtrl";
inline constexpr char MIC_CTRL[] = "micCtrl";
inline constexpr char SPEAKER_CTRL[] = "speakerCtrl";
inline constexpr char EXTERNAL_CTRL[] = "externalCtrl";
inline constexpr char REGISTER_RECEIVE_FROM_NATIVE[] = "registerReceiveFromNative";
// A name added here doesn't enter the list below by itself; the vector's definition has to be
// extended too, in the same order, with "getFunctionList" at index 0 and this one at 19. The
// arrays can be used at any time, but the vector is constructed at start-up, so static
// initialisers in other sources can't rely on it being filled.
inline constexpr char SEND_USER_ENV[] = "sendUserEnv";

// The twenty names above, in their order.
extern const std::vector<std::string> g_vec_sdk_funclist;
