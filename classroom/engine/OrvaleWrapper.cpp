/*
 * Sends the classroom's requests to the SDK proxy and keeps the state that the callbacks later
 * check. InitCore raises the core id, registers the callbacks and starts the core; StartRoom and
 * StopRoom work on that id, and DestroyCore closes the devices, destroys the core and takes the
 * callbacks away again. Device, slide and receiver state sits in OrvaleWrapperState, while the
 * cloud settings sit in a map that outlives cores. Results come back through the registered
 * callbacks, which post events by way of NotifyCallback.
 */
#include "OrvaleWrapper.h"

#include "AnalyticsText.h"
#include "OrvaleProxyForward.h"
#include "OrvaleWrapperState.h"
#include "ParlixSDkWrapper.h"
#include "ParseJson.h"
#include "reportLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QObject>
#include <QTimer>

std::map<std::string, std::string> OrvaleWrapper::g_orvaleConfig;

namespace {

OrvaleWrapperState& state()
{
    return OrvaleWrapperState::get();
}

int coreId()
{
    return state().coreId.load();
}

void qos(const char* eventId, const QString& text = QString())
{
    reportLog::qos(QString::fromLatin1(eventId), text);
}

// The text names no device kind: the same string closes the camera through setCameraCtrl and the
// microphone through setMicphoneCtrl.
const char* const kCloseLocal = R"({"action":"devicectrl","devicestatus":false,"preview":true})";
const char* const kCloseSetting = R"({"action":"devicectrl","devicestatus":false,"setting":true})";
// The type must be spelled exactly as in the openResults set of DeviceCommonCallbackFunc, or the
// message would go out as a DeviceCommonCBEvent instead of a DeviceOpenCBEvent.
const char* const kSyntheticSettingClose
    = R"({"type":"CAPTURE_CAMEAR_CLOSE","data":{"state":"close","mode":"setting"}})";

} // namespace

IOrvaleProxy* OrvaleWrapper::proxy()
{
    static OrvaleProxyForward forward;
    // The test proxy is looked up on each call, so a swap takes effect with the next request.
    return state().testProxy ? state().testProxy : &forward;
}

void OrvaleWrapper::setProxyForTests(IOrvaleProxy* proxy)
{
    // Only the pointer is kept and it is not deleted here: the test keeps the object alive until
    // it sets null again.
    state().testProxy = proxy;
}

void OrvaleWrapper::clearRoomState()
{
    // Without this reset the next room would start with the last room's slide and would look up
    // leaving members among its roles.
    state().slide = PPTData();
    state().roleToUser.clear();
}

void OrvaleWrapper::InitCore(NaClassType type, int line, int roomType, QObject* receiver)
{
    // fetch_add returns the old value, hence the + 1: with 4 stored, both id and the stored id
    // become 5. Late callbacks of core 4 then fail the id check.
    const int id = state().coreId.fetch_add(1) + 1;
    state().classType = type;
    qos("app_orvale_initCore", QString::asprintf("type:%d;line:%d;roomType:%d", int(type), line, roomType));
    // Has to come after the id is raised, because it registers under coreId(), and before
    // initCore, so that messages sent while the core starts already find their callbacks and
    // receiver.
    RegisteCallBack(receiver);
    const QString options
        = type != NA_CLASS_TYPE_DBY ? QStringLiteral("{\"LINE\":%1}").arg(line) : QStringLiteral("{\"LINE\":1}");
    state().roomType = roomType;
    proxy()->initCore(id, roomType, options.toUtf8().constData());
    // A new core gets the whole stored map, including settings made before there was a proxy
    // instance.
    for (const auto& [key, value] : g_orvaleConfig)
        proxy()->setCloudConfig(key.c_str(), value.c_str());
}

void OrvaleWrapper::DestroyCore()
{
    qos("app_orvale_DestroyCore");
    // The four closes go first, while the core still exists to take them; one whose device is not
    // marked open sends nothing.
    CloseVideoLocal();
    CloseAudioLocal();
    CloseVideoSetting();
    CloseAudioSetting();
    proxy()->destroyCore(coreId());
    // Comes after destroyCore, so messages raised during that call still have a target. The core
    // id stays as it is until the next InitCore.
    UnRegisteCallBack();
    clearRoomState();
}

void OrvaleWrapper::StartRoom(const std::string& options)
{
    // The options may carry an address whose query holds a token: analytics get the rest.
    qos("app_orvale_startRoom", AnalyticsText::withoutSecretQueries(QString::fromStdString(options)));
    // Cleared before the request goes out, so that nothing the new room reports can be wiped
    // afterwards.
    clearRoomState();
    proxy()->startRoom(coreId(), options.c_str());
}

void OrvaleWrapper::StopRoom()
{
    qos("app_orvale_stopRoom");
    clearRoomState();
    proxy()->stopRoom(coreId());
}

void OrvaleWrapper::GetDeviceList()
{
    qos("app_call_get_device_list");
    // Nothing is returned here: a CAPTURE_DEVICE_LIST message in DeviceCommonCallbackFunc brings
    // the lists to the receiver.
    proxy()->setCameraCtrl(coreId(), R"({"action":"devicelist"})");
}

void OrvaleWrapper::OpenVideoLocal(const __tagDeviceBase& device)
{
    qos("app_call_openLocalVideo");
    // Marks the request, not its success: the flag is set before the SDK answers, so a later close
    // is sent even if the opening failed.
    state().localCameraOpen = true;
    const QString text = ParseJson::buildOpenVideoJson(device.name.toStdString(), device.id.toStdString(), false);
    proxy()->setCameraCtrl(coreId(), text.toUtf8().constData());
}

void OrvaleWrapper::OpenVideoSetting(const __tagDeviceBase& device)
{
    qos("app_call_openSettingVideo");
    state().settingCameraOpen = true;
    // The last argument tells the settings preview (true) from the classroom camera (false); the
    // two have separate flags and are closed separately.
    const QString text = ParseJson::buildOpenVideoJson(device.name.toStdString(), device.id.toStdString(), true);
    proxy()->setCameraCtrl(coreId(), text.toUtf8().constData());
}

void OrvaleWrapper::OpenAudioLocal(const __tagDeviceBase& device)
{
    qos("app_call_openLocalMic");
    state().localMicOpen = true;
    const QString text = ParseJson::buildOpenAudioJson(device.name.toStdString(), device.id.toStdString(), false);
    proxy()->setMicphoneCtrl(coreId(), text.toUtf8().constData());
}

void OrvaleWrapper::OpenAudioSetting(const __tagDeviceBase& device)
{
    qos("app_call_openSettingMic");
    state().settingMicOpen = true;
    const QString text = ParseJson::buildOpenAudioJson(device.name.toStdString(), device.id.toStdString(), true);
    proxy()->setMicphoneCtrl(coreId(), text.toUtf8().constData());
}

void OrvaleWrapper::CloseVideoLocal()
{
    // A close without an earlier open, or a second close in a row, ends here with no SDK call and
    // no analytics entry.
    if (!state().localCameraOpen)
        return;
    qos("app_call_closeLocalVideo");
    state().localCameraOpen = false;
    proxy()->setCameraCtrl(coreId(), kCloseLocal);
}

void OrvaleWrapper::CloseAudioLocal()
{
    if (!state().localMicOpen)
        return;
    qos("app_call_closeLocalMic");
    state().localMicOpen = false;
    proxy()->setMicphoneCtrl(coreId(), kCloseLocal);
}

void OrvaleWrapper::CloseVideoSetting()
{
    if (!state().settingCameraOpen)
        return;
    qos("app_call_closeSettingVideo");
    state().settingCameraOpen = false;
    if (state().roomType == 3) {
        // This SDK never answers the settings camera's close: the close result is fed in on the GUI thread, after
        // the current call returns, with the core id current then (a receiver gone by then gets nothing).
        QTimer::singleShot(0, QCoreApplication::instance(),
            [] { DeviceCommonCallbackFunc(OrvaleWrapperState::get().coreId.load(), 0, kSyntheticSettingClose); });
    }
    proxy()->setCameraCtrl(coreId(), kCloseSetting);
}

void OrvaleWrapper::CloseAudioSetting()
{
    if (!state().settingMicOpen)
        return;
    qos("app_call_closeSettingMic");
    state().settingMicOpen = false;
    proxy()->setMicphoneCtrl(coreId(), kCloseSetting);
}

void OrvaleWrapper::OpenVideo(const std::string& text)
{
    // The caller's text goes out unchanged and localCameraOpen is not touched; that flag follows
    // OpenVideoLocal and CloseVideoLocal.
    proxy()->setCameraCtrl(coreId(), text.c_str());
}

void OrvaleWrapper::OpenAudio(const std::string& text)
{
    proxy()->setMicphoneCtrl(coreId(), text.c_str());
}

void OrvaleWrapper::SendCmd(const QString& text)
{
    // The UTF-8 buffer is a temporary that lives until the end of this statement, so the pointer
    // is good only during the call.
    proxy()->sendSignalMessage(coreId(), text.toUtf8().constData());
}

bool OrvaleWrapper::SendChatMsg(const ClassInfo& info, const QString& text)
{
    qos("app_SendChatMsg", text);
    // DBY chat travels as an SDK signal message; the other types go through ParlixSDkWrapper,
    // whose result is passed on.
    if (state().classType != NA_CLASS_TYPE_DBY)
        return ParlixSDkWrapper::SendChatMsg(info, text);
    SendCmd(ParseJson::buildChatMsgJson(info, text));
    // True means only that the text was handed to the proxy, not that it was delivered.
    return true;
}

bool OrvaleWrapper::CanSendChat()
{
    // Must keep the same split by class type as SendChatMsg, as it answers for the path taken
    // there.
    return state().classType == NA_CLASS_TYPE_DBY || ParlixSDkWrapper::sessionUp();
}

void OrvaleWrapper::SendPPTDrawLineJson(const ClassInfo& info, const QString& points)
{
    if (state().classType != NA_CLASS_TYPE_DBY)
        ParlixSDkWrapper::SendPPTDrawLineJson(info, points);
    else
        SendCmd(ParseJson::buildPPTDrawLineJson(info, points));
}

void OrvaleWrapper::SendRemoteControlAnwser(const QString& uid, bool accept)
{
    // A refusal is not sent at all, so the asking side hears only of acceptance.
    if (!accept)
        return;
    qos("app_call_send_signal_msg", QStringLiteral("SEND_CONFIRM_REMOTE_CONTROL"));
    SendCmd(ParseJson::buildRemoteControlAnwserJson(uid, true));
}

void OrvaleWrapper::SendRemoteControlDevicelist(const QString& localId, const QString& uid,
    const __tagCameraListInfo& cameras, const __tagMicListInfo& microphones, const __tagDeviceBase& currentCamera,
    const __tagDeviceBase& currentMicrophone)
{
    qos("app_call_send_signal_msg", QStringLiteral("SEND_REMOTE_DEVICE_LIST"));
    const QString text = ParseJson::buildRemoteControlDeviceListJson(
        localId, uid, cameras, microphones, currentCamera, currentMicrophone);
    qDebug().noquote() << "--" + text;
    SendCmd(text);
}

void OrvaleWrapper::SendClients(const QString& uid, QList<QString> clients)
{
    SendCmd(ParseJson::buildClientsMsgJson(uid, clients));
}

void OrvaleWrapper::setOrvaleConfig(const char* key, const char* value)
{
    // Null becomes an empty string, since building a std::string from a null pointer is undefined.
    // An existing key has its value replaced.
    g_orvaleConfig[key ? key : ""] = value ? value : "";
    // With no instance yet the setting just waits in the map for InitCore; going on would create
    // the instance through setCloudConfig.
    if (!proxy()->hasInstance())
        return;
    // The whole map is sent again, not just the changed entry.
    for (const auto& [k, v] : g_orvaleConfig)
        proxy()->setCloudConfig(k.c_str(), v.c_str());
}

void OrvaleWrapper::RegisteCallBack(QObject* receiver)
{
    qos("app_RegisteCallBack");
    // Set before the first registration, so that a callback arriving during the calls below
    // already has somewhere to post.
    state().receiver = receiver;
    const int id = coreId();
    IOrvaleProxy* p = proxy();
    p->registerSignalCommonCallBack(id, &OrvaleWrapper::AppSignalCommonCallbackFunc);
    p->registerNetworkCommonCallBack(id, &OrvaleWrapper::AppNetworkCommonCallbackFunc);
    p->registerLogCommonCallBack(id, &OrvaleWrapper::AppLogCommonCallbackFunc);
    p->registerCoreCommonCallBack(id, &OrvaleWrapper::AppCoreCommonCallbackFunc);
    p->registerAudioDataCallBack(id, &OrvaleWrapper::AudioDataCallbackFunc);
    p->registerVideoDataCallBack(id, &OrvaleWrapper::VideoDataCallbackFunc);
    p->registerDeviceCommonCallBack(id, &OrvaleWrapper::DeviceCommonCallbackFunc);
    p->registerCrashCallback(&OrvaleWrapper::onOrvaleSdkProcessCrash);
}

void OrvaleWrapper::UnRegisteCallBack()
{
    qos("app_UnRegisteCallBack");
    // Must be the id that RegisteCallBack used, so this has to run before another InitCore raises
    // it; null then replaces the callbacks of that same core.
    const int id = coreId();
    IOrvaleProxy* p = proxy();
    p->registerSignalCommonCallBack(id, nullptr);
    p->registerNetworkCommonCallBack(id, nullptr);
    p->registerLogCommonCallBack(id, nullptr);
    p->registerCoreCommonCallBack(id, nullptr);
    p->registerAudioDataCallBack(id, nullptr);
    p->registerVideoDataCallBack(id, nullptr);
    p->registerDeviceCommonCallBack(id, nullptr);
    p->registerCrashCallback(nullptr);
    state().receiver = nullptr;
}

bool OrvaleWrapper::NotifyCallback(QEvent* event)
{
    if (!event)
        return false;
    QObject* target = state().receiver.data();
    if (!target) {
        delete event;
        return false;
    }
    // Qt owns the event from here and deletes it after delivery. It must come from new, and
    // callers must not touch it once NotifyCallback has been called, whichever way that ends.
    QCoreApplication::postEvent(target, event, Qt::NormalEventPriority);
    return true;
}

int OrvaleWrapper::currentCoreId()
{
    return coreId();
}

NaClassType OrvaleWrapper::classType()
{
    return state().classType;
}

int OrvaleWrapper::roomType()
{
    return state().roomType;
}

QObject* OrvaleWrapper::receiver()
{
    return state().receiver.data();
}

PPTData OrvaleWrapper::slideRecord()
{
    // Returned by value: the caller gets a snapshot that later slide messages do not change.
    return state().slide;
}

QMap<int, QString> OrvaleWrapper::roleToUser()
{
    return state().roleToUser;
}
