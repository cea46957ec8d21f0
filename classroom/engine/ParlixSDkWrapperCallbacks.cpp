// The signalling framework's callbacks: each incoming message becomes classroom events for the receiver.
#include "ParlixSDkWrapper.h"

#include "ChatMsgInfoEvent.h"
#include "DynamicCoursewareHistoryEvent_bz.h"
#include "DynamicCoursewarePPTStatusEvent_bz.h"
#include "JsonRead.h"
#include "PPTClearEvent.h"
#include "PPTDrawLineEvent.h"
#include "ParseJson.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RoomUserKickOffCBEvent.h"
#include "SignalLinkEvent.h"
#include "Signal_EnterRoomSucEvent.h"
#include "StarEvent.h"
#include "reportLog.h"

#include <QDebug>

namespace {

// Cuts after decoding, so the limit counts UTF-16 units rather than bytes and no UTF-8 sequence is
// split. Shorter messages stay whole.
QString head100(const std::string& message)
{
    return QString::fromStdString(message).left(100);
}

// An object that does not parse as a member posts nothing. forceOnline matters only for entering:
// a live join sets it, while the user list of a room entry keeps the state that was parsed.
// Leaving marks the member offline in either case.
void postMember(const QJsonObject& object, bool enter, bool forceOnline)
{
    RoomMemberData member;
    if (!ParseJson::parseRoomMemberInfoFromJson_bz(object, member))
        return;
    if (enter) {
        auto* event = new PartnerEnterRoomEvent;
        event->member = member;
        if (forceOnline)
            event->member.online = true;
        ParlixSDkWrapper::NotifySignalCallback(event);
    } else {
        auto* event = new PartnerLeaveRoomEvent;
        event->member = member;
        event->member.online = false;
        ParlixSDkWrapper::NotifySignalCallback(event);
    }
}

} // namespace

// Chooses by msgid first and, for "203", by msgtype. Text that is not a JSON object, a missing
// msgid and unknown kinds return early, so they do not reach the report at the end.
void ParlixSDkWrapper::ParlixSDKRecvCallback(std::string& message)
{
    const QByteArray bytes = QByteArray::fromStdString(message);
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(bytes, &isObject);
    if (!isObject)
        return;
    const QString msgid = JsonRead::text(root.value(QStringLiteral("msgid")));
    const QJsonObject msg = JsonRead::object(root.value(QStringLiteral("msg")));
    if (msgid.isEmpty()) {
        reportLog::qos(QStringLiteral("app_signal_recv"), QStringLiteral("msgId is empty, ignore!"));
        return;
    }
    const QString msgtype = JsonRead::text(msg.value(QStringLiteral("msgtype")));
    // Slides and strokes are parsed from this inner text, whereas chat and star messages are
    // parsed from the whole message in bytes.
    const QString data = JsonRead::text(msg.value(QStringLiteral("data")));

    if (msgid == QLatin1String("203")) {
        if (msgtype == QLatin1String("1")) {
            ChatMsgData chat;
            if (ParseJson::parseChatMsgFromJson_bz(bytes, chat)) {
                auto* event = new ChatMsgInfoEvent;
                event->messages.push_back(chat);
                NotifySignalCallback(event);
            }
        } else if (msgtype == QLatin1String("2") || msgtype == QLatin1String("3")) {
            // "2" is entering and "3" is leaving.
            postMember(msg, msgtype == QLatin1String("2"), true);
        } else if (msgtype == QLatin1String("4")) {
            // Created before parsing because the parser writes straight into it. Until
            // NotifySignalCallback takes it over, a failed parse has to delete it here.
            auto* event = new StarEvent;
            event->added = true;
            if (ParseJson::parseStarActionFromJson_bz(bytes, event->added))
                NotifySignalCallback(event);
            else
                delete event;
        } else if (msgtype == QLatin1String("9") || msgtype == QLatin1String("12")) {
            PPTData slide;
            // A slide without a document id is dropped; postSlide then chooses between the
            // courseware and the picture event.
            if (ParseJson::parsePPTInfoFromJson_bz(data, slide) && !slide.docId.isEmpty())
                postSlide(slide);
        } else if (msgtype == QLatin1String("10")) {
            auto* event = new PPTDrawLineEvent;
            // The parser needs a place for the colour, but the event does not carry it on.
            QColor color;
            if (ParseJson::parsePPTLineInfoFromJson_bz(data, event->points, color)) {
                event->flag = true;
                NotifySignalCallback(event);
            } else {
                delete event;
            }
        } else if (msgtype == QLatin1String("11")) {
            NotifySignalCallback(new PPTClearEvent);
        } else if (msgtype == QLatin1String("41")) {
            // Only printed, yet still reported below, unlike an unknown msgtype, which returns.
            qDebug("-recvCallback(203-41) msg=%s", message.c_str());
        } else if (msgtype == QLatin1String("50") || msgtype == QLatin1String("101")) {
            // No action.
        } else {
            qDebug("-recvCallback(203) msg=%s", message.c_str());
            return;
        }
    } else if (msgid == QLatin1String("208")) {
        auto* event = new DynamicCoursewarePPTStatusEvent_bz;
        // The whole msg object goes on as compact JSON text, so the receiver has to parse it.
        event->status = ParseJson::getStrJson(msg);
        NotifySignalCallback(event);
    } else if (msgid == QLatin1String("209")) {
        qDebug("-recvCallback(209) msg=%s", message.c_str());
    } else if (msgid == QLatin1String("400")) {
        NotifySignalCallback(new RoomUserKickOffCBEvent);
    } else {
        qDebug("-recvCallback(other) msg=%s", message.c_str());
        return;
    }
    // This form of arg fills all three places in one pass, so a "%2" inside a message stays plain
    // text.
    reportLog::qos(QStringLiteral("app_signal_recv"),
        QStringLiteral("msgId:%1 msgType:%2 data:%3").arg(msgid, msgtype, head100(message)));
}

// Turns the state of the room at entry into events. "201" is a history read by one parser; "202"
// is taken apart field by field, and other ids are ignored. Events of equal priority reach the
// receiver in the order posted, so for "202" the slide comes before its strokes, then chat, then
// members.
void ParlixSDkWrapper::ParlixSDKEnterRoomCallback(std::string message, int code, std::string extra)
{
    const QByteArray bytes = QByteArray::fromStdString(message);
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(bytes, &isObject);
    if (!isObject)
        return;
    const QJsonObject msg = JsonRead::object(root.value(QStringLiteral("msg")));
    const QString msgid = JsonRead::text(root.value(QStringLiteral("msgid")));

    if (msgid == QLatin1String("201")) {
        auto* chat = new ChatMsgInfoEvent;
        // Set for the message lists of a room entry; a single live message leaves the flag at its
        // default.
        chat->wholeRoom = true;
        PPTData slide;
        QMap<MemberRole, RoomMemberData> members;
        // Each output is tested on its own below, so a history with chat but no slide still posts
        // the chat.
        ParseJson::parseHistoryInfoFromJson_bz(bytes, slide, chat->messages, members);
        if (!slide.docId.isEmpty())
            postSlide(slide);
        if (!chat->messages.empty())
            NotifySignalCallback(chat);
        else
            delete chat;
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            // The map holds at most one member for each role, and the student's entry is not
            // announced.
            if (it.key() == MEMBER_ROLE_STUDENT)
                continue;
            auto* event = new PartnerEnterRoomEvent;
            event->member = it.value();
            NotifySignalCallback(event);
        }
        return;
    }
    if (msgid != QLatin1String("202"))
        return;

    reportLog::qos(
        QStringLiteral("app_signal_enterroom"), QStringLiteral("msgId:%1 data:%2").arg(msgid, head100(message)));
    // Here data is a JSON object, while ParlixSDKRecvCallback reads it as text.
    const QJsonObject data = JsonRead::object(msg.value(QStringLiteral("data")));
    if (data.isEmpty())
        return;

    const QString ppt = JsonRead::text(data.value(QStringLiteral("ppt")));
    // "0" counts as no slide, just like an empty text.
    if (!ppt.isEmpty() && ppt != QLatin1String("0")) {
        PPTData slide;
        if (ParseJson::parsePPTInfoFromJson_bz(ppt, slide) && !slide.docId.isEmpty())
            postSlide(slide);
    }

    const QString board = JsonRead::text(data.value(QStringLiteral("boarddata")));
    if (!board.isEmpty()) {
        // Each stroke gets its own event, so points of separate strokes are not joined.
        for (const BoardStroke& stroke : ParseJson::parseBoardDataFromJson_bz(board)) {
            auto* event = new PPTDrawLineEvent;
            event->points = stroke.points;
            // True only for a stroke without a colour, whereas a live stroke always gets true.
            event->flag = stroke.color.isEmpty();
            NotifySignalCallback(event);
        }
    }

    const QJsonArray chats = JsonRead::array(data.value(QStringLiteral("chatmsg")));
    if (!chats.isEmpty()) {
        auto* event = new ChatMsgInfoEvent;
        event->wholeRoom = true;
        for (const QJsonValue& v : chats) {
            ChatMsgData chat;
            // Each entry is itself JSON text. A bad one is skipped without losing the rest: three
            // entries with one unreadable give two messages.
            if (ParseJson::parseChatMsgFromJson_bz(JsonRead::text(v).toUtf8(), chat))
                event->messages.push_back(chat);
        }
        if (!event->messages.empty())
            NotifySignalCallback(event);
        else
            delete event;
    }

    for (const QJsonValue& v : JsonRead::array(data.value(QStringLiteral("userlist")))) {
        const QJsonObject member = JsonRead::object(v);
        if (!member.isEmpty())
            postMember(member, true, false);
    }
}

void ParlixSDkWrapper::ParlixSDKReconnectCallback(std::string text, int attempt, std::string url)
{
    qDebug("\n-reconnectCallback:%s\n", text.c_str());
    // The connection is gone; the framework tries again by itself.
    setSessionUp(false);
    NotifySignalCallback(new SignalLinkEvent(false));
}

void ParlixSDkWrapper::ParlixSDKErrCallback(int code, std::string& text)
{
    qDebug("\n-errCallback:%s\n", text.c_str());
}

// The event carries true here and false for a reconnect, which lets the receiver tell a closed
// session, to be started again with Reconnect, from one the framework is retrying.
void ParlixSDkWrapper::ParlixSDKCloseCallback()
{
    qDebug("\n-closeCallback \n");
    setSessionUp(false);
    NotifySignalCallback(new SignalLinkEvent(true));
}

void ParlixSDkWrapper::ParlixSDKUserInfoCB(std::string& data, int code)
{
    const QString event = QStringLiteral("app_parlix_sdk_userInfo");
    reportLog::qos(event, QStringLiteral("data:%1 code=%2").arg(head100(data)).arg(code));
    // A nonzero code or unreadable data leaves the session flag unchanged and posts nothing.
    if (code == 0 && ParseJson::parseClassInfoFromJson_bz(QByteArray::fromStdString(data))) {
        // Raised before posting, so the receiver can send chat as soon as it handles the event.
        setSessionUp(true);
        auto* entered = new Signal_EnterRoomSucEvent;
        entered->data = data;
        NotifySignalCallback(entered);
        return;
    }
    reportLog::qos(event, QStringLiteral("ignore!"));
}

// All senders share this callback, but only a "202" result leads to an event.
void ParlixSDkWrapper::ParlixSDKSendResultCallback(
    std::string& result, std::string message, int code, std::string& extra)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(QByteArray::fromStdString(result), &isObject);
    if (!isObject)
        return;
    const QString msgid = JsonRead::text(root.value(QStringLiteral("msgid")));
    if (msgid != QLatin1String("202"))
        return;
    reportLog::qos(QStringLiteral("app_signal_sendresult"), QStringLiteral("msgId:%1").arg(msgid));
    const QJsonArray items = JsonRead::array(root.value(QStringLiteral("result")));
    // Guards the read of the second item: ["a","b"] gives the history "b", and a single item is
    // dropped.
    if (items.size() < 2)
        return;
    auto* event = new DynamicCoursewareHistoryEvent_bz;
    event->timestamp = JsonRead::signed64(root.value(QStringLiteral("timestamp")));
    event->history = JsonRead::text(items.at(1));
    NotifySignalCallback(event);
}
