#pragma once
#include "ClassInfo.h"
#include "PPTData.h"

#include <QString>

#include <string>

class QEvent;
class QObject;

namespace parlix_sdk {
class SDKInterface;
}

// Static facade over the signalling framework of the own line: creates, configures, starts and destroys its one
// client, sends chat, drawn lines and courseware status, and turns every incoming message into a classroom event
// posted to the registered receiver. Init, EnterRoom, LeaveRoom, Uninit, the senders and
// setParlixSDKFillDataCallbackString run on the GUI thread; the callbacks run on the framework's thread.
class ParlixSDkWrapper
{
public:
    ParlixSDkWrapper() = delete;

    static void Init(QObject* receiver);
    static bool EnterRoom(QObject* receiver, const std::string& address);
    static void LeaveRoom(QObject* receiver);
    static void Uninit(QObject* receiver);
    // Starts the entered client's session again (after the framework's close); false without a client or with
    // another receiver.
    static bool Reconnect(QObject* receiver);
    // True from the user information of a connection until that connection is lost or the room is left.
    static bool sessionUp();

    // False, and nothing is sent, while no session is up.
    static bool SendChatMsg(const ClassInfo& info, const QString& text);
    static void SendPPTDrawLineJson(const ClassInfo& info, const QString& line);
    static void SendDWCStatus(const ClassInfo& info, const QString& type, const QString& data);

    static void setParlixSDKFillDataCallbackString(QString text);

    // Posts the event to the receiver registered now (true), or frees it when there is none (false). The read of
    // the receiver and the post happen under the lock that Init and Uninit take to change it.
    static bool NotifySignalCallback(QEvent* event);

    // Interactive courseware: the id contains ".json" (case-sensitive) and there are no slide images.
    static bool isDynamicCourseware(PPTData slide);

    // The framework's callbacks.
    static void ParlixSDKRecvCallback(std::string& message);
    static void ParlixSDKEnterRoomCallback(std::string message, int code, std::string extra);
    static void ParlixSDKReconnectCallback(std::string text, int attempt, std::string url);
    static void ParlixSDKErrCallback(int code, std::string& text);
    static std::string ParlixSDKFillDataCallback();
    static void ParlixSDKCloseCallback();
    static void ParlixSDKUserInfoCB(std::string& data, int code);
    static void ParlixSDKSendResultCallback(std::string& result, std::string message, int code, std::string& extra);

    // For tests: the client is created (Init ran and no LeaveRoom since) and the receiver registered now.
    static bool hasClient();
    static QObject* receiver();

private:
    static void postSlide(const PPTData& slide);
    static void setSessionUp(bool up);
    static void clearFillData();
};
