#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// An HTTP or HTTPS server on 127.0.0.1 for tests and the demo. Answers are set per method and path (the path
// "*" matches any path of that method); every request it sees is recorded. Without an answer for a request it
// replies 404 with an empty body. For HTTPS it generates a throw-away CA and a server certificate at start.
class LocalServer
{
public:
    enum class Scheme { Http, Https };

    struct Request
    {
        std::string method, path, query; // path decoded, query as sent (still encoded)
        std::string target; // path and query as sent (still encoded)
        std::multimap<std::string, std::string> params, headers; // decoded query (and form) fields; headers
        std::string body;
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        std::map<std::string, std::string> headers;
        int delayMs = 0; // wait before answering (cut short when the server stops)
        bool closeWithoutAnswer = false; // close the connection without sending a single byte
        int dripMs = 0; // send the head at once, then the body one byte every dripMs (cut short when stopping)
    };

    explicit LocalServer(Scheme scheme = Scheme::Http);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool start(); // 127.0.0.1, free port
    int port() const;
    std::string baseUrl() const; // "http(s)://127.0.0.1:<port>"
    std::string caCertPath() const; // PEM of the throw-away test CA (Https)

    void setReply(const std::string& method, const std::string& path, Reply reply);
    void setHandler(const std::string& method, const std::string& path, std::function<Reply(const Request&)> handler);
    std::vector<Request> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
