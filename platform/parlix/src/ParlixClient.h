#pragma once
#include "parlix/ParlixAddress.h"
#include "parlix/ParlixFrameCodec.h"
#include "parlix/SDKInterface.h"

#include <asio.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The signalling client: one TCP connection to the endpoint of the enter configuration, driven by an io thread of
// its own on which every callback runs. A lost connection is reported through the error callback and retried a few
// times (each try announced through the reconnect callback); when the tries are used up, or the endpoint closes
// the room, the close callback ends the session. Tries and intervals come from the environment (see
// docs/architecture.md), read at each start.
class ParlixClient final : public parlix_sdk::SDKInterface
{
public:
    ParlixClient();
    ~ParlixClient();
    ParlixClient(const ParlixClient&) = delete;
    ParlixClient& operator=(const ParlixClient&) = delete;

    void configure(parlix_sdk::SDKConfig* config) override;
    void start() override;
    std::string send(const std::string& message, parlix_sdk::SendResultCallback callback) override;

    // True on the client's io thread, where every callback runs.
    bool onOwnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct PendingSend
    {
        std::uint64_t seq = 0;
        std::string frame;
        parlix_sdk::SendResultCallback callback = nullptr;
    };

    // All below run on the io thread.
    void startSession();
    void connect();
    // Tries the resolved endpoints from index on, each on a socket of our own opening (close-on-exec, so a child
    // process never holds the connection); last is the previous endpoint's error.
    void connectTo(unsigned generation, std::shared_ptr<std::vector<asio::ip::tcp::endpoint>> endpoints,
        std::size_t index, asio::error_code last);
    void onConnected();
    void readMore();
    void handleFrame(const std::string& payload);
    void queueWrite(std::string frame);
    void writeNext();
    void onLost(int code, const std::string& reason);
    void closeForGood();
    // Closes the socket, cancels the timer and outdates the handlers still pending on them; frames not yet
    // written are dropped.
    void dropConnection();
    void failSend(parlix_sdk::SendResultCallback callback, const std::string& reason);
    void failUnanswered(const std::string& reason);
    void reportError(int code, const std::string& text);

    static int envInt(const char* name, int fallback, int low, int high);

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    asio::ip::tcp::socket m_socket;
    asio::ip::tcp::resolver m_resolver;
    asio::steady_timer m_timer;
    std::thread m_thread;

    std::mutex m_configLock; // guards m_config (configure may run while the session does)
    parlix_sdk::SDKConfig m_config;
    std::atomic<std::uint64_t> m_nextSeq { 1 };

    // Io thread only.
    parlix_sdk::SDKConfig m_active;
    std::string m_url;
    ParlixAddress m_address;
    ParlixFrameCodec m_codec;
    std::array<char, 16384> m_readBuffer {};
    std::deque<std::string> m_writeQueue;
    bool m_writing = false;
    std::deque<PendingSend> m_outbox; // waiting for a connection
    std::map<std::uint64_t, parlix_sdk::SendResultCallback> m_unanswered; // written, result outstanding
    unsigned m_generation = 0;
    int m_attempt = 0;
    bool m_connected = false;
    bool m_started = false;
    bool m_closed = false;
    int m_reconnectAttempts = 3;
    int m_reconnectIntervalMs = 1000;
    int m_connectTimeoutMs = 5000;
};
