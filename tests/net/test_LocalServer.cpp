// The shared test server itself: recording, any status, delays, closing without an answer, HTTPS.
#include "CHttpClient.h"
#include "LocalServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

TEST(LocalServer, RecordsRequestsAndAnswersAnyStatus)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
    LocalServer::Reply teapot;
    teapot.status = 418;
    teapot.body = "short and stout";
    teapot.headers["X-Kind"] = "pot";
    server.setReply("POST", "/tea", teapot);
    // The "*" path catches GET requests that have no reply of their own. It is bound to its
    // method: the POST to /nothing further down still ends in 404.
    server.setHandler("GET", "*", [](const LocalServer::Request& r) {
        LocalServer::Reply reply;
        reply.body = "echo " + r.path;
        return reply;
    });

    CHttpClient client;
    std::string body;
    EXPECT_EQ(client.Post(server.baseUrl() + "/tea?a=1%2B1&b=x%20y", { { "X-Test", "yes" } }, "payload", body), 0);
    EXPECT_EQ(client.responseCode(), 418);
    EXPECT_EQ(body, "short and stout");
    // The client appends to the body, so it is emptied before each comparison with a single
    // answer.
    body.clear();
    EXPECT_EQ(client.Get(server.baseUrl() + "/any/where", {}, body), 0);
    EXPECT_EQ(body, "echo /any/where");
    body.clear();
    EXPECT_EQ(client.Post(server.baseUrl() + "/nothing", {}, "", body), 0);
    EXPECT_EQ(client.responseCode(), 404);

    const auto seen = server.requests();
    // The request answered with 404 is recorded as well, which makes three.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/tea");
    // The query is kept as sent, while params holds the decoded values: "1%2B1" becomes "1+1" and
    // "x%20y" becomes "x y".
    EXPECT_EQ(seen[0].query, "a=1%2B1&b=x%20y");
    EXPECT_EQ(seen[0].params.find("a")->second, "1+1");
    EXPECT_EQ(seen[0].params.find("b")->second, "x y");
    EXPECT_EQ(seen[0].headers.find("X-Test")->second, "yes");
    // The client sent no header of this name, so the record must not show one.
    EXPECT_EQ(seen[0].headers.count("REMOTE_ADDR"), 0u);
    EXPECT_EQ(seen[0].body, "payload");
    EXPECT_EQ(seen[1].path, "/any/where");
}

TEST(LocalServer, DelaysAndClosesWithoutAnswer)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply slow;
    slow.body = "late";
    slow.delayMs = 300;
    server.setReply("GET", "/slow", slow);
    LocalServer::Reply hangUp;
    hangUp.closeWithoutAnswer = true;
    server.setReply("GET", "/hangup", hangUp);

    CHttpClient client;
    std::string body;
    const auto start = Clock::now();
    EXPECT_EQ(client.Get(server.baseUrl() + "/slow", {}, body), 0);
    // The clock starts before the request, so the measured time covers the whole delay of 300 ms.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(body, "late");

    body.clear();
    // The connection closes before a single byte of an answer, which curl reports with a code of
    // its own, distinct from a refused connection or a time-out.
    EXPECT_EQ(client.Get(server.baseUrl() + "/hangup", {}, body), CURLE_GOT_NOTHING);
    EXPECT_EQ(client.responseCode(), 0);
    EXPECT_TRUE(body.empty());
    // The request is recorded even though it got no answer, so tests can count attempts that
    // failed.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(LocalServer, StopsPromptlyWhileAnswerIsDelayed)
{
    const auto start = Clock::now();
    {
        // The inner scope puts the server's destructor inside the measured time. The client leaves
        // after 1 s, and the limit of 3 s gives the destructor about 2 s; it passes only if
        // stopping interrupts the 60 s delay.
        LocalServer server;
        ASSERT_TRUE(server.start());
        LocalServer::Reply never;
        never.delayMs = 60000;
        server.setReply("GET", "/never", never);
        CHttpClient client;
        client.setTimeOut(1);
        std::string body;
        EXPECT_EQ(client.Get(server.baseUrl() + "/never", {}, body), CURLE_OPERATION_TIMEDOUT);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST(LocalServer, HttpsWithGeneratedCa)
{
    LocalServer server(LocalServer::Scheme::Https);
    ASSERT_TRUE(server.start());
    // rfind() with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(server.baseUrl().rfind("https://127.0.0.1:", 0), 0u);
    LocalServer::Reply ok;
    ok.body = "secure";
    server.setReply("GET", "/s", ok);

    CHttpClient client;
    std::string body;
    EXPECT_EQ(client.Gets(server.baseUrl() + "/s", {}, body, server.caCertPath().c_str()), 0);
    EXPECT_EQ(body, "secure");
    body.clear();
    // The certificate has to be valid for the name as well as for the address, because curl checks
    // the host it was asked for against the certificate.
    const std::string byName = "https://localhost:" + std::to_string(server.port()) + "/s";
    EXPECT_EQ(client.Gets(byName, {}, body, server.caCertPath().c_str()), 0);
    EXPECT_EQ(body, "secure");

    LocalServer::Reply hangUp;
    hangUp.closeWithoutAnswer = true;
    server.setReply("GET", "/hangup", hangUp);
    body.clear();
    // A connection dropped under TLS can surface as different curl codes, so the test asks for
    // failure and not for a particular one.
    EXPECT_NE(client.Gets(server.baseUrl() + "/hangup", {}, body, server.caCertPath().c_str()), 0);
    EXPECT_EQ(client.responseCode(), 0);
    EXPECT_TRUE(body.empty());
}

} // namespace
