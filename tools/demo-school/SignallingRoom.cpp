/*
 * Keeps one room's state and turns it into the JSON texts that go to a student, and reads the
 * student's own messages back into that state. Setters and acceptStudentMessage change the slide,
 * chats, strokes and courseware status; the message builders read them afresh on each call, so a
 * student who enters later gets what was recorded before. Room messages share one envelope, and
 * chats, slide and board travel inside it as JSON text in strings, not as nested objects. There is
 * no locking here, so calls on one room must not overlap.
 */
#include "SignallingRoom.h"

#include <parlix/ParlixAddress.h>

#include <cjson/cJSON.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

JsonPtr object()
{
    return JsonPtr(cJSON_CreateObject(), &cJSON_Delete);
}

// The printed text is allocated by cJSON, so it is copied and then released with cJSON_free. A
// failed print gives an empty string.
std::string print(const cJSON* json)
{
    char* text = cJSON_PrintUnformatted(json);
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

// A missing key, a value that is not a string and a null object all give an empty string, so
// callers can chain lookups without checks. A number is not converted: {"msgid":203} reads as
// empty.
std::string textOf(const cJSON* o, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(o, key);
    return cJSON_IsString(item) && item->valuestring ? std::string(item->valuestring) : std::string();
}

void addText(cJSON* o, const char* key, const std::string& value)
{
    cJSON_AddStringToObject(o, key, value.c_str());
}

// {"msgid": id, "msg": body}
std::string envelope(const char* msgid, cJSON* body)
{
    // Takes ownership of body: once attached, it is freed together with the whole, so callers must
    // not delete it.
    JsonPtr whole = object();
    addText(whole.get(), "msgid", msgid);
    cJSON_AddItemToObject(whole.get(), "msg", body);
    return print(whole.get());
}

// Milliseconds since the epoch as a double, the type cJSON keeps numbers in; present-day values
// are far below 2^53 and stay exact.
double nowMs()
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

} // namespace

SignallingRoom::Student SignallingRoom::studentFromAddress(const std::string& url)
{
    ParlixAddress address;
    Student student;
    // An address that does not parse gives a student with all fields empty.
    if (!address.parse(url))
        return student;
    student.roomId = address.queryValue("roomId");
    if (student.roomId.empty()) {
        // Without a roomId in the query, the text after the last slash names the room: a path
        // ending in "/rooms/r7" gives "r7", one ending in a slash gives an empty id.
        const std::size_t slash = address.path().rfind('/');
        student.roomId = slash == std::string::npos ? address.path() : address.path().substr(slash + 1);
    }
    student.userId = address.queryValue("uid");
    student.nickname = address.queryValue("nickname");
    return student;
}

std::string SignallingRoom::userInfoText(const Student& student) const
{
    JsonPtr root = object();
    cJSON* auth = cJSON_AddObjectToObject(root.get(), "authInfo");
    addText(auth, "lineNodeEnum", "parlix-demo");
    addText(auth, "userId", student.userId);
    addText(auth, "roomId", student.roomId);
    cJSON_AddNumberToObject(auth, "userRole", 2);
    addText(auth, "nickname", student.nickname);
    return print(root.get());
}

// The entering student is not stored in the room; the member list is made for this call from the
// teacher and that student, so other students do not appear in it.
std::string SignallingRoom::historyMessage(const Student& student) const
{
    cJSON* body = cJSON_CreateObject();
    cJSON* data = cJSON_AddObjectToObject(body, "data");
    addText(data, "ppt", slideText());
    cJSON* chats = cJSON_AddArrayToObject(data, "chatmsg");
    // Each chat is a complete 203 message printed to text and added as a string, so the reader has
    // to parse every entry again.
    for (const Chat& chat : m_chats)
        cJSON_AddItemToArray(chats, cJSON_CreateString(chatMessage(chat).c_str()));
    cJSON* users = cJSON_AddArrayToObject(data, "userlist");
    const struct
    {
        std::string alias, userId, role;
    } members[] = { { m_teacherAlias, m_teacherId, "1" }, { student.nickname, student.userId, "2" } };
    for (const auto& m : members) {
        cJSON* user = cJSON_CreateObject();
        addText(user, "alias", m.alias);
        addText(user, "userid", m.userId);
        addText(user, "role", m.role);
        addText(user, "online", "1");
        addText(user, "camera_status", "1");
        addText(user, "publish_status", "1");
        addText(user, "starnum", "0");
        cJSON_AddItemToArray(users, user);
    }
    addText(data, "boarddata", boardData());
    return envelope("201", body);
}

std::string SignallingRoom::snapshotMessage(const Student& student) const
{
    cJSON* body = cJSON_CreateObject();
    cJSON* data = cJSON_AddObjectToObject(body, "data");
    const std::string slide = slideText();
    // With no slide the snapshot carries "0", whereas the history carries an empty string.
    addText(data, "ppt", slide.empty() ? "0" : slide);
    addText(data, "boarddata", boardData());
    cJSON* chats = cJSON_AddArrayToObject(data, "chatmsg");
    for (const Chat& chat : m_chats)
        cJSON_AddItemToArray(chats, cJSON_CreateString(chatMessage(chat).c_str()));
    cJSON* users = cJSON_AddArrayToObject(data, "userlist");
    const struct
    {
        std::string alias, userId, role;
    } members[] = { { m_teacherAlias, m_teacherId, "1" }, { student.nickname, student.userId, "2" } };
    for (const auto& m : members) {
        cJSON* user = cJSON_CreateObject();
        addText(user, "alias", m.alias);
        addText(user, "userid", m.userId);
        addText(user, "role", m.role);
        addText(user, "online", "1");
        cJSON_AddItemToArray(users, user);
    }
    return envelope("202", body);
}

std::string SignallingRoom::teacherMessage(const std::string& msgtype, const std::string& data) const
{
    return envelope("203", teacherBody(msgtype, data));
}

std::string SignallingRoom::coursewareStatusMessage(const std::string& msgtype, const std::string& data) const
{
    return envelope("208", teacherBody(msgtype, data));
}

// The result is unattached; both callers hand it straight to envelope, which takes it over.
cJSON* SignallingRoom::teacherBody(const std::string& msgtype, const std::string& data) const
{
    cJSON* body = cJSON_CreateObject();
    addText(body, "alias", m_teacherAlias);
    addText(body, "data", data);
    addText(body, "msgtype", msgtype);
    addText(body, "role", "1");
    addText(body, "userid", m_teacherId);
    return body;
}

std::string SignallingRoom::teacherPresenceMessage(bool entered) const
{
    cJSON* body = cJSON_CreateObject();
    addText(body, "alias", m_teacherAlias);
    addText(body, "data", "");
    // Entering gives msgtype "2" with online "1", leaving gives "3" with "0"; the two must change
    // together.
    addText(body, "msgtype", entered ? "2" : "3");
    addText(body, "online", entered ? "1" : "0");
    addText(body, "role", "1");
    addText(body, "userid", m_teacherId);
    return envelope("203", body);
}

// Text that does not parse leaves root null, and the lookups below then yield empty strings, so
// nothing is recorded and the result is -1.
std::string SignallingRoom::acceptStudentMessage(const std::string& message)
{
    const JsonPtr root(cJSON_ParseWithLength(message.data(), message.size()), &cJSON_Delete);
    const std::string msgid = cJSON_IsObject(root.get()) ? textOf(root.get(), "msgid") : std::string();
    const cJSON* body = cJSON_GetObjectItemCaseSensitive(root.get(), "msg");
    const std::string msgtype = textOf(body, "msgtype");
    const std::string data = textOf(body, "data");

    JsonPtr result = object();
    cJSON_AddNumberToObject(result.get(), "timestamp", nowMs());
    if (msgid == "208") {
        // Courseware status: the room keeps the latest and hands it back as the courseware's history.
        m_coursewareStatus = data;
        // The reply's msgid is "202", not the "208" that came in, and its result array holds the
        // code 0 followed by the status just stored.
        addText(result.get(), "msgid", "202");
        cJSON* items = cJSON_AddArrayToObject(result.get(), "result");
        cJSON_AddItemToArray(items, cJSON_CreateNumber(0));
        cJSON_AddItemToArray(items, cJSON_CreateString(m_coursewareStatus.c_str()));
        return print(result.get());
    }
    if (msgid == "203" && msgtype == "1") {
        Chat chat;
        chat.role = std::atoi(textOf(body, "role").c_str());
        chat.text = data;
        chat.alias = textOf(body, "alias");
        chat.userId = textOf(body, "userid");
        m_chats.push_back(chat);
    } else if (msgid == "203" && msgtype == "10") {
        // A stroke's data is itself JSON text and needs a second parse; if it is not an object, no
        // stroke is added.
        const JsonPtr line(cJSON_Parse(data.c_str()), &cJSON_Delete);
        if (cJSON_IsObject(line.get()))
            addStroke(textOf(line.get(), "content"), textOf(line.get(), "color"));
    }
    addText(result.get(), "msgid", msgid);
    cJSON* items = cJSON_AddArrayToObject(result.get(), "result");
    // The code depends on msgid alone: a message of a kind not recorded here still gets 0 with its
    // msgid echoed.
    cJSON_AddItemToArray(items, cJSON_CreateNumber(msgid.empty() ? -1 : 0));
    return print(result.get());
}

void SignallingRoom::setTeacher(const std::string& userId, const std::string& alias)
{
    m_teacherId = userId;
    m_teacherAlias = alias;
}

void SignallingRoom::setSlide(const std::string& docId, int page, int slideCount)
{
    m_docId = docId;
    m_page = page;
    m_slideCount = slideCount;
}

void SignallingRoom::addChat(int role, const std::string& text)
{
    Chat chat;
    chat.role = role;
    chat.text = text;
    // The teacher's name and id are copied now, so a later setTeacher leaves earlier chats
    // unchanged. Other roles get neither.
    chat.alias = role == 1 ? m_teacherAlias : std::string();
    chat.userId = role == 1 ? m_teacherId : std::string();
    m_chats.push_back(chat);
}

void SignallingRoom::addStroke(const std::string& content, const std::string& color)
{
    m_strokes.push_back({ content, color });
}

std::string SignallingRoom::slideText() const
{
    // An empty document id means no slide, whatever the page. After setSlide("d1", 2, 10) the text
    // is {"docId":"d1","page":2,"slideCount":10}.
    if (m_docId.empty())
        return std::string();
    JsonPtr slide = object();
    addText(slide.get(), "docId", m_docId);
    cJSON_AddNumberToObject(slide.get(), "page", m_page);
    cJSON_AddNumberToObject(slide.get(), "slideCount", m_slideCount);
    return print(slide.get());
}

// Uses the same 203 and msgtype "1" that acceptStudentMessage records as chat, with the numeric
// role written as text.
std::string SignallingRoom::chatMessage(const Chat& chat) const
{
    cJSON* body = cJSON_CreateObject();
    addText(body, "alias", chat.alias);
    addText(body, "data", chat.text);
    addText(body, "msgtype", "1");
    addText(body, "role", std::to_string(chat.role));
    addText(body, "userid", chat.userId);
    return envelope("203", body);
}

std::string SignallingRoom::boardData() const
{
    // Stroke objects back to back, no separator; flat objects of two strings.
    std::string out;
    // Two strokes give {"content":"a","color":"red"}{"content":"b","color":"blue"}, which as a
    // whole is not one JSON document. An empty board gives an empty string.
    for (const Stroke& stroke : m_strokes) {
        JsonPtr o = object();
        addText(o.get(), "content", stroke.content);
        addText(o.get(), "color", stroke.color);
        out += print(o.get());
    }
    return out;
}
