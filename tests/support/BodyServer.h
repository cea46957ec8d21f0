#pragma once
// A plain HTTP server on 127.0.0.1 whose every answer is a body of one kind: endless, announced larger than it
// is, cut short of its declared length, or given bytes exactly (header only).
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

class BodyServer
{
public:
    enum class Body {
        Endless, // chunked, never ends while the client reads
        EndlessDeclared, // a declared length of 1 GiB, sent until the client goes
        CutShort, // the declared length of whole, then the connection closes after half of it
        Exact, // whole, with its own length
    };

    BodyServer(Body kind, std::string whole = std::string())
        : m_kind(kind)
        , m_whole(std::move(whole))
    {
        m_server.Get(".*", [this](const httplib::Request&, httplib::Response& res) { answer(res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~BodyServer()
    {
        m_server.stop();
        m_thread.join();
    }
    BodyServer(const BodyServer&) = delete;
    BodyServer& operator=(const BodyServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int requests() const { return m_requests.load(); }
    // Bytes handed to the connection, over all answers.
    long long sent() const { return m_sent.load(); }

private:
    void answer(httplib::Response& res)
    {
        ++m_requests;
        const std::string block(1 << 20, '\x5a');
        const auto endless = [this, block](size_t, httplib::DataSink& sink) {
            if (!sink.write(block.data(), block.size()))
                return false;
            m_sent += static_cast<long long>(block.size());
            return true;
        };
        switch (m_kind) {
        case Body::Endless:
            res.set_chunked_content_provider("image/jpeg", endless);
            break;
        case Body::EndlessDeclared:
            res.set_content_provider(size_t(1) << 30, "image/jpeg",
                [endless](size_t offset, size_t, httplib::DataSink& sink) { return endless(offset, sink); });
            break;
        case Body::CutShort:
            res.set_content_provider(
                m_whole.size(), "image/jpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    const size_t half = m_whole.size() / 2;
                    if (offset >= half)
                        return false; // the connection closes
                    sink.write(m_whole.data() + offset, half - offset);
                    m_sent += static_cast<long long>(half - offset);
                    return true;
                });
            break;
        case Body::Exact:
            res.set_content(m_whole, "image/jpeg");
            m_sent += static_cast<long long>(m_whole.size());
            break;
        }
    }

    Body m_kind;
    std::string m_whole;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests { 0 };
    std::atomic<long long> m_sent { 0 };
};
