/*
 * Reads the JSON texts of room signals into the program's own structures. The two callback
 * parsers, and the remote-video one, take the root object directly. Most others let
 * paserFormOrvaleJson extract the payload as an object or array, return false when that fails, and
 * then copy fields by key. Callers should look at the result before using the output arguments,
 * because on failure these mostly keep their earlier values.
 */
#include "JsonRead.h"
#include "ParseJson.h"

#include <limits>

namespace {

// The decoded bytes are cut at the first NUL before they are read as UTF-8, so padding or
// leftovers after a terminator never reach the text. For example "QWIAeA==" decodes to A, b, NUL,
// x and gives "Ab".
QString decodeBase64Text(const QJsonValue& v)
{
    QByteArray bytes = QByteArray::fromBase64(JsonRead::text(v).toUtf8());
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

// A root that is not an object gives a null string, so the caller gets no separate error flag.
QString ParseJson::parseTypeFromSignalCommonCallbackJson(const QByteArray& text)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    return isObject ? JsonRead::text(root.value(QStringLiteral("type"))) : QString();
}

QString ParseJson::parseDataFromSignalCommonCallbackJson(const QByteArray& text)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    return isObject ? JsonRead::text(root.value(QStringLiteral("data"))) : QString();
}

// Both checks come before the first assignment, so a false result leaves all four outputs as the
// caller passed them.
bool ParseJson::parseFromAuthInfoFetchedJson(
    const QByteArray& text, UserData& student, UserData& teacher, RoomData& room, QDateTime& serverTime)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    const QJsonObject auth = JsonRead::object(data.value(QStringLiteral("authInfo")));
    if (auth.isEmpty())
        return false;

    // The nickname arrives in base64, unlike the ids and avatars, and is decoded a second time
    // below for room.nickname.
    student.name = decodeBase64Text(auth.value(QStringLiteral("nickname")));
    student.id = JsonRead::text(auth.value(QStringLiteral("userId")));
    student.avatar = JsonRead::text(auth.value(QStringLiteral("avatar")));
    student.role = MEMBER_ROLE_STUDENT;

    // No teacher name is read from this payload; clearing it keeps a name from an earlier call
    // from standing beside the new id.
    teacher.name.clear();
    teacher.id = JsonRead::text(auth.value(QStringLiteral("teacherUniqueUserId")));
    teacher.avatar = JsonRead::text(auth.value(QStringLiteral("teacherImg")));
    teacher.role = MEMBER_ROLE_TEACHER;

    room.courseTitle = decodeBase64Text(auth.value(QStringLiteral("courseTitle")));
    room.nickname = decodeBase64Text(auth.value(QStringLiteral("nickname")));
    room.roomVideo = JsonRead::flag(auth.value(QStringLiteral("roomVideo")));
    room.chatAvaliable = JsonRead::flag(auth.value(QStringLiteral("chatAvaliable")));

    const quint64 ms = JsonRead::unsigned64(auth.value(QStringLiteral("currentTimestamp")));
    // A value above the signed 64-bit maximum would turn negative in the cast, so it is replaced
    // by 0, the start of 1970. A value of 1000 gives one second after that.
    serverTime = QDateTime::fromMSecsSinceEpoch(ms > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(ms));
    return true;
}

// On failure slideUrl is empty but slide keeps its old contents, because only the URL is cleared
// before parsing.
bool ParseJson::parseFromPPTPresentationJson(const QByteArray& text, PPTData& slide, QString& slideUrl)
{
    slideUrl.clear();
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    slide.docId = JsonRead::text(data.value(QStringLiteral("uuid")));
    slide.pageIndex = JsonRead::textToInt(data.value(QStringLiteral("currentPage")));
    slide.slideCount = JsonRead::textToInt(data.value(QStringLiteral("slideCount")));
    slideUrl = JsonRead::text(data.value(QStringLiteral("slideUrl")));
    return true;
}

// A failed parse also leaves page at 0, so only the return value tells it from a real page 0.
bool ParseJson::parseFromPPTSlideChangeJson(const QByteArray& text, int& page)
{
    page = 0;
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    page = JsonRead::textToInt(data.value(QStringLiteral("pageindex")));
    return true;
}

bool ParseJson::parseFromEnterRoomJson(const QByteArray& text, RoomMemberData& member)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    member.username = JsonRead::text(data.value(QStringLiteral("username")));
    member.uid = JsonRead::text(data.value(QStringLiteral("uid")));
    member.role = JsonRead::textToInt(data.value(QStringLiteral("role")));
    member.online = true;
    return true;
}

// Fills only uid and online; username and role keep what the caller had, so a leaving member is to
// be matched by uid.
bool ParseJson::parseFromLeaveRoomJson(const QByteArray& text, RoomMemberData& member)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    member.uid = JsonRead::text(data.value(QStringLiteral("uid")));
    member.online = false;
    return true;
}

// Points are appended to what the list already holds. The colour is set before the path is
// checked, so an empty path returns false with color already changed.
bool ParseJson::parseFromPPTDrawLineJson(const QByteArray& text, QList<VPoint>& points, QColor& color)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    const uint rgb = JsonRead::text(data.value(QStringLiteral("LINECOLOR"))).toUInt(nullptr, 16);
    // The text is one hexadecimal number with red in the high byte: "FF8000" gives 255, 128, 0.
    // Text that is not hexadecimal converts to 0, which is black.
    color = QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
    const QJsonArray path = JsonRead::array(data.value(QStringLiteral("PATH")));
    if (path.isEmpty())
        return false;
    // PATH is a flat list of alternating x and y. The i + 1 bound drops an unpaired last number:
    // 10, 20, 30, 40, 50 gives (10,20) and (30,40).
    for (int i = 0; i + 1 < path.size(); i += 2) {
        VPoint p;
        p.x = JsonRead::textToInt(path.at(i));
        p.y = JsonRead::textToInt(path.at(i + 1));
        points.append(p);
    }
    return true;
}

// Searches the raw bytes up to the first NUL without parsing them, so the word counts wherever it
// stands in the text.
void ParseJson::parseFromStartEventJson(const QByteArray& text, bool& added)
{
    const int nul = text.indexOf('\0');
    added = (nul >= 0 ? text.left(nul) : text).contains("sendStar");
}

// Messages are appended and the result looks at the whole vector, so pass an empty one if true is
// to mean that this text held messages.
bool ParseJson::parseFromChatMsgEventJson(const QByteArray& text, std::vector<ChatMsgData>& messages)
{
    QJsonArray data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    for (const QJsonValue& v : data) {
        const QJsonObject element = JsonRead::object(v);
        ChatMsgData message;
        message.role = JsonRead::textToInt(element.value(QStringLiteral("role")));
        message.msg = JsonRead::text(element.value(QStringLiteral("msg")));
        messages.push_back(message);
    }
    return !messages.empty();
}

bool ParseJson::parseFromUserRoomEVNEventJson(const QByteArray& text, QString& uid)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    uid = JsonRead::text(data.value(QStringLiteral("uid")));
    return true;
}

// Passes the whole payload object on as text through getStrJson; parseDataArrayFromEventJson does
// the same for payloads that are arrays.
bool ParseJson::parseDataFromEventJson(const QByteArray& text, QString& out)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    out = getStrJson(data);
    return true;
}

bool ParseJson::parseDataArrayFromEventJson(const QByteArray& text, QString& out)
{
    QJsonArray data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    out = getStrJson(data);
    return true;
}

bool ParseJson::parseRemoteControlRequestEventJson(const QByteArray& text, QString& localId, QString& uid)
{
    QJsonObject data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    localId = JsonRead::text(data.value(QStringLiteral("localid")));
    uid = JsonRead::text(data.value(QStringLiteral("uid")));
    return true;
}

bool ParseJson::parseRemoteControlDeviceSettingEventJson(const QByteArray& text, QString& type, int& value)
{
    QJsonArray data;
    if (!paserFormOrvaleJson(text, data))
        return false;
    // Only the first element counts. at(0) on an empty array gives an undefined value, so no size
    // check is needed before it.
    const QJsonObject first = JsonRead::object(data.at(0));
    if (first.isEmpty())
        return false;
    // The setting's name is itself the key. QJsonObject keeps its keys sorted, so with several the
    // alphabetically first is taken: "mic" before "volume".
    type = first.keys().first();
    const QJsonValue v = first.value(type);
    // A value that is not a number leaves the caller's value as it was, and the call still returns
    // true.
    if (v.isDouble())
        value = JsonRead::integer(v);
    return true;
}

QString ParseJson::parseRemoteVideoStatusFromJson(const QByteArray& text)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    const QJsonArray data = JsonRead::array(root.value(QStringLiteral("data")));
    // A text without usable data counts as a closed remote video, so the caller gets a state even
    // for a malformed text.
    if (!isObject || data.isEmpty())
        return QStringLiteral("remoteClose");
    return JsonRead::text(JsonRead::object(data.at(0)).value(QStringLiteral("state")));
}
