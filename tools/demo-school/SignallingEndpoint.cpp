#include "SignallingEndpoint.h"

#include "CoursewareService.h"

#include <parlix/ParlixAddress.h>
#include <parlix/ParlixFrameCodec.h>
#include <parlix/ParlixNumber.h>

#include <cjson/cJSON.h>

#include <array>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <limits>

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// A null object, a missing key and a value that is not text all give empty text, so callers can
// pass on a failed parse.
std::string textOf(const cJSON* o, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(o, key);
    return cJSON_IsString(item) && item->valuestring ? std::string(item->valuestring) : std::string();
}

// Builds {"kind": ...}, lets fill add its own fields and encodes the text for the wire. The caller
// gets finished bytes, ready for Session::write. If printing fails, the payload is empty.
std::string frame(const char* kind, const std::function<void(cJSON*)>& fill)
{
    JsonPtr o(cJSON_CreateObject(), &cJSON_Delete);
    cJSON_AddStringToObject(o.get(), "kind", kind);
    fill(o.get());
    char* text = cJSON_PrintUnformatted(o.get());
    std::string payload = text ? text : "";
    cJSON_free(text);
    return ParlixFrameCodec::encode(payload);
}

std::string messageFrame(const char* kind, const std::string& message)
{
    return frame(kind, [&](cJSON* o) { cJSON_AddStringToObject(o, "message", message.c_str()); });
}

} // namespace

// One connected student: reads frames, writes queued frames in order.
class SignallingEndpoint::Session : public std::enable_shared_from_this<SignallingEndpoint::Session>
{
public:
    // Keeps a reference to the endpoint, which must outlive the session. The session itself must
    // be held by a shared_ptr before begin, as the asynchronous calls use shared_from_this.
    Session(SignallingEndpoint& owner, asio::ip::tcp::socket socket)
        : m_owner(owner)
        , m_socket(std::move(socket))
    { }

    void begin() { read(); }

    // Runs on the m_io thread, without a lock. Frames written after the close are dropped.
    void write(std::string bytes)
    {
        if (m_closed)
            return;
        m_queue.push_back(std::move(bytes));
        // The frame being sent stays at the front, so a size of 1 means that nothing was under
        // way. A second frame makes the size 2 and waits until the first one's handler sends it.
        // Two overlapping async_write calls could mix their bytes on the socket.
        if (m_queue.size() == 1)
            writeNext();
    }

    void close()
    {
        if (m_closed)
            return;
        // Set before the socket closes: pending reads and writes then end with an error and call
        // close again, which has to do nothing the second time.
        m_closed = true;
        asio::error_code ignored;
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        // This takes the endpoint's m_lock, which is not recursive, so close must not be called
        // with the lock held.
        m_owner.onClosed(shared_from_this());
    }

    bool closed() const { return m_closed; }
    // Filled in by onEnter; until then the session counts as connected but has no room of its own.
    SignallingRoom::Student student;

private:
    void read()
    {
        // The copy held by the handler keeps the session alive until the handler has run, even
        // when the endpoint has dropped it from its list by then.
        auto self = shared_from_this();
        m_socket.async_read_some(asio::buffer(m_buffer), [this, self](const asio::error_code& ec, std::size_t n) {
            if (ec || m_closed) {
                close();
                return;
            }
            // A read may bring part of a frame or several frames. The codec keeps the bytes, and
            // the loop takes out complete frames until it reports Incomplete.
            m_codec.feed(m_buffer.data(), n);
            std::string payload;
            for (;;) {
                const auto status = m_codec.next(payload);
                if (status == ParlixFrameCodec::Status::Incomplete)
                    break;
                if (status == ParlixFrameCodec::Status::Invalid) {
                    // After a broken frame the start of the next one is not known, so the
                    // connection ends.
                    close();
                    return;
                }
                handle(payload);
                if (m_closed)
                    return;
            }
            // The next read starts only now, so there is one at a time and m_buffer is not
            // overwritten while its bytes are in use.
            read();
        });
    }

    void handle(const std::string& payload)
    {
        const JsonPtr o(cJSON_ParseWithLength(payload.data(), payload.size()), &cJSON_Delete);
        // A payload that is not a JSON object is ignored, as is an unknown kind below; the
        // connection stays open.
        if (!cJSON_IsObject(o.get()))
            return;
        const std::string kind = textOf(o.get(), "kind");
        if (kind == "enter") {
            m_owner.onEnter(shared_from_this(), textOf(o.get(), "config"));
        } else if (kind == "send") {
            // A sequence number that is no valid one is answered as 0, which no client sends.
            const cJSON* seq = cJSON_GetObjectItemCaseSensitive(o.get(), "seq");
            long long number = 0;
            if (!cJSON_IsNumber(seq)
                || !ParlixNumber::integer(seq->valuedouble, 0, std::numeric_limits<long long>::max(), number))
                number = 0;
            m_owner.onSend(shared_from_this(), static_cast<unsigned long long>(number), textOf(o.get(), "message"));
        }
    }

    void writeNext()
    {
        // Keeps the session, and with it the queue that holds the bytes, alive during the write.
        auto self = shared_from_this();
        asio::async_write(
            m_socket, asio::buffer(m_queue.front()), [this, self](const asio::error_code& ec, std::size_t) {
                if (ec) {
                    close();
                    return;
                }
                // Only now may the frame go, because the buffer pointed into it. Adding to the
                // back of a deque meanwhile leaves the front element where it is.
                m_queue.pop_front();
                if (!m_queue.empty() && !m_closed)
                    writeNext();
            });
    }

    SignallingEndpoint& m_owner;
    asio::ip::tcp::socket m_socket;
    ParlixFrameCodec m_codec;
    std::array<char, 16384> m_buffer {};
    std::deque<std::string> m_queue;
    bool m_closed = false;
};

SignallingEndpoint::SignallingEndpoint()
    : m_acceptor(m_io)
{ }

// A std::thread that is still joinable when destroyed ends the program, so the thread is joined
// first.
SignallingEndpoint::~SignallingEndpoint()
{
    stop();
}

// Returns true without looking at the port when the endpoint already runs. Port 0 lets the system
// choose a free one, which is then read back into m_port.
bool SignallingEndpoint::start(unsigned short port)
{
    if (m_thread.joinable())
        return true;
    asio::error_code ec;
    const asio::ip::tcp::endpoint where(asio::ip::make_address("127.0.0.1"), port);
    // Each later step runs only while ec is clear, so the first failure reaches the check below,
    // where the acceptor is closed and a later start can open it again.
    m_acceptor.open(where.protocol(), ec);
    // Programs started from this process (an SDK child in tests) must not keep the port open after a stop.
    if (!ec)
        ::fcntl(m_acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
    // Has to come before bind. It lets a restart take the same port while old connections still
    // linger in the system.
    if (!ec)
        m_acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        m_acceptor.bind(where, ec);
    if (!ec)
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        return false;
    }
    m_port = m_acceptor.local_endpoint().port();
    // After an earlier stop the context is in its stopped state, in which run would return at
    // once.
    m_io.restart();
    // Keeps run from returning when no operation is pending; stop gives it up.
    m_work.emplace(asio::make_work_guard(m_io));
    accept();
    m_thread = std::thread([this] { m_io.run(); });
    return true;
}

// Blocks until the m_io thread has ended, so it must not be called on that thread. A second call
// does nothing. Rooms and recorded traffic are kept for a later start.
void SignallingEndpoint::stop()
{
    if (!m_thread.joinable())
        return;
    // The closing is posted so that the acceptor, the sockets and the timers are touched only by
    // the thread that uses them.
    asio::post(m_io, [this] {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        std::vector<std::shared_ptr<Session>> sessions;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A copy, because each close removes its session from m_sessions and takes the lock to
            // do so.
            sessions = m_sessions;
        }
        for (const auto& session : sessions)
            session->close();
        {
            // The lessons pause; the next enter of a room resumes its lesson.
            std::lock_guard<std::mutex> lock(m_lock);
            for (auto& entry : m_rooms)
                entry.second.lesson.reset();
        }
        // Without the guard, run returns once the cancelled operations have delivered their
        // handlers, and then the join below ends.
        m_work.reset();
    });
    m_thread.join();
    m_io.stop();
}

// Call it after start, which sets the port. The ids are percent-encoded so that a "/" or "&" in
// them does not split the address; onEnter takes the student from the "url" of the enter config.
std::string SignallingEndpoint::roomAddress(
    const std::string& roomId, const std::string& userId, const std::string& nickname) const
{
    return "parlix://127.0.0.1:" + std::to_string(m_port) + "/room/" + ParlixAddress::percentEncode(roomId)
        + "?roomId=" + ParlixAddress::percentEncode(roomId) + "&uid=" + ParlixAddress::percentEncode(userId)
        + "&nickname=" + ParlixAddress::percentEncode(nickname);
}

// Used for the next enter; replies already sent are not repeated.
void SignallingEndpoint::setUserInfoCode(int code)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_userInfoCode = code;
}

// Replaces the room's own user info in enter replies. Empty text brings the room's own back.
void SignallingEndpoint::setUserInfoOverride(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_userInfoOverride = text;
}

void SignallingEndpoint::setEnterReplies(bool history, bool snapshot)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sendHistory = history;
    m_sendSnapshot = snapshot;
}

// The switch is read when a student enters, so turning it off does not end a lesson under way. The
// interval is read before each step and also changes a running lesson from its next wait on.
// Values below 1 count as 1 ms.
void SignallingEndpoint::setLessonScript(bool enabled, int intervalMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_script = enabled;
    m_scriptIntervalMs = intervalMs > 0 ? intervalMs : 1;
}

// Picks the room that plays the courseware steps instead of the ordinary ones; empty text picks
// none.
void SignallingEndpoint::setCoursewareRoom(const std::string& roomId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_coursewareRoom = roomId;
}

// The function runs with m_lock held, so it must not call methods of this endpoint that take the
// lock, or it waits for itself. An unknown room is created first.
void SignallingEndpoint::editRoom(const std::string& roomId, const std::function<void(SignallingRoom&)>& edit)
{
    std::lock_guard<std::mutex> lock(m_lock);
    edit(roomOf(roomId).state);
}

int SignallingEndpoint::shownPageOf(const std::string& docId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Stays -1 while there are no rooms. When rooms show different pages, the highest one is
    // returned.
    int page = -1;
    for (const auto& entry : m_rooms)
        page = std::max(page, entry.second.state.slidePageOf(docId));
    return page;
}

// Call it with m_lock held. An id seen for the first time gets a new room.
SignallingEndpoint::Room& SignallingEndpoint::roomOf(const std::string& roomId)
{
    return m_rooms[roomId];
}

// Goes to every connected session, whatever its room.
void SignallingEndpoint::sendMessage(const std::string& message)
{
    broadcast(messageFrame("recv", message));
}

void SignallingEndpoint::sendTeacherMessage(const std::string& msgtype, const std::string& data)
{
    asio::post(m_io, [this, msgtype, data] {
        std::vector<std::pair<std::shared_ptr<Session>, std::string>> frames;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The message is made anew for each session from the state of its own room, so two
            // students in one room cause two calls of teacherMessage. The frames are written after
            // the lock is released.
            for (const auto& session : m_sessions)
                frames.emplace_back(
                    session, messageFrame("recv", roomOf(session->student.roomId).state.teacherMessage(msgtype, data)));
        }
        for (auto& f : frames)
            f.first->write(std::move(f.second));
    });
}

void SignallingEndpoint::sendEnterRoom(const std::string& message)
{
    broadcast(messageFrame("enterRoom", message));
}

void SignallingEndpoint::sendUserInfo(const std::string& data, int code)
{
    broadcast(frame("userInfo", [&](cJSON* o) {
        cJSON_AddStringToObject(o, "data", data.c_str());
        cJSON_AddNumberToObject(o, "code", code);
    }));
}

void SignallingEndpoint::sendError(int code, const std::string& text)
{
    broadcast(frame("error", [&](cJSON* o) {
        cJSON_AddNumberToObject(o, "code", code);
        cJSON_AddStringToObject(o, "text", text.c_str());
    }));
}

// Sends the payload just as given, with no check that it is JSON or has a kind, which allows
// frames that the other methods do not build.
void SignallingEndpoint::sendFrame(const std::string& payload)
{
    broadcast(ParlixFrameCodec::encode(payload));
}

// Only tells the clients to close; the sockets stay open here. dropConnections does the reverse
// and closes them without a frame.
void SignallingEndpoint::closeRoom()
{
    broadcast(frame("close", [](cJSON*) {}));
}

void SignallingEndpoint::dropConnections()
{
    asio::post(m_io, [this] {
        std::vector<std::shared_ptr<Session>> sessions;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            sessions = m_sessions;
        }
        for (const auto& session : sessions)
            session->close();
    });
}

int SignallingEndpoint::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counts connections from the moment they are accepted, also those that have not entered a
    // room.
    return static_cast<int>(m_sessions.size());
}

std::vector<std::string> SignallingEndpoint::enterConfigs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy, so the caller can read it while the m_io thread records further ones.
    return m_enterConfigs;
}

std::vector<std::string> SignallingEndpoint::receivedMessages() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

// The count is the total recorded so far, not the number since this call: when 1 enter is
// recorded, waiting for the next takes 2. Returns at once if the total is reached already, and
// false when the time runs out.
bool SignallingEndpoint::waitForEnters(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return m_enterConfigs.size() >= count; });
}

bool SignallingEndpoint::waitForReceived(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
}

void SignallingEndpoint::accept()
{
    m_acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        // Closing the acceptor in stop also ends here, and no further accept is started.
        if (ec)
            return;
        ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
        auto session = std::make_shared<Session>(*this, std::move(socket));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Listed before its first read, so that onClosed finds it even if that read fails at
            // once.
            m_sessions.push_back(session);
        }
        notifyChange();
        session->begin();
        // Each async_accept takes one connection, so the next has to be asked for here.
        accept();
    });
}

// Answers with the user info first, then the history and the snapshot if they are switched on and
// not empty. The texts are all made under one lock, so they show the same state of the room, and
// are written after it.
void SignallingEndpoint::onEnter(const std::shared_ptr<Session>& session, const std::string& config)
{
    std::string userInfo;
    std::string history;
    std::string snapshot;
    int code = 0;
    bool script = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded before it is parsed, so a config that is not JSON counts for waitForEnters too.
        m_enterConfigs.push_back(config);
        const JsonPtr o(cJSON_Parse(config.c_str()), &cJSON_Delete);
        session->student = SignallingRoom::studentFromAddress(textOf(o.get(), "url"));
        Room& room = roomOf(session->student.roomId);
        userInfo = m_userInfoOverride.empty() ? room.state.userInfoText(session->student) : m_userInfoOverride;
        code = m_userInfoCode;
        if (m_sendHistory)
            history = room.state.historyMessage(session->student);
        if (m_sendSnapshot)
            snapshot = room.state.snapshotMessage(session->student);
        // A second student joins the running lesson, as its timer exists already. After a stop
        // there is no timer, so the next enter continues at the saved step.
        script = m_script && !room.lesson;
    }
    session->write(frame("userInfo", [&](cJSON* o) {
        cJSON_AddStringToObject(o, "data", userInfo.c_str());
        cJSON_AddNumberToObject(o, "code", code);
    }));
    if (!history.empty())
        session->write(messageFrame("enterRoom", history));
    if (!snapshot.empty())
        session->write(messageFrame("enterRoom", snapshot));
    notifyChange();
    if (script)
        playScript(session->student.roomId);
}

void SignallingEndpoint::onSend(
    const std::shared_ptr<Session>& session, unsigned long long seq, const std::string& message)
{
    std::string result;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.push_back(message);
        // The room decides the result text; the code sent with it is 0 in each reply.
        result = roomOf(session->student.roomId).state.acceptStudentMessage(message);
    }
    session->write(frame("sendResult", [&](cJSON* o) {
        // JSON numbers are doubles here, so a sequence number comes back exactly up to 2^53.
        cJSON_AddNumberToObject(o, "seq", static_cast<double>(seq));
        cJSON_AddNumberToObject(o, "code", 0);
        cJSON_AddStringToObject(o, "result", result.c_str());
    }));
    notifyChange();
}

// The caller holds its own pointer to the session, so erasing the entry does not destroy it during
// this call.
void SignallingEndpoint::onClosed(const std::shared_ptr<Session>& session)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (*it == session) {
                m_sessions.erase(it);
                break;
            }
        }
    }
    notifyChange();
}

void SignallingEndpoint::broadcast(const std::string& payload)
{
    // The payload is copied into the handler, as the caller may be gone when it runs. Posted
    // handlers run in order on the one thread, so frames sent one after another by a caller arrive
    // in that order.
    asio::post(m_io, [this, payload] {
        std::vector<std::shared_ptr<Session>> sessions;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            sessions = m_sessions;
        }
        for (const auto& session : sessions)
            session->write(payload);
    });
}

// Waits one interval, plays one step and calls itself for the next, until lessonStep has nothing
// left. Runs on the m_io thread only.
void SignallingEndpoint::playScript(const std::string& roomId)
{
    asio::steady_timer* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Room& room = roomOf(roomId);
        if (!room.lesson)
            room.lesson = std::make_unique<asio::steady_timer>(m_io);
        // Usable after the lock is released, because timers are created and destroyed only on this
        // thread.
        timer = room.lesson.get();
        timer->expires_after(std::chrono::milliseconds(m_scriptIntervalMs));
    }
    timer->async_wait([this, roomId, timer](const asio::error_code& ec) {
        if (ec)
            return;
        std::string message;
        std::vector<std::shared_ptr<Session>> students;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Room& room = roomOf(roomId);
            // A wait that ended just before stop reset the timer can still deliver its handler
            // without an error. The room then has no timer or another one, and this handler must
            // not play a step.
            if (room.lesson.get() != timer)
                return;
            message = lessonStep(roomId, room);
            if (message.empty()) {
                room.lesson.reset(); // the lesson is over
                return;
            }
            for (const auto& session : m_sessions)
                if (!session->closed() && session->student.roomId == roomId)
                    students.push_back(session);
        }
        const std::string payload = messageFrame("recv", message);
        for (const auto& session : students)
            session->write(payload);
        // The lesson goes on even when no student of the room is connected; whoever enters later
        // finds it further along.
        playScript(roomId);
    });
}

// Call it with m_lock held. Changes the room's state and returns the matching message, or empty
// text after the last step. With an interval of 1000 ms the teacher appears after 1 second and the
// star comes after 6.
std::string SignallingEndpoint::lessonStep(const std::string& roomId, Room& room)
{
    const std::size_t step = room.step;
    SignallingRoom& state = room.state;
    std::string message;
    if (!m_coursewareRoom.empty() && roomId == m_coursewareRoom) {
        message = coursewareStep(state, step);
    } else {
        switch (step) {
        case 0:
            message = state.teacherPresenceMessage(true);
            break;
        case 1:
            // The state changes before the message is made, because slideText reads it. A student
            // who enters later gets the same slide from the room's state.
            state.setSlide("demo-lesson", 0, 3);
            message = state.teacherMessage("9", state.slideText());
            break;
        case 2:
            state.setSlide("demo-lesson", 1, 3);
            state.clearBoard();
            message = state.teacherMessage("12", state.slideText());
            break;
        case 3:
            // The points and the colour stand both in the room's state and in the message text and
            // have to agree, or students who enter later would see another stroke.
            state.addStroke("120,80,180,120,260,100", "red");
            message = state.teacherMessage("10", R"({"color":"red","content":"120,80,180,120,260,100"})");
            break;
        case 4:
            state.addChat(1, "Hello! 你好!");
            message = state.teacherMessage("1", "Hello! 你好!");
            break;
        case 5:
            message = state.teacherMessage("4", "sendStar");
            break;
        default:
            break;
        }
    }
    // The step stays put at the end of the script: at step 6 the ordinary lesson is over, and a
    // later enter starts a timer that ends without playing anything.
    if (!message.empty())
        ++room.step;
    return message;
}

// The short lesson of the courseware room: presence, the slide, then two questions for pages 1 and
// 2. From step 4 on the empty text ends it.
std::string SignallingEndpoint::coursewareStep(SignallingRoom& room, std::size_t step)
{
    switch (step) {
    case 0:
        return room.teacherPresenceMessage(true);
    case 1:
        room.setSlide(CoursewareService::kDocId, 0, 0);
        room.clearBoard();
        return room.teacherMessage("9", room.slideText());
    case 2:
        return room.coursewareStatusMessage(
            "statusSet", R"({"page":1,"question":"哪一个是猫? Which one is the cat?"})");
    case 3:
        return room.coursewareStatusMessage(
            "statusSet", R"({"page":2,"question":"哪一个是牛? Which one is the cow?"})");
    default:
        return std::string();
    }
}

// Callers release m_lock first, so a woken waiter can take it straight away and check its count.
void SignallingEndpoint::notifyChange()
{
    m_changed.notify_all();
}
