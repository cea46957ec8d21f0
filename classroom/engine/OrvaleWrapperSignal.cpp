// The classroom SDK's signal callback: each room message becomes a classroom event, an answer or signalling data.
#include "OrvaleWrapper.h"

#include "BoardPPTBroadcastEvent.h"
#include "ChatMsgInfoEvent.h"
#include "DisplayDynamicCoursewareInfoEvent.h"
#include "DisplayPPTInfoEvent.h"
#include "DynamicCoursewarePPTBroadcastEventEvent.h"
#include "DynamicCoursewarePPTRetrieveEvent.h"
#include "DynamicCoursewarePPTStatusEvent.h"
#include "OrvaleWrapperState.h"
#include "Orvale_AuthInfoFetchedEvent.h"
#include "PPTClearEvent.h"
#include "PPTDrawLineEvent.h"
#include "ParlixSDkWrapper.h"
#include "ParseJson.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RemoteControlDeviceSettingCBEvent.h"
#include "RemoteControlRequestCBEvent.h"
#include "RoomUserKickOffCBEvent.h"
#include "StarEvent.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QDebug>
#include <QJsonObject>

namespace {

void qos(const char* eventId, const QString& text = QString())
{
    reportLog::qos(QString::fromLatin1(eventId), text);
}

void slideDebugLine(const PPTData& slide)
{
    qDebug().noquote() << QStringLiteral("-- ppt : id=%1, index:%2, slideCount:%3")
                              .arg(slide.docId)
                              .arg(slide.pageIndex)
                              .arg(slide.slideCount);
}

// Posts the event when parsed, frees it otherwise.
template <typename Event> void postIf(bool parsed, Event* event)
{
    if (parsed)
        OrvaleWrapper::NotifyCallback(event);
    else
        delete event;
}

void teacherVideo(bool open, const char* eventId)
{
    // The same event that DeviceCommonCallbackFunc posts for remoteOpen and remoteClose, so the
    // receiver has one path for the teacher's camera.
    auto* event = new TeacherDeviceOpenCBEvent;
    event->valid = true;
    event->open = open;
    OrvaleWrapper::NotifyCallback(event);
    qos(eventId);
}

} // namespace

void OrvaleWrapper::AppSignalCommonCallbackFunc(int coreId, int error, const char* json)
{
    // Besides ignoring the message, this protects the shared slide and role map, which the
    // branches below change, from a core that has been replaced.
    if (coreId != currentCoreId()) {
        qDebug() << "coreid is not matched(AppSignalCommonCallbackFunc)";
        qDebug() << json;
        return;
    }
    const QByteArray message(json ? json : "");
    const QString type = ParseJson::parseTypeFromSignalCommonCallbackJson(message);

    // Known types that need no action; returning here keeps them out of the debug output that the
    // last branch writes for unknown types.
    if (type == QLatin1String("AUDIO_PLAY_START") || type == QLatin1String("AUDIO_PLAY_STOP")
        || type == QLatin1String("AUDIO_RECORD_START") || type == QLatin1String("AUDIO_RECORD_READY")) {
        return;
    }
    if (type == QLatin1String("AUTH_INFO_FETCHED")) {
        qos("app_signal_authInfo");
        // The parser needs places for both users, but the event carries only the room and the
        // server time.
        UserData student;
        UserData teacher;
        auto* event = new Orvale_AuthInfoFetchedEvent;
        // The parser runs while the arguments are evaluated, so the event is already filled when
        // postIf posts or frees it. The other postIf calls rely on the same order.
        postIf(
            ParseJson::parseFromAuthInfoFetchedJson(message, student, teacher, event->room, event->serverTime), event);
    } else if (type == QLatin1String("USER_ROOM_ENTER") || type == QLatin1String("TEACHER_ROOM_ENTER")) {
        qos("app_signal_enter_room", type == QLatin1String("USER_ROOM_ENTER") ? "student" : "teacher");
        auto* event = new PartnerEnterRoomEvent;
        if (ParseJson::parseFromEnterRoomJson(message, event->member)) {
            // Remembered so that roomLeave can find the role by uid. There is one uid per role: a
            // second entry with the same role replaces the first. It must precede NotifyCallback,
            // after which the event may no longer exist.
            OrvaleWrapperState::get().roleToUser[event->member.role] = event->member.uid;
            NotifyCallback(event);
        } else {
            delete event;
        }
    } else if (type == QLatin1String("USER_ROOM_EXIT")) {
        roomLeave(message);
    } else if (type == QLatin1String("USER_ROOM_KICKOFF")) {
        NotifyCallback(new RoomUserKickOffCBEvent);
        qos("app_signal_kickoff_room");
    } else if (type == QLatin1String("BOARD_PPT_PRESENTATION")) {
        presentation(message, false);
    } else if (type == QLatin1String("BOARD_PPT_SLIDE_CHANGE")) {
        slideChange(message);
    } else if (type == QLatin1String("BOARD_PPT_PRESENTATION_CHANGED")) {
        presentation(message, true);
    } else if (type == QLatin1String("BOARD_PPT_DRAW_LINE")) {
        qos("app_ppt_draw_line");
        auto* event = new PPTDrawLineEvent;
        event->flag = true;
        QColor color;
        postIf(ParseJson::parseFromPPTDrawLineJson(message, event->points, color), event);
    } else if (type == QLatin1String("BOARD_PPT_CLEAR")) {
        NotifyCallback(new PPTClearEvent);
        qos("app_ppt_clear");
    } else if (type == QLatin1String("SIGNAL_JSON")) {
        auto* event = new StarEvent;
        ParseJson::parseFromStartEventJson(message, event->added);
        // Copied out first, because NotifyCallback gives the event away and deletes it at once
        // when there is no receiver.
        const bool added = event->added;
        NotifyCallback(event);
        qos("app_signal_star", added ? "added" : "removed");
    } else if (type == QLatin1String("CHAT_MESSAGE")) {
        qos("app_signal_chatMessage");
        auto* event = new ChatMsgInfoEvent;
        // A message that parses but holds no chat lines is freed too, so the receiver does not get
        // an empty list.
        postIf(ParseJson::parseFromChatMsgEventJson(message, event->messages) && !event->messages.empty(), event);
    } else if (type == QLatin1String("BOARD_PPT_STATUSSET")) {
        auto* event = new DynamicCoursewarePPTStatusEvent;
        postIf(ParseJson::parseDataFromEventJson(message, event->data), event);
        qos("app_ppt_statusSet");
    } else if (type == QLatin1String("BOARD_PPT_RETRIEVE_STATUS")) {
        auto* event = new DynamicCoursewarePPTRetrieveEvent;
        postIf(ParseJson::parseDataFromEventJson(message, event->data), event);
        qos("app_ppt_retriveStatus");
    } else if (type == QLatin1String("BOARD_PPT_BROADCAST_EVENT")) {
        auto* event = new DynamicCoursewarePPTBroadcastEventEvent;
        postIf(ParseJson::parseDataFromEventJson(message, event->data), event);
        qos("app_ppt_broadcastEvent");
    } else if (type == QLatin1String("BOARD_PPT_BROADCAST")) {
        auto* event = new BoardPPTBroadcastEvent;
        postIf(ParseJson::parseDataArrayFromEventJson(message, event->data), event);
    } else if (type == QLatin1String("REMOTE_CONTROL_REQUEST")) {
        qos("app_signal_remote_request");
        auto* event = new RemoteControlRequestCBEvent;
        postIf(ParseJson::parseRemoteControlRequestEventJson(message, event->localId, event->uid), event);
    } else if (type == QLatin1String("REMOTE_DEVICE_SETTINGS")) {
        // These starting values show up in the analytics line when parsing fails without writing
        // to them. The event is created only after success, so there is nothing to free on
        // failure.
        QString settingType = QStringLiteral("unknown");
        int value = -1;
        if (ParseJson::parseRemoteControlDeviceSettingEventJson(message, settingType, value)) {
            auto* event = new RemoteControlDeviceSettingCBEvent;
            event->type = settingType;
            event->value = value;
            NotifyCallback(event);
        }
        qos("app_signal_remote_settings", QStringLiteral("type:%1, value:%2").arg(settingType).arg(value));
    } else if (type == QLatin1String("VIDEO_PLAY_START") || type == QLatin1String("VIDEO_RECORD_READY")) {
        // Both types count as the teacher's video being open, so one start may lead to two events
        // with open set to true.
        teacherVideo(true, "app_signal_teacher_openVideo");
    } else if (type == QLatin1String("VIDEO_PLAY_STOP")) {
        teacherVideo(false, "app_signal_teacher_closeVideo");
    } else if (type == QLatin1String("USER_ROOM_EVN")) {
        clientAnswer(message);
        qos("app_signal_userRoomEvn");
    } else if (type == QLatin1String("SIGNAL_STREAM_DATA")) {
        signalStreamData(message);
    } else {
        // Unknown signal types are only logged; unlike in DeviceCommonCallbackFunc, the receiver
        // gets no event for them.
        qDebug() << "";
        qDebug().noquote() << QStringLiteral("AppSignalCommonCallbackFunc:") + QString::fromUtf8(message);
    }
}

void OrvaleWrapper::roomLeave(const QByteArray& message)
{
    auto* event = new PartnerLeaveRoomEvent;
    // Stands when the uid is not in the map, for example when no entry message was seen for that
    // member, and also when parsing fails.
    int role = MEMBER_ROLE_STUDENT;
    if (ParseJson::parseFromLeaveRoomJson(message, event->member)) {
        QMap<int, QString>& map = OrvaleWrapperState::get().roleToUser;
        // Looks the role up by uid and forgets the member. With {1: "a", 2: "b"} and "b" leaving,
        // role becomes 2 and only the entry for 1 remains. The break is required, as erase
        // invalidates the iterator that the loop would advance.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value() == event->member.uid) {
                role = it.key();
                map.erase(it);
                break;
            }
        }
        // Overwrites whatever role the parser left in the member with the one from the map or the
        // student default.
        event->member.role = role;
        NotifyCallback(event);
    } else {
        delete event;
    }
    // Two labels only: a role other than student is reported as teacher.
    qos("app_signal_leave_room", role == MEMBER_ROLE_STUDENT ? "student" : "teacher");
}

void OrvaleWrapper::presentation(const QByteArray& message, bool changed)
{
    QString text = QStringLiteral("error");
    PPTData& slide = OrvaleWrapperState::get().slide;
    // slide refers to the shared record, so this empties it before parsing. A message that fails
    // to parse then does not leave the previous document in place.
    slide = PPTData();
    QString slideUrl;
    if (ParseJson::parseFromPPTPresentationJson(message, slide, slideUrl)) {
        slideDebugLine(slide);
        // The slide count decides the kind: 12 slides give a DisplayPPTInfoEvent with the whole
        // record, while 0 means dynamic courseware, shown by its address.
        if (slide.slideCount != 0) {
            text = QStringLiteral("static");
            auto* event = new DisplayPPTInfoEvent;
            event->slide = slide;
            NotifyCallback(event);
        } else {
            text = QStringLiteral("dynamic");
            auto* event = new DisplayDynamicCoursewareInfoEvent;
            // The address is local to this call and is not stored, so this event is its only way
            // to the receiver.
            event->slideUrl = slideUrl;
            event->docId = slide.docId;
            event->pageIndex = slide.pageIndex;
            NotifyCallback(event);
        }
    }
    // The changed flag affects nothing but the analytics name; the text stays "error" if parsing
    // failed.
    qos(changed ? "app_ppt_presentation_changed" : "app_ppt_presentation", text);
}

void OrvaleWrapper::slideChange(const QByteArray& message)
{
    int page = 0;
    if (ParseJson::parseFromPPTSlideChangeJson(message, page)) {
        PPTData& slide = OrvaleWrapperState::get().slide;
        // Only the page is replaced; the rest comes from the last presentation message. With a
        // record of 12 slides at page 3, a change to 4 sends the same document and count with page
        // 4.
        slide.pageIndex = page;
        slideDebugLine(slide);
        auto* event = new DisplayPPTInfoEvent;
        // The event holds a copy, so a further page change before delivery does not alter it.
        event->slide = slide;
        NotifyCallback(event);
    }
    qos("app_ppt_slideChanged", QString::number(page));
}

void OrvaleWrapper::clientAnswer(const QByteArray& message)
{
    QString uid;
    if (!ParseJson::parseFromUserRoomEVNEventJson(message, uid))
        return;
    // Zero-filled so that the buffer reads as an empty text if the call writes nothing; its result
    // is not looked at.
    char buffer[1024] = {};
    Browla_GetOS(buffer, sizeof(buffer));
    const QString os = QString::fromUtf8(buffer);
    // Case does not matter, and a name other than mac, an empty one included, is answered as
    // Windows.
    const bool mac = os.compare(QLatin1String("mac"), Qt::CaseInsensitive) == 0;
    const QString longName = mac ? QStringLiteral("Mac") : QStringLiteral("Windows");
    const QString shortName = mac ? QStringLiteral("Mac") : QStringLiteral("Win");
    char version[1024] = {};
    Browla_GetAppVersion(version, sizeof(version));
    const QString description = shortName + QStringLiteral(" BRENZO Edvora V") + QString::fromUtf8(version);
    // Order matters: the description first, then the long system name. On Windows with version 3.1
    // the first text starts with "Win" and ends with "V3.1", and the second is "Windows".
    SendClients(uid, { description, longName });
}

void OrvaleWrapper::signalStreamData(const QByteArray& message)
{
    QJsonObject extend;
    // Wraps the message's data under one key: data of {"a":1} becomes {"extend":{"a":1}}. The
    // result goes to ParlixSDkWrapper as text, and the receiver gets no event.
    extend.insert(QStringLiteral("extend"), ParseJson::parseDataFromSignalCommonCallbackJson(message));
    ParlixSDkWrapper::setParlixSDKFillDataCallbackString(ParseJson::getStrJson(extend));
}
