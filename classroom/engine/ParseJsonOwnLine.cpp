/*
 * Reads and builds the own-line signalling messages. Incoming messages carry their content under
 * "msg", and several hold a further JSON text inside it, which is parsed in a second step. The
 * history snapshot combines slide, chat and member records and reuses the single-message readers
 * for the first two. Outgoing messages all pass through buildOwnLineMessage, which wraps the data
 * in one common envelope; the public builders differ only in message id, type and data.
 */
#include "ClassUtil.h"
#include "JsonRead.h"
#include "ParseJson.h"

#include <QDebug>

// Own-line texts are read and written as UTF-8 throughout, so names and document ids outside Latin-1 survive.

namespace {

void readSlideRecord(const QJsonObject& o, PPTData& slide)
{
    slide.docId = JsonRead::text(o.value(QStringLiteral("docId")));
    slide.pageIndex = JsonRead::integer(o.value(QStringLiteral("page")));
    slide.slideCount = JsonRead::integer(o.value(QStringLiteral("slideCount")));
}

} // namespace

bool ParseJson::parsePPTInfoFromJson_bz(const QString& text, PPTData& slide)
{
    bool isObject = false;
    const QJsonObject o = JsonRead::rootObject(text.toUtf8(), &isObject);
    if (!isObject)
        return false;
    readSlideRecord(o, slide);
    return true;
}

bool ParseJson::parsePPTLineInfoFromJson_bz(const QString& text, QList<VPoint>& points, QColor& color)
{
    points.clear();
    bool isObject = false;
    const QJsonObject o = JsonRead::rootObject(text.toUtf8(), &isObject);
    if (!isObject)
        return false;
    // Received lines are drawn red whatever the message says; its "color" is not read here.
    color = QColor(Qt::red);
    appendLinePoints(JsonRead::text(o.value(QStringLiteral("content"))), points);
    return true;
}

bool ParseJson::parseChatMsgFromJson_bz(const QByteArray& text, ChatMsgData& message)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    if (!isObject)
        return false;
    const QJsonObject msg = JsonRead::object(root.value(QStringLiteral("msg")));
    message.role = JsonRead::textToInt(msg.value(QStringLiteral("role")));
    message.msg = JsonRead::text(msg.value(QStringLiteral("data")));
    return true;
}

bool ParseJson::parseStarActionFromJson_bz(const QByteArray& text, bool& added)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    if (!isObject)
        return false;
    const QJsonObject msg = JsonRead::object(root.value(QStringLiteral("msg")));
    // The comparison is exact and case-sensitive. Any other text gives false in added while the
    // method still returns true, so callers must look at both.
    added = JsonRead::text(msg.value(QStringLiteral("data"))) == QLatin1String("sendStar");
    return true;
}

bool ParseJson::parseRoomMemberInfoFromJson_bz(const QJsonObject& member, RoomMemberData& data)
{
    // An empty object is refused before any field is written, so data keeps its old content.
    if (member.isEmpty())
        return false;
    data.username = JsonRead::text(member.value(QStringLiteral("alias")));
    data.uid = JsonRead::text(member.value(QStringLiteral("userid")));
    data.role = JsonRead::textToInt(member.value(QStringLiteral("role")));
    data.online = JsonRead::textToInt(member.value(QStringLiteral("online"))) != 0;
    return true;
}

bool ParseJson::parseHistoryInfoFromJson_bz(const QByteArray& text, PPTData& slide, std::vector<ChatMsgData>& messages,
    QMap<MemberRole, RoomMemberData>& members)
{
    // Both containers are emptied before parsing and stay empty on failure. slide is not reset
    // here and keeps its earlier values unless a slide record is found.
    messages.clear();
    members.clear();
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    if (!isObject)
        return false;
    const QJsonObject data
        = JsonRead::object(JsonRead::object(root.value(QStringLiteral("msg"))).value(QStringLiteral("data")));

    // "ppt" is a string that itself contains JSON, hence the second parse. If that text is no
    // object the slide is skipped, and chat and members are still read.
    bool pptIsObject = false;
    const QJsonObject ppt
        = JsonRead::rootObject(JsonRead::text(data.value(QStringLiteral("ppt"))).toUtf8(), &pptIsObject);
    if (pptIsObject)
        readSlideRecord(ppt, slide);

    // Each entry is a complete chat message in text form, with its own "msg" object, so the
    // single-message reader can take it. Entries that are no JSON object are skipped and the rest
    // keep their order.
    for (const QJsonValue& v : JsonRead::array(data.value(QStringLiteral("chatmsg")))) {
        ChatMsgData message;
        if (parseChatMsgFromJson_bz(JsonRead::text(v).toUtf8(), message))
            messages.push_back(message);
    }

    for (const QJsonValue& v : JsonRead::array(data.value(QStringLiteral("userlist")))) {
        const QJsonObject o = JsonRead::object(v);
        RoomMemberData member;
        member.username = JsonRead::text(o.value(QStringLiteral("alias")));
        member.uid = JsonRead::text(o.value(QStringLiteral("userid")));
        member.role = JsonRead::textToInt(o.value(QStringLiteral("role")));
        // Only the exact text "1" counts as online here.
        member.online = JsonRead::text(o.value(QStringLiteral("online"))) == QLatin1String("1");
        // The map holds one member per role. When two entries share a role, the later one in
        // "userlist" replaces the earlier.
        members[MemberRole(member.role)] = member;
    }
    return true;
}

bool ParseJson::parseClassInfoFromJson_bz(const QByteArray& text)
{
    bool isObject = false;
    const QJsonObject root = JsonRead::rootObject(text, &isObject);
    if (!isObject)
        return false;
    // The texts are read only to see that they are present; the locals are dropped on return. One
    // empty text among line node, user id, room id and nickname is enough to fail.
    const QJsonObject auth = JsonRead::object(root.value(QStringLiteral("authInfo")));
    const QString lineNode = JsonRead::text(auth.value(QStringLiteral("lineNodeEnum")));
    const QString userId = JsonRead::text(auth.value(QStringLiteral("userId")));
    const QString roomId = JsonRead::text(auth.value(QStringLiteral("roomId")));
    const QString nickname = JsonRead::text(auth.value(QStringLiteral("nickname")));
    const QString role = QString::number(JsonRead::integer(auth.value(QStringLiteral("userRole"))));
    if (!lineNode.isEmpty() && !userId.isEmpty() && !roomId.isEmpty() && !nickname.isEmpty() && !role.isEmpty())
        return true;
    qDebug() << "-------- parse BZ class info error";
    return false;
}

namespace {

// Shared by both overloads: root is the QJsonDocument member that takes the inner document as an
// object or as an array. If the inner text has the other shape, that member returns an empty
// value, so the result is false and out is emptied. When "msg" is missing or empty the function
// returns earlier and out keeps its content.
template <typename Out> bool unwrapParlix(const QByteArray& text, Out& out, Out (QJsonDocument::*root)() const)
{
    bool isObject = false;
    const QJsonObject whole = JsonRead::rootObject(text, &isObject);
    const QJsonObject msg = JsonRead::object(whole.value(QStringLiteral("msg")));
    if (msg.isEmpty())
        return false;
    const QJsonDocument inner = JsonRead::parse(JsonRead::text(msg.value(QStringLiteral("data"))).toUtf8());
    out = (inner.*root)();
    return !out.isEmpty();
}

} // namespace

bool ParseJson::paserFormParlixSDKJson(const QByteArray& text, QJsonObject& out)
{
    return unwrapParlix(text, out, &QJsonDocument::object);
}

bool ParseJson::paserFormParlixSDKJson(const QByteArray& text, QJsonArray& out)
{
    return unwrapParlix(text, out, &QJsonDocument::array);
}

QList<BoardStroke> ParseJson::parseBoardDataFromJson_bz(const QString& boardData)
{
    QString text = boardData;
    // Strokes arrive without separators, so a comma is put after each "}" and the last one is cut
    // off: {..}{..} becomes {..},{..}, and then, without the final comma and with brackets,
    // [{..},{..}]. This relies on flat stroke objects, with no "}" inside their texts, and on the
    // data ending in "}". Empty data becomes [] and gives no strokes.
    text.replace(QLatin1Char('}'), QLatin1String("},"));
    text.chop(1);
    text = QLatin1Char('[') + text + QLatin1Char(']');

    QList<BoardStroke> strokes;
    const QJsonDocument doc = JsonRead::parse(text.toUtf8());
    // If the assembled text does not parse as an array, the result is an empty list, the same as
    // for a board with no strokes.
    if (!doc.isArray())
        return strokes;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = JsonRead::object(v);
        BoardStroke stroke;
        stroke.color = JsonRead::text(o.value(QStringLiteral("color")));
        appendLinePoints(JsonRead::text(o.value(QStringLiteral("content"))), stroke.points);
        strokes.append(stroke);
    }
    return strokes;
}

QString ParseJson::buildOwnLineMessage(
    const ClassInfo& info, const QString& msgid, const QString& msgtype, const QString& data)
{
    // The sender's alias, role, room and user id appear both in this inner object and in the
    // envelope below. A new identity field may be needed in both.
    QJsonObject body;
    body.insert(QStringLiteral("alias"), info.alias);
    body.insert(QStringLiteral("data"), data);
    body.insert(QStringLiteral("msgtype"), msgtype);
    body.insert(QStringLiteral("role"), info.role);
    body.insert(QStringLiteral("roomid"), info.classroom);
    body.insert(QStringLiteral("userid"), info.userId);

    QJsonObject message;
    message.insert(QStringLiteral("alias"), info.alias);
    message.insert(QStringLiteral("msg"), body);
    message.insert(QStringLiteral("msgid"), msgid);
    message.insert(QStringLiteral("role"), info.role);
    message.insert(QStringLiteral("roomid"), info.classroom);
    // The time is taken when the message is built, so build it just before sending.
    message.insert(QStringLiteral("timestamp"), QString::fromStdString(util::GetTimeStamp()));
    message.insert(QStringLiteral("userid"), info.userId);
    message.insert(QStringLiteral("version"), 1);
    return getStrJson(message);
}

QString ParseJson::buildChatMsgJson_bz(const ClassInfo& info, const QString& text)
{
    // Chat and drawn lines share message id "203"; the type, "1" here and "10" for lines, tells
    // them apart.
    return buildOwnLineMessage(info, QStringLiteral("203"), QStringLiteral("1"), text);
}

QString ParseJson::buildLineJson_bz(const ClassInfo& info, const QString& line)
{
    QJsonObject inner;
    inner.insert(QStringLiteral("color"), QStringLiteral("blue"));
    inner.insert(QStringLiteral("content"), line);
    // The line goes in as JSON text within "data", so the quotes inside it are escaped once more
    // in the final message.
    return buildOwnLineMessage(info, QStringLiteral("203"), QStringLiteral("10"), getStrJson(inner));
}

QString ParseJson::buildDWCStatusJson_bz(const ClassInfo& info, const QString& type, const QString& data)
{
    return buildOwnLineMessage(info, QStringLiteral("208"), type, data);
}
