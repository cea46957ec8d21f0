/*
 * Keeps one signalling session over TCP, with its connection state handled on a single I/O thread.
 * start and send only post work to that thread; startSession leads through connect and connectTo
 * to onConnected, which sends the enter frame, flushes waiting sends and starts the read loop.
 * Failures meet in onLost, which either schedules another connect or ends the session through
 * closeForGood. m_generation is raised whenever a connection is begun or dropped, and handlers
 * that captured an older value return without acting.
 */
#include "ParlixClient.h"

#include "parlix/ParlixNumber.h"

#include <cjson/cJSON.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

JsonPtr parseJson(const std::string& text)
{
    // The pointer is null when the text does not parse; callers test it with cJSON_IsObject, which
    // is false for null.
    return JsonPtr(cJSON_ParseWithLength(text.data(), text.size()), &cJSON_Delete);
}

std::string textOf(const cJSON* object, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) && item->valuestring ? std::string(item->valuestring) : std::string();
}

// An integral number of the frame within [low, high]; false for a missing, non-numeric or out-of-range one.
bool integerOf(const cJSON* object, const char* key, long long low, long long high, long long& out)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsNumber(item) && ParlixNumber::integer(item->valuedouble, low, high, out);
}

// The "code" of a frame, 0 when there is none; one that is no valid int reads as a failure (-1), never as 0.
int codeOf(const cJSON* object)
{
    if (!cJSON_GetObjectItemCaseSensitive(object, "code"))
        return 0;
    long long code = 0;
    if (!integerOf(object, "code", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), code))
        return -1;
    return static_cast<int>(code);
}

std::string print(const JsonPtr& object)
{
    char* text = cJSON_PrintUnformatted(object.get());
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

std::string errorResult(const std::string& reason)
{
    JsonPtr o(cJSON_CreateObject(), &cJSON_Delete);
    cJSON_AddNumberToObject(o.get(), "code", -1);
    cJSON_AddStringToObject(o.get(), "error", reason.c_str());
    return print(o);
}

} // namespace

ParlixClient::ParlixClient()
    : m_work(asio::make_work_guard(m_io))
    , m_socket(m_io)
    , m_resolver(m_io)
    , m_timer(m_io)
{
    // Started in the body, when every member already exists. The work guard keeps run() from
    // returning while no operation is pending.
    m_thread = std::thread([this] { m_io.run(); });
}

ParlixClient::~ParlixClient()
{
    m_work.reset();
    // Handlers still queued do not run after this, so sends without a result get no callback. The
    // socket is closed only after the join, when no handler can be using it.
    m_io.stop();
    if (m_thread.joinable())
        m_thread.join();
    asio::error_code ignored;
    m_socket.close(ignored);
}

void ParlixClient::configure(parlix_sdk::SDKConfig* config)
{
    if (!config)
        return;
    // The caller's thread writes m_config while startSession copies it on the I/O thread. A
    // running session works on that copy, m_active, and so keeps its old callbacks.
    std::lock_guard<std::mutex> lock(m_configLock);
    m_config = *config;
}

void ParlixClient::start()
{
    // Settings are read here, on the caller's thread, and handed to the session.
    const int attempts = envInt("LUMO_PARLIX_RECONNECT_ATTEMPTS", 3, 0, 1000);
    const int interval = envInt("LUMO_PARLIX_RECONNECT_INTERVAL_MS", 1000, 0, 600000);
    const int timeout = envInt("LUMO_PARLIX_CONNECT_TIMEOUT_MS", 5000, 1, 600000);
    asio::post(m_io, [this, attempts, interval, timeout] {
        m_reconnectAttempts = attempts;
        m_reconnectIntervalMs = interval;
        m_connectTimeoutMs = timeout;
        startSession();
    });
}

std::string ParlixClient::send(const std::string& message, parlix_sdk::SendResultCallback callback)
{
    // Taken atomically on the caller's thread, so the number can be returned at once, before the
    // frame is written.
    const std::uint64_t seq = m_nextSeq.fetch_add(1);
    JsonPtr o(cJSON_CreateObject(), &cJSON_Delete);
    cJSON_AddStringToObject(o.get(), "kind", "send");
    cJSON_AddNumberToObject(o.get(), "seq", static_cast<double>(seq));
    cJSON_AddStringToObject(o.get(), "message", message.c_str());
    PendingSend pending { seq, ParlixFrameCodec::encode(print(o)), callback };
    asio::post(m_io, [this, pending]() {
        if (m_closed || !m_started) {
            failSend(pending.callback, m_closed ? "session closed" : "not started");
            return;
        }
        // Without a connection the message waits in the outbox, which survives failed attempts and
        // is sent by onConnected. Only closeForGood empties it with failures.
        if (!m_connected) {
            m_outbox.push_back(pending);
            return;
        }
        // Registered before the write, and only when there is a callback, so the entries of
        // m_unanswered can be called without a null check.
        if (pending.callback)
            m_unanswered[pending.seq] = pending.callback;
        queueWrite(pending.frame);
    });
    return std::to_string(seq);
}

void ParlixClient::startSession()
{
    {
        std::lock_guard<std::mutex> lock(m_configLock);
        m_active = m_config;
    }
    m_started = true;
    // Must be cleared before the address check below, since closeForGood does nothing while
    // m_closed is set.
    m_closed = false;
    m_attempt = 0;
    m_connected = false;
    // Makes the old connection's handlers stale, including those already queued with a success
    // code, which cancel and close can no longer stop.
    ++m_generation;
    asio::error_code ignored;
    m_timer.cancel();
    m_resolver.cancel();
    m_socket.close(ignored);
    m_writeQueue.clear();
    m_writing = false;
    failUnanswered("reconnecting");

    const JsonPtr config = parseJson(m_active.enterConfig);
    m_url = cJSON_IsObject(config.get()) ? textOf(config.get(), "url") : std::string();
    // A configuration that is no JSON object, or has no "url" text, gives an empty address and
    // ends here too. There is no retry, because the same text would fail again.
    if (!m_address.parse(m_url)) {
        reportError(1, "invalid signalling address");
        closeForGood();
        return;
    }
    connect();
}

void ParlixClient::connect()
{
    const unsigned generation = ++m_generation;
    asio::error_code ignored;
    m_socket.close(ignored);
    // A fresh codec drops a half-received frame and the sticky invalid state of the previous
    // connection.
    m_codec = ParlixFrameCodec();
    m_timer.expires_after(std::chrono::milliseconds(m_connectTimeoutMs));
    // One time limit covers resolving and all endpoints together. It reports nothing itself:
    // cancelling the resolver or closing the socket makes the pending handler fail, and that
    // handler calls onLost.
    m_timer.async_wait([this, generation](const asio::error_code& ec) {
        if (ec || generation != m_generation || m_connected)
            return;
        m_resolver.cancel();
        asio::error_code closeError;
        m_socket.close(closeError);
    });
    m_resolver.async_resolve(m_address.host(), std::to_string(m_address.port()),
        [this, generation](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
            if (generation != m_generation)
                return;
            if (ec) {
                onLost(1, "cannot resolve " + m_address.host() + ": " + ec.message());
                return;
            }
            auto endpoints = std::make_shared<std::vector<asio::ip::tcp::endpoint>>();
            for (const auto& entry : results)
                endpoints->push_back(entry.endpoint());
            // not_found is the reason reported if the resolver gave an empty list; otherwise the
            // error of the last endpoint tried replaces it.
            connectTo(generation, std::move(endpoints), 0, asio::error::not_found);
        });
}

void ParlixClient::connectTo(unsigned generation, std::shared_ptr<std::vector<asio::ip::tcp::endpoint>> endpoints,
    std::size_t index, asio::error_code last)
{
    // With two endpoints, a refusal at index 0 leads to index 1, and a refusal there to index 2,
    // which equals the size: only then does the whole attempt count as lost.
    if (index >= endpoints->size()) {
        onLost(1,
            "cannot connect to " + m_address.host() + ":" + std::to_string(m_address.port()) + ": " + last.message());
        return;
    }
    const asio::ip::tcp::endpoint endpoint = (*endpoints)[index];
    asio::error_code error;
    // assign refuses a socket that is already open, so the one from the previous endpoint has to
    // go first.
    m_socket.close(error);
    error.clear();
    // SOCK_CLOEXEC sets close-on-exec at creation, so a program started from another thread at
    // that moment does not inherit the connection. m_socket owns the descriptor once assign
    // succeeds; if it fails, the descriptor is closed by hand.
    const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        error = asio::error_code(errno, asio::system_category());
    else if (m_socket.assign(endpoint.protocol(), fd, error))
        ::close(fd);
    if (error) {
        connectTo(generation, std::move(endpoints), index + 1, error);
        return;
    }
    m_socket.async_connect(endpoint, [this, generation, endpoints, index](const asio::error_code& connectError) {
        if (generation != m_generation)
            return;
        // Closed by the connect time limit: no further endpoint is tried.
        if (connectError && (connectError == asio::error::operation_aborted || !m_socket.is_open())) {
            onLost(1,
                "cannot connect to " + m_address.host() + ":" + std::to_string(m_address.port()) + ": "
                    + connectError.message());
            return;
        }
        if (connectError) {
            connectTo(generation, endpoints, index + 1, connectError);
            return;
        }
        onConnected();
    });
}

void ParlixClient::onConnected()
{
    m_timer.cancel();
    // Has to be set before the first queueWrite, since writeNext sends nothing while it is false.
    // It also stops a time-limit handler that was already queued.
    m_connected = true;
    // A connection that succeeds restores the full number of retries, so only failures in a row
    // are counted.
    m_attempt = 0;
    std::string extend;
    if (m_active.fillDataCallback)
        extend = m_active.fillDataCallback();
    JsonPtr enter(cJSON_CreateObject(), &cJSON_Delete);
    cJSON_AddStringToObject(enter.get(), "kind", "enter");
    cJSON_AddStringToObject(enter.get(), "config", m_active.enterConfig.c_str());
    cJSON_AddStringToObject(enter.get(), "extend", extend.c_str());
    // The enter frame is queued ahead of the outbox, so the endpoint receives it before any room
    // message.
    queueWrite(ParlixFrameCodec::encode(print(enter)));
    while (!m_outbox.empty()) {
        PendingSend pending = m_outbox.front();
        m_outbox.pop_front();
        if (pending.callback)
            m_unanswered[pending.seq] = pending.callback;
        queueWrite(pending.frame);
    }
    readMore();
}

void ParlixClient::readMore()
{
    const unsigned generation = m_generation;
    m_socket.async_read_some(
        asio::buffer(m_readBuffer), [this, generation](const asio::error_code& ec, std::size_t size) {
            if (generation != m_generation)
                return;
            if (ec) {
                onLost(2, "connection lost: " + ec.message());
                return;
            }
            m_codec.feed(m_readBuffer.data(), size);
            std::string payload;
            // One read may bring part of a frame or several frames. Whole ones are handled in
            // turn, and a remainder stays in the codec for the next read.
            for (;;) {
                const ParlixFrameCodec::Status status = m_codec.next(payload);
                if (status == ParlixFrameCodec::Status::Incomplete)
                    break;
                if (status == ParlixFrameCodec::Status::Invalid) {
                    onLost(3, "invalid frame from the endpoint");
                    return;
                }
                handleFrame(payload);
                // A callback may have ended the session (a close frame).
                if (generation != m_generation || !m_connected)
                    return;
            }
            readMore();
        });
}

void ParlixClient::handleFrame(const std::string& payload)
{
    const JsonPtr frame = parseJson(payload);
    if (!cJSON_IsObject(frame.get()))
        return;
    const std::string kind = textOf(frame.get(), "kind");
    if (kind == "recv") {
        std::string message = textOf(frame.get(), "message");
        if (m_active.recvCallback)
            m_active.recvCallback(message);
    } else if (kind == "enterRoom") {
        if (m_active.enterRoomCallback)
            m_active.enterRoomCallback(textOf(frame.get(), "message"), codeOf(frame.get()), m_url);
    } else if (kind == "userInfo") {
        std::string data = textOf(frame.get(), "data");
        if (m_active.userInfoCallback)
            m_active.userInfoCallback(data, codeOf(frame.get()));
    } else if (kind == "sendResult") {
        long long number = 0;
        // A result without a usable sequence number is dropped, as is one for an unknown or
        // already answered number.
        if (!integerOf(frame.get(), "seq", 0, std::numeric_limits<long long>::max(), number))
            return;
        const auto seq = static_cast<std::uint64_t>(number);
        const auto it = m_unanswered.find(seq);
        if (it == m_unanswered.end())
            return;
        const parlix_sdk::SendResultCallback callback = it->second;
        // Removed before the call, so a repeated result for the same number finds nothing and each
        // send is answered at most once.
        m_unanswered.erase(it);
        std::string result = textOf(frame.get(), "result");
        std::string extra;
        callback(result, std::to_string(seq), codeOf(frame.get()), extra);
    } else if (kind == "error") {
        reportError(codeOf(frame.get()), textOf(frame.get(), "text"));
    } else if (kind == "close") {
        closeForGood();
    }
}

void ParlixClient::queueWrite(std::string frame)
{
    m_writeQueue.push_back(std::move(frame));
    // Only one async_write may be under way on the socket, or the bytes of two frames could mix.
    // While one runs, the frame just waits and the completion handler picks it up.
    if (!m_writing)
        writeNext();
}

void ParlixClient::writeNext()
{
    if (m_writeQueue.empty() || !m_connected) {
        m_writing = false;
        return;
    }
    m_writing = true;
    const unsigned generation = m_generation;
    // asio::buffer only points at the string, so the frame stays at the front of the queue until
    // its write has finished.
    asio::async_write(
        m_socket, asio::buffer(m_writeQueue.front()), [this, generation](const asio::error_code& ec, std::size_t) {
            if (generation != m_generation)
                return;
            m_writing = false;
            if (ec) {
                onLost(2, "connection lost: " + ec.message());
                return;
            }
            m_writeQueue.pop_front();
            writeNext();
        });
}

void ParlixClient::onLost(int code, const std::string& reason)
{
    if (m_closed)
        return;
    // Read before dropConnection clears it; it decides between "reconnecting" after a working
    // connection and "retrying" after a failed attempt.
    const bool wasConnected = m_connected;
    // Frames not yet written are lost with the connection; sends waiting for their result fail.
    dropConnection();
    failUnanswered(reason);
    reportError(code, reason);
    // With a limit of 3, the first loss and the next two each schedule a retry, raising m_attempt
    // to 3; a fourth loss in a row closes the session. A limit of 0 closes it at the first loss.
    if (m_attempt >= m_reconnectAttempts) {
        closeForGood();
        return;
    }
    ++m_attempt;
    if (m_active.reconnectCallback)
        m_active.reconnectCallback(wasConnected ? "reconnecting" : "retrying", m_attempt, m_url);
    const unsigned generation = m_generation;
    m_timer.expires_after(std::chrono::milliseconds(m_reconnectIntervalMs));
    m_timer.async_wait([this, generation](const asio::error_code& ec) {
        if (!ec && generation == m_generation && !m_closed)
            connect();
    });
}

void ParlixClient::dropConnection()
{
    m_connected = false;
    // Read and write may both fail on the same connection; raising the number here lets only the
    // first of them report the loss.
    ++m_generation;
    m_timer.cancel();
    asio::error_code ignored;
    m_socket.close(ignored);
    m_writeQueue.clear();
    m_writing = false;
}

void ParlixClient::closeForGood()
{
    if (m_closed)
        return;
    // Set first, so that a repeated call returns early and sends posted from the callbacks below
    // fail at once instead of waiting in the outbox.
    m_closed = true;
    dropConnection();
    failUnanswered("session closed");
    while (!m_outbox.empty()) {
        const PendingSend pending = m_outbox.front();
        m_outbox.pop_front();
        failSend(pending.callback, "session closed");
    }
    // Comes last, after every waiting send has received its failure.
    if (m_active.closeCallback)
        m_active.closeCallback();
}

void ParlixClient::failSend(parlix_sdk::SendResultCallback callback, const std::string& reason)
{
    if (!callback)
        return;
    // The callback gets a result such as {"code":-1,"error":"session closed"} and an empty message
    // text, whereas a result from the endpoint passes the sequence number there.
    std::string result = errorResult(reason);
    std::string extra;
    callback(result, std::string(), -1, extra);
}

void ParlixClient::failUnanswered(const std::string& reason)
{
    std::map<std::uint64_t, parlix_sdk::SendResultCallback> unanswered;
    // The member is empty before the first callback runs, so no entry can be failed twice. The
    // map's order fails the sends by ascending sequence number.
    unanswered.swap(m_unanswered);
    for (const auto& entry : unanswered)
        failSend(entry.second, reason);
}

void ParlixClient::reportError(int code, const std::string& text)
{
    // The callback takes a non-const reference, so it gets a copy it may change.
    std::string copy = text;
    if (m_active.errCallback)
        m_active.errCallback(code, copy);
}

int ParlixClient::envInt(const char* name, int fallback, int low, int high)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Trailing text such as "10ms" and values outside [low, high] give the fallback rather than
    // the nearest limit. A number too large for long is capped by strtol and still lies above
    // high.
    if (*end != '\0' || n < low || n > high)
        return fallback;
    return static_cast<int>(n);
}
