/*
 * Keeps the one signalling client and the receiver of its events, and carries messages between
 * them. Init creates the client and fills in the callbacks, EnterRoom configures and starts it,
 * LeaveRoom destroys it, and Uninit also drops the receiver. LeaveRoom keeps g_created set, so a
 * new client needs Uninit followed by Init. Outgoing messages are built by ParseJson and handed to
 * the client, while events for the receiver are posted through NotifySignalCallback.
 */
#include "ParlixSDkWrapper.h"

#include "AnalyticsText.h"
#include "DisplayDynamicCoursewareInfoEvent_bz.h"
#include "DisplayPPTInfoEvent.h"
#include "ParseJson.h"
#include "reportLog.h"

#include <parlix/SDKInterface.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <mutex>

namespace {

// The receiver is read and posted to on framework threads and changed on the GUI thread: one lock for both.
// (Standard mutexes: thread checkers see them.)
std::mutex g_receiverLock;
// Not owned. Events are posted to this raw pointer, so Uninit, or Init with another receiver, must
// run before the object is destroyed.
QObject* g_receiver = nullptr;

// GUI thread only.
bool g_created = false;
// Owned here: created by Init, destroyed and set to null by LeaveRoom.
parlix_sdk::SDKInterface* g_client = nullptr;
parlix_sdk::SDKConfig g_config;

// Set by the user information of a connection, cleared when it is lost; read by the senders on the GUI thread.
std::atomic<bool> g_sessionUp { false };

// The text is set and cleared on the GUI thread and read on the framework's thread.
std::mutex g_fillDataLock;
QString g_fillData;

// The lock ends with the return, so the result suits a comparison but not a post from another
// thread; NotifySignalCallback keeps the lock for that.
QObject* currentReceiver()
{
    std::unique_lock<std::mutex> lock(g_receiverLock);
    return g_receiver;
}

void setReceiver(QObject* receiver)
{
    std::unique_lock<std::mutex> lock(g_receiverLock);
    g_receiver = receiver;
}

} // namespace

void ParlixSDkWrapper::Init(QObject* receiver)
{
    // Runs before the check for an existing client, so a repeated Init still redirects events to
    // the new receiver while client and callbacks stay as they are.
    setReceiver(receiver);
    if (g_created) {
        reportLog::qos(QStringLiteral("app_call_s_init"), QStringLiteral("parlix_sdk has inited, ignore!"));
        return;
    }
    g_created = true;
    clearFillData();
    g_client = parlix_sdk::createSDK();
    reportLog::qos(QStringLiteral("app_call_s_init"), QStringLiteral("parlixSDK created!"));
    g_config.recvCallback = &ParlixSDkWrapper::ParlixSDKRecvCallback;
    g_config.enterRoomCallback = &ParlixSDkWrapper::ParlixSDKEnterRoomCallback;
    g_config.reconnectCallback = &ParlixSDkWrapper::ParlixSDKReconnectCallback;
    g_config.errCallback = &ParlixSDkWrapper::ParlixSDKErrCallback;
    g_config.fillDataCallback = &ParlixSDkWrapper::ParlixSDKFillDataCallback;
    g_config.closeCallback = &ParlixSDkWrapper::ParlixSDKCloseCallback;
    g_config.userInfoCallback = &ParlixSDkWrapper::ParlixSDKUserInfoCB;
}

// True means only that the client was started. Success in entering arrives later as
// Signal_EnterRoomSucEvent from ParlixSDKUserInfoCB.
bool ParlixSDkWrapper::EnterRoom(QObject* receiver, const std::string& address)
{
    const QString event = QStringLiteral("app_call_s_enterroom");
    if (receiver != currentReceiver()) {
        reportLog::qos(event, QStringLiteral("ParlixSDkWrapper: object changed, EnterRoom ignore!"));
        return false;
    }
    clearFillData();
    if (!g_client) {
        reportLog::qos(event, QStringLiteral("parlix_sdk has not inited, enter failed!"));
        return false;
    }
    QJsonObject enter;
    enter.insert(QStringLiteral("url"), QString::fromStdString(address));
    const QString text = ParseJson::getStrJson(enter);
    // The address is wrapped as JSON: "abc" becomes {"url":"abc"}. g_config outlives this call, so
    // the pointer given to configure stays valid.
    g_config.enterConfig = text.toUtf8().toStdString();
    // Cleared before start, so chat is refused until the user information of the new connection
    // arrives.
    g_sessionUp = false;
    g_client->configure(&g_config);
    // The address may carry the room's token in its query: analytics get the rest.
    reportLog::qos(event, QStringLiteral("call enterroom :%1").arg(AnalyticsText::withoutSecretQueries(text)));
    g_client->start();
    return true;
}

void ParlixSDkWrapper::LeaveRoom(QObject* receiver)
{
    const QString event = QStringLiteral("app_call_s_leaveroom");
    if (receiver != currentReceiver()) {
        reportLog::qos(event, QStringLiteral("ParlixSDkWrapper: object changed, LeaveRoom ignore!"));
        return;
    }
    clearFillData();
    g_sessionUp = false;
    // Neither lock may be held here: destroySDK waits for the framework's thread, and a callback
    // running there may itself be waiting for one of them.
    if (g_client) {
        reportLog::qos(event, QStringLiteral("call leaveroom"));
        // Joins the framework's thread: no callback of this client runs afterwards.
        parlix_sdk::destroySDK(g_client);
        g_client = nullptr;
    } else {
        reportLog::qos(event, QStringLiteral("SDK is nullptr, ignore!"));
    }
}

void ParlixSDkWrapper::Uninit(QObject* receiver)
{
    const QString event = QStringLiteral("app_call_s_uninit");
    if (receiver != currentReceiver()) {
        reportLog::qos(event, QStringLiteral("ParlixSDkWrapper: object changed, Uninit ignore!"));
        return;
    }
    if (g_created) {
        g_created = false;
        // LeaveRoom compares its argument with the registered receiver, so the receiver must be
        // dropped after it; the other way round the client would not be destroyed.
        LeaveRoom(receiver);
        setReceiver(nullptr);
    } else {
        reportLog::qos(event, QStringLiteral("parlix_sdk has not inited, ignore!"));
    }
}

bool ParlixSDkWrapper::Reconnect(QObject* receiver)
{
    const QString event = QStringLiteral("app_call_s_reconnect");
    if (receiver != currentReceiver() || !g_client) {
        reportLog::qos(event, QStringLiteral("no client of this receiver, ignore!"));
        return false;
    }
    reportLog::qos(event, QStringLiteral("call start"));
    g_client->start();
    return true;
}

bool ParlixSDkWrapper::sessionUp()
{
    // The client check also covers a callback that raises the flag while LeaveRoom is destroying
    // the client.
    return g_client && g_sessionUp;
}

bool ParlixSDkWrapper::SendChatMsg(const ClassInfo& info, const QString& text)
{
    const QString event = QStringLiteral("app_call_s_sendchat");
    if (!g_client) {
        reportLog::qos(event, QStringLiteral("parlix_sdk has not inited, send chat msg failed"));
        return false;
    }
    if (!g_sessionUp) {
        reportLog::qos(event, QStringLiteral("no signalling session, send chat msg failed"));
        return false;
    }
    const QString message = ParseJson::buildChatMsgJson_bz(info, text);
    reportLog::qos(event, message);
    // True means the message was handed to the client; the outcome comes through the result
    // callback.
    g_client->send(message.toUtf8().toStdString(), &ParlixSDkWrapper::ParlixSDKSendResultCallback);
    return true;
}

// Needs a client but, unlike chat, no running session.
void ParlixSDkWrapper::SendPPTDrawLineJson(const ClassInfo& info, const QString& line)
{
    const QString event = QStringLiteral("app_call_s_sendline");
    if (!g_client) {
        reportLog::qos(event, QStringLiteral("parlix_sdk has not inited, send draw line failed"));
        return;
    }
    const QString message = ParseJson::buildLineJson_bz(info, line);
    reportLog::qos(event, message);
    g_client->send(message.toUtf8().toStdString(), &ParlixSDkWrapper::ParlixSDKSendResultCallback);
}

void ParlixSDkWrapper::SendDWCStatus(const ClassInfo& info, const QString& type, const QString& data)
{
    const QString event = QStringLiteral("app_call_s_senddwcstatus");
    if (!g_client) {
        reportLog::qos(event, QStringLiteral("parlix_sdk has not inited, send dwc status failed"));
        return;
    }
    const QString message = ParseJson::buildDWCStatusJson_bz(info, type, data);
    reportLog::qos(event, message);
    g_client->send(message.toUtf8().toStdString(), &ParlixSDkWrapper::ParlixSDKSendResultCallback);
}

// Init, EnterRoom and LeaveRoom clear this text, so a value meant for a room has to be set after
// EnterRoom.
void ParlixSDkWrapper::setParlixSDKFillDataCallbackString(QString text)
{
    std::lock_guard<std::mutex> lock(g_fillDataLock);
    g_fillData = text;
}

std::string ParlixSDkWrapper::ParlixSDKFillDataCallback()
{
    qDebug("\n-fillDataCallback \n");
    QByteArray bytes;
    {
        std::lock_guard<std::mutex> lock(g_fillDataLock);
        bytes = g_fillData.toUtf8();
    }
    return std::string(bytes.constData());
}

// Takes ownership of the event, which must come from new: Qt deletes it after delivery, and it is
// deleted here when nobody is registered. The caller must not touch it afterwards, whatever the
// result.
bool ParlixSDkWrapper::NotifySignalCallback(QEvent* event)
{
    if (!event)
        return false;
    std::unique_lock<std::mutex> lock(g_receiverLock);
    if (!g_receiver) {
        // Released first, so that the event's destructor does not run under the lock.
        lock.unlock();
        delete event;
        return false;
    }
    QCoreApplication::postEvent(g_receiver, event, Qt::NormalEventPriority);
    return true;
}

bool ParlixSDkWrapper::isDynamicCourseware(PPTData slide)
{
    // "a.json" with 0 pages qualifies; "a.json" with 12 pages or "a.JSON" with 0 does not.
    return slide.docId.contains(QLatin1String(".json"), Qt::CaseSensitive) && slide.slideCount == 0;
}

bool ParlixSDkWrapper::hasClient()
{
    return g_client != nullptr;
}

QObject* ParlixSDkWrapper::receiver()
{
    return currentReceiver();
}

// The page count is left out of the courseware event because it is 0 there by definition.
void ParlixSDkWrapper::postSlide(const PPTData& slide)
{
    if (isDynamicCourseware(slide)) {
        auto* event = new DisplayDynamicCoursewareInfoEvent_bz;
        event->docId = slide.docId;
        event->pageIndex = slide.pageIndex;
        NotifySignalCallback(event);
    } else {
        auto* event = new DisplayPPTInfoEvent;
        event->slide = slide;
        NotifySignalCallback(event);
    }
}

void ParlixSDkWrapper::setSessionUp(bool up)
{
    g_sessionUp = up;
}

void ParlixSDkWrapper::clearFillData()
{
    std::lock_guard<std::mutex> lock(g_fillDataLock);
    g_fillData.clear();
}
