#pragma once
#include <string>
#include <vector>

struct cJSON;

// The teacher's side of one signalling room: what the room holds (teacher, slide, chat, board strokes, courseware
// status) and the texts the endpoint sends from it. Plain data; the endpoint serialises access.
class SignallingRoom
{
public:
    struct Student
    {
        std::string roomId;
        std::string userId;
        std::string nickname;
    };

    // The student named by a signalling address: "roomId" (or the last path part), "uid" and "nickname" of its query.
    static Student studentFromAddress(const std::string& url);

    // The user-information text for that student.
    std::string userInfoText(const Student& student) const;
    // History (201) and snapshot (202) of the room as the student enters.
    std::string historyMessage(const Student& student) const;
    std::string snapshotMessage(const Student& student) const;
    // A room message (203) of the teacher.
    std::string teacherMessage(const std::string& msgtype, const std::string& data) const;
    // A member message (203, kinds 2 and 3) of the teacher.
    std::string teacherPresenceMessage(bool entered) const;
    // A courseware status (208) of the teacher: msgtype and data as the interactive courseware reads them.
    std::string coursewareStatusMessage(const std::string& msgtype, const std::string& data) const;

    // A message the student sent: recorded into the room; returns the send-result text for it.
    std::string acceptStudentMessage(const std::string& message);

    void setTeacher(const std::string& userId, const std::string& alias);
    void setSlide(const std::string& docId, int page, int slideCount);
    void addChat(int role, const std::string& text);
    void addStroke(const std::string& content, const std::string& color);
    void clearBoard() { m_strokes.clear(); }

    // The slide record text ("" when no slide is shown).
    std::string slideText() const;
    // The page shown of document docId, -1 while another one or none is shown.
    int slidePageOf(const std::string& docId) const { return docId == m_docId ? m_page : -1; }
    const std::string& coursewareStatus() const { return m_coursewareStatus; }

private:
    struct Chat
    {
        int role = 0;
        std::string text;
        std::string alias;
        std::string userId;
    };
    struct Stroke
    {
        std::string content;
        std::string color;
    };

    std::string chatMessage(const Chat& chat) const;
    std::string boardData() const;
    // The body of a teacher's room message (the caller owns it).
    cJSON* teacherBody(const std::string& msgtype, const std::string& data) const;

    std::string m_teacherId = "t-1001";
    std::string m_teacherAlias = "Anna";
    std::string m_docId;
    int m_page = 0;
    int m_slideCount = 0;
    std::vector<Chat> m_chats;
    std::vector<Stroke> m_strokes;
    std::string m_coursewareStatus;
};
