#pragma once
#include "SignallingRoom.h"

#include <asio.hpp>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The demo school's signalling endpoint on 127.0.0.1: plays the teacher's side of the own line's rooms for the
// client's signalling framework (frames of ParlixFrameCodec). On each enter it answers with the user information,
// then the room's snapshot (and, when asked for, its history); it records what the students send, answers each send
// with a result, and can push room messages, errors, a room close or a dropped connection. Every room (by its id)
// has a state of its own. An optional lesson script plays a short lesson (teacher enters, first page, next page,
// drawing, chat, star) once in every room that is entered: it starts with the room's first enter, goes on where it
// was after an outage, and a student who enters again gets the room as it is now.
// All public members are safe from any thread; the network runs on the endpoint's own thread.
class SignallingEndpoint
{
public:
    SignallingEndpoint();
    ~SignallingEndpoint();
    SignallingEndpoint(const SignallingEndpoint&) = delete;
    SignallingEndpoint& operator=(const SignallingEndpoint&) = delete;

    // Listens on 127.0.0.1:port (0: any free port). False when the port cannot be had. A stopped endpoint can be
    // started again (on its old port, for an outage).
    bool start(unsigned short port = 0);
    // Closes every connection and stops listening.
    void stop();
    unsigned short port() const { return m_port; }

    // The signalling address of a student in a room of this endpoint.
    std::string roomAddress(const std::string& roomId, const std::string& userId, const std::string& nickname) const;

    // What the next enters get.
    void setUserInfoCode(int code);
    void setUserInfoOverride(const std::string& text); // empty: built from the address
    void setEnterReplies(bool history, bool snapshot);
    void setLessonScript(bool enabled, int intervalMs = 3000);
    // The room whose lesson shows the interactive courseware instead: teacher enters, courseware, two questions.
    void setCoursewareRoom(const std::string& roomId);
    // The state of room roomId (made when missing); changes apply to later enters and messages.
    void editRoom(const std::string& roomId, const std::function<void(SignallingRoom&)>& edit);
    // The highest page of document docId that a room shows, -1 when none shows it.
    int shownPageOf(const std::string& docId) const;

    // Frames to every connected student.
    void sendMessage(const std::string& message); // through the receive callback
    void sendTeacherMessage(const std::string& msgtype, const std::string& data); // 203 from each room's teacher
    void sendEnterRoom(const std::string& message);
    void sendUserInfo(const std::string& data, int code);
    void sendError(int code, const std::string& text);
    void closeRoom();
    void dropConnections();
    void sendFrame(const std::string& payload); // a payload as it is (malformed input for tests)

    // What has happened so far.
    int connectionCount() const;
    std::vector<std::string> enterConfigs() const;
    std::vector<std::string> receivedMessages() const;
    bool waitForEnters(std::size_t count, int timeoutMs) const;
    bool waitForReceived(std::size_t count, int timeoutMs) const;

private:
    class Session;

    void accept();
    void onEnter(const std::shared_ptr<Session>& session, const std::string& config);
    void onSend(const std::shared_ptr<Session>& session, unsigned long long seq, const std::string& message);
    void onClosed(const std::shared_ptr<Session>& session);
    struct Room
    {
        SignallingRoom state;
        std::unique_ptr<asio::steady_timer> lesson; // the script's timer, while it plays
        std::size_t step = 0; // the script's next step
    };

    void broadcast(const std::string& payload);
    // Under m_lock: the room of that id, made when missing.
    Room& roomOf(const std::string& roomId);
    // Starts or resumes the lesson script of a room (on the endpoint's thread).
    void playScript(const std::string& roomId);
    // Under m_lock: the message of the room's next lesson step, empty after the last.
    std::string lessonStep(const std::string& roomId, Room& room);
    // The message of a step of the courseware room's lesson (empty after the last); under m_lock.
    static std::string coursewareStep(SignallingRoom& room, std::size_t step);
    void notifyChange();

    asio::io_context m_io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work;
    asio::ip::tcp::acceptor m_acceptor;
    std::thread m_thread;
    unsigned short m_port = 0;

    mutable std::mutex m_lock; // guards everything below and the room
    mutable std::condition_variable m_changed;
    std::map<std::string, Room> m_rooms;
    std::vector<std::shared_ptr<Session>> m_sessions;
    std::vector<std::string> m_enterConfigs;
    std::vector<std::string> m_received;
    int m_userInfoCode = 0;
    std::string m_userInfoOverride;
    bool m_sendHistory = false;
    bool m_sendSnapshot = true;
    bool m_script = false;
    int m_scriptIntervalMs = 3000;
    std::string m_coursewareRoom;
};
