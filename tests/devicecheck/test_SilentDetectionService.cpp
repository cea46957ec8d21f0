// The demo school's silent-detection route.
#include "SilentDetectionService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

// Asks the route over real HTTP, with the server in a second thread, and changes the answer
// between requests through setShow.
TEST(SilentDetectionService, AnswersPerStudentAndClassAndWantsAnAuthorization)
{
    httplib::Server server;
    SilentDetectionService service(true);
    service.registerOn(server);
    // Bound before the thread starts, so the port is known to the client.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread loop([&] { server.listen_after_bind(); });
    // Waiting until the server runs also makes sure that the later stop() meets a running loop.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    httplib::Client client("127.0.0.1", port);
    const char* path = "/api/noncore/v1/student/42/class/7/silentDetectionInfo?app=x";
    auto res = client.Get(path, { { "Authorization", "Bearer a" } });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("data").toObject();
    EXPECT_TRUE(data.value("silentDetectionShow").toBool());
    EXPECT_EQ(data.value("studentId").toString(), "42");
    EXPECT_EQ(data.value("classId").toString(), "7");

    service.setShow(false);
    res = client.Get(path, { { "Authorization", "Bearer a" } });
    ASSERT_TRUE(res);
    data = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("data").toObject();
    // The default of true makes a missing field fail as well, not just a wrong one.
    EXPECT_FALSE(data.value("silentDetectionShow").toBool(true));

    res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    // stop() ends the listening loop; without it join() would wait forever.
    server.stop();
    loop.join();
}
