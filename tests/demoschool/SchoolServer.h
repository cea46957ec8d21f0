#pragma once
#include <httplib.h>

#include <thread>

// Routes of the demo school on 127.0.0.1, served on a thread of their own from listen() until the end.
struct SchoolServer
{
    // Answers the port, 0 when none could be had.
    int listen()
    {
        port = server.bind_to_any_port("127.0.0.1");
        if (port > 0)
            thread = std::thread([this] { server.listen_after_bind(); });
        return port;
    }
    ~SchoolServer()
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};
