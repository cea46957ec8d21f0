/*
 * Turns the classroom's JSON texts into records and back through static functions, so callers need
 * no instance. Readers report through a bool, or through the returned text or number where that is
 * itself the result. The _bz functions deal with own-line messages, whose payload may be JSON text
 * held as a string inside the outer JSON and so is parsed twice. No order of calls is required.
 * What does differ is how output parameters are treated: some are cleared first, some are appended
 * to, and some keep their old value on failure.
 */
#pragma once
#include "BoardStroke.h"
#include "CameraListInfo.h"
#include "ChatMsgData.h"
#include "ClassHelpIssue.h"
#include "ClassInfo.h"
#include "ClassTheme.h"
#include "DeviceBase.h"
#include "MemberRole.h"
#include "MicListInfo.h"
#include "PPTData.h"
#include "RoomData.h"
#include "RoomMemberData.h"
#include "ThemeCategory.h"
#include "ThemeCategoryList.h"
#include "ThemeInfo.h"
#include "TobrinQueryResult.h"
#include "UserData.h"
#include "VPoint.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <string>
#include <vector>

// Every reader and writer of the classroom's JSON texts. Readers take UTF-8 JSON and fill records the caller
// owns; writers return compact JSON with the keys of each object in ascending order. No state; any thread.
class ParseJson
{
public:
    // Shared helpers.
    static bool paserFormOrvaleJson(const QByteArray& text, QJsonObject& out);
    static bool paserFormOrvaleJson(const QByteArray& text, QJsonArray& out);
    // jsonStringLiteral cuts exactly one character from each end of the array text, so the output
    // has to stay compact, with nothing before "[" or after "]".
    static QString getStrJson(const QJsonObject& object);
    static QString getStrJson(const QJsonArray& array);

    // SDK signal messages.
    static QString parseTypeFromSignalCommonCallbackJson(const QByteArray& text);
    static QString parseDataFromSignalCommonCallbackJson(const QByteArray& text);
    static bool parseFromAuthInfoFetchedJson(
        const QByteArray& text, UserData& student, UserData& teacher, RoomData& room, QDateTime& serverTime);
    static bool parseFromPPTPresentationJson(const QByteArray& text, PPTData& slide, QString& slideUrl);
    static bool parseFromPPTSlideChangeJson(const QByteArray& text, int& page);
    static bool parseFromEnterRoomJson(const QByteArray& text, RoomMemberData& member);
    static bool parseFromLeaveRoomJson(const QByteArray& text, RoomMemberData& member);
    static bool parseFromPPTDrawLineJson(const QByteArray& text, QList<VPoint>& points, QColor& color);
    static void parseFromStartEventJson(const QByteArray& text, bool& added);
    static bool parseFromChatMsgEventJson(const QByteArray& text, std::vector<ChatMsgData>& messages);
    static bool parseFromUserRoomEVNEventJson(const QByteArray& text, QString& uid);
    static bool parseDataFromEventJson(const QByteArray& text, QString& out);
    static bool parseDataArrayFromEventJson(const QByteArray& text, QString& out);
    static bool parseRemoteControlRequestEventJson(const QByteArray& text, QString& localId, QString& uid);
    static bool parseRemoteControlDeviceSettingEventJson(const QByteArray& text, QString& type, int& value);
    static QString parseRemoteVideoStatusFromJson(const QByteArray& text);

    // SDK device lists.
    static void parseCameraInfoFromJson(const std::string& json, __tagCameraListInfo& cameras);
    // The list is cleared before the text is parsed, so devices from an earlier call never
    // survive.
    static void parseMicInfoFromJson(const std::string& json, __tagMicListInfo& microphones);

    // SDK commands.
    static QString buildOpenVideoJson(const std::string& name, const std::string& id, bool setting);
    // setting decides which key is sent as true: "setting" when it is set, "preview" otherwise.
    // The other key is left out.
    static QString buildOpenAudioJson(const std::string& name, const std::string& id, bool setting);
    static QString buildChatMsgJson(const ClassInfo& info, const QString& text);
    static QString buildPPTDrawLineJson(const ClassInfo& info, const QString& points);
    // clients is taken by value because the builder appends entries of its own; the caller's list
    // stays as it was.
    static QString buildClientsMsgJson(const QString& uid, QList<QString> clients);
    static QString buildRemoteControlAnwserJson(const QString& uid, bool allowed);
    // The current camera is looked up in cameras by name, not by id.
    static QString buildRemoteControlDeviceListJson(const QString& localId, const QString& uid,
        const __tagCameraListInfo& cameras, const __tagMicListInfo& microphones, const __tagDeviceBase& currentCamera,
        const __tagDeviceBase& currentMicrophone);

    // The outside vendor's core start options, in their fixed member order ("url", "classid", "userid",
    // "linecode" 1), compact, with the texts escaped as JSON requires.
    static QString buildVendorStartOptionsJson(const QString& url, const QString& classId, const QString& userId);
    // One text as a JSON string literal, quotes included.
    static QString jsonStringLiteral(const QString& text);

    // Service replies.
    static QString parseClassURLFromJson(const QByteArray& body, ClassInfo& info);
    // Returns 0 when the root is no object, so a caller can't tell that from a real count of 0.
    static int parseStarNumFromJson(const QByteArray& body);
    static bool parseClassTitleInfoFromJson(
        const QByteArray& body, QString& lessonName, QString& level, QString& unitName);
    // A person whose object is missing or empty leaves the matching record untouched, and the
    // result is still true.
    static bool parseRoomUserInfoFromJson(const QByteArray& body, UserData& student, UserData& teacher);
    // The map is keyed by help type and cleared first. A type without issues gets no entry, so
    // look keys up with find.
    static bool parseHelpIssueFromJson(const QByteArray& body, std::map<QString, std::vector<ClassHelpIssue>>& issues);
    // Adds to categories without clearing it; calling twice with the same list doubles the
    // entries.
    static bool parseThemeCategoryFromJson(const QByteArray& body, QList<ThemeCategory>& categories);
    static bool parseForceThemeInfoFromJson(const QByteArray& body, ThemeInfo& theme);
    // Themes are appended while the page numbers are overwritten, so one record can gather several
    // pages.
    static bool parseThemeListFromJson(const QByteArray& body, ThemeCategoryList& page);
    // False means the text did not parse. A reply without a "data" array gives true and adds
    // nothing.
    static bool parseThemesFromJson(const QByteArray& body, QList<ClassTheme>& themes);
    static bool parseTobrinQueryFromJson(const QByteArray& body, TobrinQueryResult& result);
    // Only the keys of issues are sent; the texts are not.
    static QString buildSendHelpJson(const QMap<int, QString>& issues, const QString& classId, bool cancel);

    // Own-line signalling messages.
    static bool parsePPTInfoFromJson_bz(const QString& text, PPTData& slide);
    // points is emptied even on failure, while color is set only on success.
    static bool parsePPTLineInfoFromJson_bz(const QString& text, QList<VPoint>& points, QColor& color);
    static bool parseChatMsgFromJson_bz(const QByteArray& text, ChatMsgData& message);
    // The return value tells whether the message could be read; added tells what it said.
    static bool parseStarActionFromJson_bz(const QByteArray& text, bool& added);
    static bool parseRoomMemberInfoFromJson_bz(const QJsonObject& member, RoomMemberData& data);
    // messages and members are rebuilt on each call. slide changes only when the history holds a
    // readable slide record.
    static bool parseHistoryInfoFromJson_bz(const QByteArray& text, PPTData& slide, std::vector<ChatMsgData>& messages,
        QMap<MemberRole, RoomMemberData>& members);
    // A check only: it tells whether the needed texts are there and hands none of them back.
    static bool parseClassInfoFromJson_bz(const QByteArray& text);
    static bool paserFormParlixSDKJson(const QByteArray& text, QJsonObject& out);
    // Reads the JSON text stored in the message's "data". An empty inner array counts as failure.
    static bool paserFormParlixSDKJson(const QByteArray& text, QJsonArray& out);
    // The snapshot's board data (stroke objects written back to back) as strokes in text order.
    static QList<BoardStroke> parseBoardDataFromJson_bz(const QString& boardData);
    static QString buildChatMsgJson_bz(const ClassInfo& info, const QString& text);
    static QString buildLineJson_bz(const ClassInfo& info, const QString& line);
    static QString buildDWCStatusJson_bz(const ClassInfo& info, const QString& type, const QString& data);

private:
    // One line of the main program's local log.
    static void localLog(const QString& line);
    // x1,y1,x2,y2,... as points; a last unpaired part is ignored.
    static void appendLinePoints(const QString& content, QList<VPoint>& points);
    // data is placed in the message as a string, so structured content must already be JSON text.
    static QString buildOwnLineMessage(
        const ClassInfo& info, const QString& msgid, const QString& msgtype, const QString& data);
};
