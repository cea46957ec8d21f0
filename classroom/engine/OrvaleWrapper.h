#pragma once
#include "CameraListInfo.h"
#include "ClassInfo.h"
#include "DeviceBase.h"
#include "MicListInfo.h"
#include "NaClassType.h"
#include "PPTData.h"

#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <string>

class IOrvaleProxy;
class QEvent;
class QObject;

// The one entry through which the classroom drives the classroom SDK: keeps the process-wide SDK state (core id,
// line, room type, receiver, open devices, slide record, role-to-user map, stored cloud settings), turns each request
// into one call of the SDK sub-process's parent side and turns the SDK's callbacks into classroom events for the
// receiver. Static members only; everything runs on the GUI thread.
class OrvaleWrapper
{
public:
    OrvaleWrapper() = delete;

    static void InitCore(NaClassType type, int line, int roomType, QObject* receiver);
    static void DestroyCore();
    static void StartRoom(const std::string& options);
    static void StopRoom();
    static void GetDeviceList();
    static void OpenVideoLocal(const __tagDeviceBase& device);
    static void OpenVideoSetting(const __tagDeviceBase& device);
    static void OpenAudioLocal(const __tagDeviceBase& device);
    static void OpenAudioSetting(const __tagDeviceBase& device);
    static void CloseVideoLocal();
    static void CloseAudioLocal();
    static void CloseVideoSetting();
    static void CloseAudioSetting();
    static void OpenVideo(const std::string& text);
    static void OpenAudio(const std::string& text);
    static void SendCmd(const QString& text);
    // False when the line cannot carry the chat line now (the own line without a signalling session).
    static bool SendChatMsg(const ClassInfo& info, const QString& text);
    static bool CanSendChat();
    static void SendPPTDrawLineJson(const ClassInfo& info, const QString& points);
    static void SendRemoteControlAnwser(const QString& uid, bool accept);
    static void SendRemoteControlDevicelist(const QString& localId, const QString& uid,
        const __tagCameraListInfo& cameras, const __tagMicListInfo& microphones, const __tagDeviceBase& currentCamera,
        const __tagDeviceBase& currentMicrophone);
    static void SendClients(const QString& uid, QList<QString> clients);
    static void setOrvaleConfig(const char* key, const char* value);
    static void RegisteCallBack(QObject* receiver);
    static void UnRegisteCallBack();
    // Posts the event to the receiver (true); without a receiver the event is freed (false).
    static bool NotifyCallback(QEvent* event);

    // The SDK's callbacks, registered under the current core id.
    static void AppSignalCommonCallbackFunc(int coreId, int error, const char* json);
    static void AppNetworkCommonCallbackFunc(int coreId, int error, const char* json);
    static void AppLogCommonCallbackFunc(int coreId, int error, const char* json);
    static void AppCoreCommonCallbackFunc(int coreId, int error, const char* json);
    static void DeviceCommonCallbackFunc(int coreId, int error, const char* json);
    static void AudioDataCallbackFunc(
        int coreId, const char* type, const char* handle, char* data, unsigned size, unsigned volume);
    static void VideoDataCallbackFunc(
        int coreId, const char* type, const char* second, char* data, unsigned size, int width, int height, int last);
    static void onOrvaleSdkProcessCrash();

    // Stored SDK cloud settings, in ascending key order; they live for the whole process.
    static std::map<std::string, std::string> g_orvaleConfig;

    // Read-outs of the facade's state.
    static int currentCoreId();
    static NaClassType classType();
    static int roomType();
    static QObject* receiver();
    static PPTData slideRecord();
    static QMap<int, QString> roleToUser();

    // For tests: the parent side the facade talks to (null: the real proxy).
    static void setProxyForTests(IOrvaleProxy* proxy);

private:
    static IOrvaleProxy* proxy();
    static void clearRoomState();
    static void presentation(const QByteArray& message, bool changed);
    static void slideChange(const QByteArray& message);
    static void clientAnswer(const QByteArray& message);
    static void signalStreamData(const QByteArray& message);
    static void roomLeave(const QByteArray& message);
};
