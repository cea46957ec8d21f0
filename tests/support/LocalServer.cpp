/*
 * Runs a real HTTP or HTTPS server on the loopback address that records requests and answers them
 * with replies chosen by the test. start() binds a free port and runs the accept loop on its own
 * thread; worker threads then pass requests through Impl::serve, which records, looks up a handler
 * and shapes the answer. One mutex covers the handler table, the recorded requests and the
 * stopping flag, so tests can change replies and read requests while the server runs. Slow answers
 * wait on a condition variable, which lets the destructor cut them short.
 */
#include "LocalServer.h"

#include "TestCertificates.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Returns the port in host byte order, or -1 for other address families such as local sockets,
// which then match no real port.
int portOf(const sockaddr_storage& addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return -1;
}

// The accepted socket of a plain connection: the one whose own port is the server's and whose peer port is the
// client's. httplib does not hand its sockets to handlers, so they are looked up among the process's descriptors.
int findAcceptedSocket(int localPort, int remotePort)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    const int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor opened for this listing
        // itself.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localLen = sizeof(local), peerLen = sizeof(peer);
        // Both calls succeed only for a connected socket, which rules out files, pipes and the
        // listening socket.
        if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0
            || getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        // The direction matters when the client lives in the same process. With server port 8000
        // and client port 50000, the accepted socket is 8000 to 50000 and the client's own is
        // 50000 to 8000.
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            found = int(fd);
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

struct LocalServer::Impl
{
    Scheme scheme;
    TestCertificates certificates;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = -1;

    // Guards stopping, handlers and seen, which worker threads and the test's thread share.
    mutable std::mutex mutex;
    std::condition_variable stopCondition;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, std::function<Reply(const Request&)>> handlers;
    std::vector<Request> seen;

    explicit Impl(Scheme s)
        : scheme(s)
    { }

    // An exact path wins over "*", and the method has to match in both lookups. The handler is
    // returned as a copy so that it runs after the lock is released; it may then call setHandler()
    // or requests() without a deadlock.
    std::function<Reply(const Request&)> handlerFor(const std::string& method, const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = handlers.find({ method, path });
        if (it == handlers.end())
            it = handlers.find({ method, "*" });
        return it == handlers.end() ? nullptr : it->second;
    }

    static Request describe(const httplib::Request& in)
    {
        Request out;
        out.method = in.method;
        out.path = in.path;
        out.target = in.target;
        const auto mark = in.target.find('?');
        if (mark != std::string::npos)
            out.query = in.target.substr(mark + 1);
        // Query and form parameters come first, then the multipart fields are added, so a handler
        // finds them in one place.
        out.params.insert(in.params.begin(), in.params.end());
        for (const auto& field : in.files)
            out.params.emplace(field.first, field.second.content);
        for (const auto& header : in.headers) {
            // httplib adds the connection's addresses as pseudo headers; they were not sent by the client.
            const std::string& name = header.first;
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            out.headers.emplace(header.first, header.second);
        }
        out.body = in.body;
        return out;
    }

    void closeConnection(const httplib::Request& req)
    {
        int fd = -1;
        if (req.ssl)
            fd = SSL_get_fd(req.ssl);
        else
            fd = findAcceptedSocket(req.local_port, req.remote_port);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR); // httplib closes the descriptor itself once its writes fail
    }

    // The order is record, handler, delay, then close or answer. A request is thus visible in
    // requests() while its reply is still being held back.
    void serve(const httplib::Request& req, httplib::Response& res)
    {
        Request request = describe(req);
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(request);
        }
        auto handler = handlerFor(request.method, request.path);
        Reply reply;
        if (handler) {
            reply = handler(request);
        } else {
            reply.status = 404;
        }
        if (reply.delayMs > 0) {
            std::unique_lock<std::mutex> lock(mutex);
            // The wait gives up the mutex meanwhile and ends early when the server stops, so a
            // long delay does not hold up the destructor.
            stopCondition.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
        }
        if (reply.closeWithoutAnswer) {
            closeConnection(req);
            return;
        }
        res.status = reply.status;
        std::string contentType = "text/plain";
        for (const auto& header : reply.headers) {
            // The content type is handed over with the body below; setting it here as well would
            // send the header twice.
            if (strcasecmp(header.first.c_str(), "Content-Type") == 0)
                contentType = header.second;
            else
                res.set_header(header.first.c_str(), header.second);
        }
        if (reply.dripMs <= 0) {
            res.set_content(reply.body, contentType.c_str());
            return;
        }
        const std::string body = reply.body;
        const int dripMs = reply.dripMs;
        // The provider is called repeatedly and sends one byte per call after waiting dripMs,
        // including before the first. A 5-byte body with dripMs 100 takes about 500 ms. Returning
        // false on stop breaks off the answer.
        res.set_content_provider(
            body.size(), contentType.c_str(), [this, body, dripMs](size_t offset, size_t, httplib::DataSink& sink) {
                std::unique_lock<std::mutex> lock(mutex);
                if (stopCondition.wait_for(lock, std::chrono::milliseconds(dripMs), [this] { return stopping; }))
                    return false;
                // Writing without the lock keeps a slow client from blocking the other requests.
                lock.unlock();
                return sink.write(body.data() + offset, 1);
            });
    }
};

LocalServer::LocalServer(Scheme scheme)
    : d(std::make_unique<Impl>(scheme))
{ }

// The flag is set under the mutex so that a worker about to wait cannot miss it. Waiting replies
// are woken before the join, which has to last until the workers are done. Only then is Impl
// released, which the threads use through a raw pointer.
LocalServer::~LocalServer()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->stopCondition.notify_all();
    if (d->server)
        d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

bool LocalServer::start()
{
    // A repeated call starts nothing and only tells whether a port was bound.
    if (d->server)
        return d->port > 0;
    if (d->scheme == Scheme::Https) {
        if (!d->certificates.generate())
            return false;
        d->server = std::make_unique<httplib::SSLServer>(
            d->certificates.serverCertPath().c_str(), d->certificates.serverKeyPath().c_str());
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    if (!d->server->is_valid())
        return false;
    // A connection occupies a worker while it is served, so several workers let delayed or
    // dripping replies run beside others. The short keep-alive time frees workers from idle
    // connections.
    d->server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    d->server->set_keep_alive_timeout(1);
    Impl* impl = d.get();
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); };
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    d->server->Put(".*", handler);
    d->server->Patch(".*", handler);
    d->server->Delete(".*", handler);
    d->server->Options(".*", handler);
    // The system picks a free port, so servers running side by side do not collide.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return false;
    d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so do not hand out a server that could not be stopped.
    for (int i = 0; i < 2000 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d->server->is_running();
}

int LocalServer::port() const
{
    return d->port;
}

// Usable only after start() has succeeded, since the port is -1 until then.
std::string LocalServer::baseUrl() const
{
    return std::string(d->scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(d->port);
}

std::string LocalServer::caCertPath() const
{
    return d->certificates.caCertPath();
}

void LocalServer::setReply(const std::string& method, const std::string& path, Reply reply)
{
    setHandler(method, path, [reply](const Request&) { return reply; });
}

// Replaces an earlier handler for the same method and path, also while the server runs; a request
// already past its lookup keeps the old one. The path "*" serves as fallback for that method.
void LocalServer::setHandler(
    const std::string& method, const std::string& path, std::function<Reply(const Request&)> handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->handlers[{ method, path }] = std::move(handler);
}

// Returns a copy taken under the lock, so the caller can go through it while new requests arrive.
std::vector<LocalServer::Request> LocalServer::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->seen;
}
