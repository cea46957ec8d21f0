/*
 * Routes each call from a page to the code that serves its name, and clears what a page has left
 * behind when its context goes. A name is looked up in a fixed table of member functions first,
 * then offered to LumoVx, to Quenta if there is one, and to Marnix. Much of the callback state is
 * global to the renderer and not held by one handler, so OnContextReleased picks out the entries
 * of the released context by comparing contexts.
 */
#include "MyV8Handler.h"

#include "BridgeFactories.h"
#include "OrvaleProxy.h"
#include "RendererGlobals.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "Util.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

// The size is written here and in the header and has to match the number of rows. A spare row
// would be filled with null pointers, and Execute would pass the null name to strcmp; a surplus
// row does not compile. Each name needs one row, since the first match wins.
const MyV8Handler::Entry MyV8Handler::kEntries[63] = {
    { FUNC_INIT_CORE, &MyV8Handler::onCallInitCore },
    { FUNC_DESTROY_CORE, &MyV8Handler::onCallDestroyCore },
    { FUNC_START_ROOM, &MyV8Handler::onCallStartRoom },
    { FUNC_STOP_ROOM, &MyV8Handler::onCallStopRoom },
    { FUNC_SEND_SIGNAL_MESSAGE, &MyV8Handler::onCallSendSignalMessage },
    { FUNC_SEND_AUDIO_DATA, &MyV8Handler::onCallSendAudioData },
    { FUNC_SEND_VIDEO_DATA, &MyV8Handler::onCallSendVideoData },
    { FUNC_SET_CAMERA_CTRL, &MyV8Handler::onCallSetCameraCtrl },
    { FUNC_SET_MICPHONE_CTRL, &MyV8Handler::onCallSetMicphoneCtrl },
    { FUNC_SET_SPEAKER_CTRL, &MyV8Handler::onCallSetSpeakerCtrl },
    { FUNC_SET_LOG_LEVEL, &MyV8Handler::onCallSetLogLevel },
    { FUNC_REGISTER_SIGNAL_COMMON_CB, &MyV8Handler::onCallRegisterSignalCommonCallBack },
    { FUNC_REGISTER_AUDIO_DATA_CB, &MyV8Handler::onCallRegisterAudioDataCallBack },
    { FUNC_REGISTER_VIDEO_DATA_CB, &MyV8Handler::onCallRegisterVideoDataCallBack },
    { FUNC_REGISTER_DEVICE_COMMON_CB, &MyV8Handler::onCallRegisterDeviceCommonCallBack },
    { FUNC_REGISTER_CORE_COMMON_CB, &MyV8Handler::onCallRegisterCoreCommonCallBack },
    { FUNC_REGISTER_NETWORK_COMMON_CB, &MyV8Handler::onCallRegisterNetworkCommonCallBack },
    { FUNC_REGISTER_LOG_COMMON_CB, &MyV8Handler::onCallRegisterLogCommonCallBack },
    { FUNC_SET_DCW_CONTAINER_READY, &MyV8Handler::onSetDCWContainerReady },
    { FUNC_SEND_TO_HOST, &MyV8Handler::onSendToHost },
    { FUNC_SET_BZ_DCW_CONTAINER_READY, &MyV8Handler::onSetBZDCWContainerReady },
    { FUNC_SET_BZ_DCW_LOAD_READY, &MyV8Handler::onSetBZDCWLoadReady },
    { FUNC_SET_BZ_DCW_LOAD_ERROR, &MyV8Handler::onSetBZDCWLoadError },
    { FUNC_BZ_SEND_TO_HOST, &MyV8Handler::onBZSendToHost },
    { FUNC_SET_COOKIE, &MyV8Handler::onCallSetCookie },
    { FUNC_GET_COOKIE, &MyV8Handler::onCallGetCookie },
    { FUNC_CLEAR_COOKIE, &MyV8Handler::onCallClearCookie },
    { FUNC_GET_VERSION, &MyV8Handler::onCallGetVersion },
    { FUNC_GET_MACHINEID, &MyV8Handler::onCallGetMachineID },
    { FUNC_GET_CHANNELID, &MyV8Handler::onCallGetChannelID },
    { FUNC_GET_OSVERSION, &MyV8Handler::onCallGetOSVersion },
    { FUNC_CHECK_UPDATE, &MyV8Handler::onCallCheckUpdate },
    { FUNC_CHECK_UPDATE_MANUAL, &MyV8Handler::onCallCheckUpdateManual },
    { FUNC_RELOAD, &MyV8Handler::onCallReload },
    { FUNC_OPEN_CLASS, &MyV8Handler::onCallOpenClass },
    { FUNC_OPEN_CLASSV2, &MyV8Handler::onCallOpenClassV2 },
    { FUNC_LOGOUT, &MyV8Handler::onCallLogout },
    { FUNC_GET_HOMEWORK_STATE, &MyV8Handler::onCallGetHomeworkState },
    { FUNC_DOWNLOAD_HOMEWORK, &MyV8Handler::onCallDownloadHomework },
    { FUNC_SET_OPEN_CLASS_CB, &MyV8Handler::onCallSetOpenClassCallback },
    { FUNC_SET_LOGOUT_CB, &MyV8Handler::onCallSetLogoutCallback },
    { FUNC_SET_NET_ERROR_CB, &MyV8Handler::onCallSetNetErrorCallback },
    { FUNC_SET_WIN_SIZE, &MyV8Handler::onCallSetWinSize },
    { FUNC_IS_WINDOWS, &MyV8Handler::onCallIsWindows },
    { FUNC_GET_SCREEN_WIDTH, &MyV8Handler::onCallGetScreenWidth },
    { FUNC_GET_SCREEN_HEIGHT, &MyV8Handler::onCallGetScreenHeight },
    { FUNC_SET_JS_CB, &MyV8Handler::onCallSetJsCallback },
    { FUNC_EXIT_CLASSROOM, &MyV8Handler::onCallExitClassRoom },
    { FUNC_SWITCH_TO_DB, &MyV8Handler::onCallSwitchToDb },
    { FUNC_SWITCH_TO_NA, &MyV8Handler::onCallSwitchToNA },
    { FUNC_LOG, &MyV8Handler::onCallLog },
    { FUNC_OPEN_EXTERNAL, &MyV8Handler::onCallOpenExternal },
    { FUNC_CMD, &MyV8Handler::onCallCmd },
    { FUNC_SWITCHLINE, &MyV8Handler::onCallSwitchLine },
    { FUNC_SWITCH_TO_H5_CLASS, &MyV8Handler::onCallSwitchToH5Class },
    { FUNC_SC, &MyV8Handler::onSC },
    { FUNC_ON_LOGIN_SUCCESS, &MyV8Handler::onLoginSuccess },
    { FUNC_CLASSAPI_SET_CALLBACK, &MyV8Handler::onClassApiSetCallback },
    { FUNC_CLASSAPI_CALL, &MyV8Handler::onClassApiCall },
    { FUNC_IS_SUPPORT_FEATURE, &MyV8Handler::onIsSupportFeatureCall },
    { FUNC_DOWNLOAD_FILE, &MyV8Handler::onCallDownloadFile },
    { FUNC_DOWNLOAD_STOP, &MyV8Handler::onCallStopDownloadFile },
    { FUNC_CHECK_FILE_STATUS, &MyV8Handler::onCallCheckFileStatus },
};

// The factory may yield no Quenta handler, so each use of quenta_ tests it first. The browser and
// context references are held for as long as this handler lives.
MyV8Handler::MyV8Handler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context)
    : browser_(browser)
    , context_(context)
    , quenta_(BridgeFactories::createQuentaHandler())
{ }

// Lets go of the page function and then of Quenta while the other members still exist; those
// follow in reverse order of declaration.
MyV8Handler::~MyV8Handler()
{
    classApiFunction_ = nullptr;
    quenta_.reset();
}

bool MyV8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
    CefRefPtr<CefV8Value>& retval, CefString& exception)
{
    // ToString returns a temporary, and binding it to a const reference keeps it alive to the end
    // of the function.
    const std::string& text = name.ToString();
    for (const Entry& entry : kEntries) {
        // The whole name must match, including case. The operation's result is final: when it
        // returns false, LumoVx, Quenta and Marnix are not asked.
        if (std::strcmp(text.c_str(), entry.name) == 0)
            return (this->*entry.operation)(name, object, arguments, retval, exception);
    }
    // The first handler that returns true ends the search, so a name served by two of them would
    // reach only the earlier one.
    if (lumovx_.Execute(name, object, arguments, retval, exception))
        return true;
    if (quenta_) {
        if (quenta_->Execute(name, object, arguments, retval, exception))
            return true;
    } else {
        // Logged as a plain message and not an error, because Marnix may still know the name.
        pelto::Util::log("Function does not exist. %s", text.c_str());
    }
    if (marnix_.Execute(name, object, arguments, retval, exception))
        return true;
    pelto::Util::error("Function does not exist. %s", text.c_str());
    // False tells CEF that the call was not handled.
    return false;
}

// Removes stored page references first, then shuts down the room, and tells Quenta last. The
// context passed in is still valid here, which the comparisons with IsSame depend on.
void MyV8Handler::OnContextReleased(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    for (auto it = callback_map_.begin(); it != callback_map_.end();) {
        // Entries are pairs whose first part is the context they were registered from. Erasing
        // yields the next iterator, so the loop steps forward by itself only when it keeps an
        // entry; stepping an erased iterator would be undefined.
        if (it->second.first && it->second.first->IsSame(context))
            it = callback_map_.erase(it);
        else
            ++it;
    }
    // Every stored page value keeps its page alive: the released page's SDK records and callbacks go while its
    // context is still there (and any left of pages released earlier).
    auto gone = [&](const CefRefPtr<CefV8Context>& c) { return c && (c->IsSame(context) || !c->IsValid()); };
    // Unlike the loop above, this one also drops entries whose context is no longer valid,
    // whichever page they came from. Entries without a context stay.
    for (auto it = g_mapCoreId2Callback.begin(); it != g_mapCoreId2Callback.end();)
        it = gone(it->second.context) ? g_mapCoreId2Callback.erase(it) : std::next(it);
    for (auto it = g_jsCallbackMap.begin(); it != g_jsCallbackMap.end();)
        it = gone(it->second.first) ? g_jsCallbackMap.erase(it) : std::next(it);
    // Clears the context and both page functions together. Tasks that LumoVxHandler has already
    // posted then find no context and return without calling into the page.
    if (gone(m_lmJsCallBack.context))
        m_lmJsCallBack = LMJsCallback();
    // Only the main frame ends the room; releasing the context of a frame inside the page leaves
    // it running. Clearing the flag keeps a later release from calling destroyAll again.
    if (frame && frame->IsMain() && s_is1V1room) {
        util::sc("bridge_OnContextReleased", "destroyAll");
        OrvaleProxy::getInstance()->destroyAll();
        s_is1V1room = false;
    }
    if (quenta_)
        quenta_->OnContextReleased(browser, frame, context);
}

void MyV8Handler::OnSystemInfoCallBack(const std::string& name, const std::string& text)
{
    // The receiver is looked up in a global record, so it need not be a function registered
    // through this handler's own context.
    lumovx_.OnSystemInfoCallBack(name, text);
}

void MyV8Handler::OnImageDataCallBack(const std::string& name, CefRefPtr<CefListValue> list)
{
    // The values are copied out of the list before this returns; the image file itself is read
    // later, on the renderer thread.
    lumovx_.OnImageDataCallBack(name, list);
}
