// The blocking client against the local server: statuses, redirects, headers, time-outs and TLS.
#include "CHttpClient.h"
#include "LocalServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Finds a port that refuses connections: the server binds a free one, and its destructor closes it
// on return. EXPECT is used because ASSERT cannot leave a function that returns a value.
int refusedPort()
{
    LocalServer gone;
    EXPECT_TRUE(gone.start());
    return gone.port(); // closed again when the server is destroyed
}

TEST(CHttpClient, StatusAndBodyOfEveryAnswer)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    struct Case
    {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = { { "/ok", 200, "fine" }, { "/missing", 404, "no such page" }, { "/broken", 500, "oops" } };
    for (const Case& c : cases) {
        LocalServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.setReply("GET", c.path, reply);
    }
    // The transfer result and the HTTP status are separate: 404 and 500 also give CURLE_OK with
    // their body, and callers have to look at responseCode() for the rest.
    for (const Case& c : cases) {
        CHttpClient client;
        std::string body;
        EXPECT_EQ(client.Get(server.baseUrl() + c.path, {}, body), CURLE_OK) << c.path;
        EXPECT_EQ(client.responseCode(), c.status) << c.path;
        EXPECT_EQ(body, c.body) << c.path;
    }
}

TEST(CHttpClient, RedirectIsTheResult)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply moved;
    moved.status = 302;
    moved.body = "moved away";
    moved.headers["Location"] = server.baseUrl() + "/target";
    server.setReply("GET", "/from", moved);

    CHttpClient client;
    std::string body;
    EXPECT_EQ(client.Get(server.baseUrl() + "/from", {}, body), CURLE_OK);
    EXPECT_EQ(client.responseCode(), 302);
    EXPECT_EQ(body, "moved away");
    // One recorded request proves that the client did not follow Location. Had it done so, there
    // would be a second request for /target, which has no reply set.
    ASSERT_EQ(server.requests().size(), 1u);
}

TEST(CHttpClient, HeadersBodiesAndReusedResponseText)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    server.setHandler("POST", "/echo", [](const LocalServer::Request& r) {
        LocalServer::Reply reply;
        reply.body = "[" + r.body + "]";
        return reply;
    });

    CHttpClient client;
    std::string response;
    // An empty value suppresses curl's own header of that name; the POST body ends at its first zero byte.
    const CHttpClient::Headers headers { { "b", "2" }, { "a", "1" }, { "Accept", "" } };
    // The explicit length 5 keeps the zero byte and "cd" in the string, where a plain literal
    // would end at "ab". The echo "[ab]" then shows that two bytes were sent.
    EXPECT_EQ(client.Post(server.baseUrl() + "/echo", headers, std::string("ab\0cd", 5), response), CURLE_OK);
    EXPECT_EQ(client.Post(server.baseUrl() + "/echo", {}, "second", response), CURLE_OK);
    // The client appends to the response text and does not replace it, so a caller that reuses a
    // string has to clear it between requests.
    EXPECT_EQ(response, "[ab][second]");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].headers.find("a")->second, "1");
    EXPECT_EQ(seen[0].headers.find("b")->second, "2");
    EXPECT_EQ(seen[0].headers.count("Accept"), 0u);
    // The second request passed no headers, and curl's default Accept is back: headers belong to
    // one request and do not stay with the client.
    EXPECT_EQ(seen[1].headers.find("Accept")->second, "*/*");

    curl_slist* list = nullptr;
    EXPECT_FALSE(FillCurlHeaderImpl(nullptr, headers, &list));
}

TEST(CHttpClient, TimeOutsAndRefusedConnections)
{
    CHttpClient client;
    client.SetConnectTimeOut(-1);
    client.setTimeOut(-5);
    // Negative time-outs are not stored as given; both settings become 3 seconds.
    EXPECT_EQ(client.connectTimeOut(), 3);
    EXPECT_EQ(client.timeOut(), 3);

    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply slow;
    // The answer comes after 2.5 s and the client gives up after 1 s. The upper bound of 2 s lies
    // below the delay, so passing it means that the client broke off and did not sit out the
    // server.
    slow.delayMs = 2500;
    server.setReply("GET", "/slow", slow);
    client.setTimeOut(1);
    std::string body;
    const auto start = Clock::now();
    EXPECT_EQ(client.Get(server.baseUrl() + "/slow", {}, body), CURLE_OPERATION_TIMEDOUT);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    // No status line arrived, so the code is 0. The same holds after the refused connection below,
    // on the same client object.
    EXPECT_EQ(client.responseCode(), 0);

    EXPECT_EQ(client.Get("http://127.0.0.1:" + std::to_string(refusedPort()) + "/", {}, body), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(client.responseCode(), 0);
}

// A service that answers without end: the body is cut off at the cap and nothing of it is handed back.
TEST(CHttpClient, AnAnswerAboveTheBodyCapIsAFailedTransferWithAnEmptyBody)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply big;
    big.status = 500;
    big.body.assign(20 * 1024 * 1024, 'e');
    server.setReply("GET", "/big", big);
    LocalServer::Reply fits;
    fits.body.assign(2000, 'f');
    server.setReply("GET", "/fits", fits);

    CHttpClient client;
    // A generous limit, so that the size of the 20 MiB body and not a slow machine ends the
    // transfer.
    client.setTimeOut(20);
    std::string body;
    EXPECT_NE(client.Get(server.baseUrl() + "/big", {}, body), CURLE_OK);
    EXPECT_TRUE(body.empty());
    // The same client works normally after a transfer that was cut off.
    EXPECT_EQ(client.Get(server.baseUrl() + "/fits", {}, body), CURLE_OK);
    EXPECT_EQ(body.size(), 2000u);

    // The page of 2000 bytes that has just fitted is now twice the cap and fails in the same way,
    // which shows that the setting applies to later requests.
    client.setMaxBodyBytes(1000);
    body.clear();
    EXPECT_NE(client.Get(server.baseUrl() + "/fits", {}, body), CURLE_OK);
    EXPECT_TRUE(body.empty());
}

TEST(CHttpClient, TlsVerifiesThePeerAgainstTheGivenCa)
{
    LocalServer server(LocalServer::Scheme::Https);
    ASSERT_TRUE(server.start());
    LocalServer::Reply ok;
    ok.body = "secret garden";
    server.setReply("GET", "/", ok);

    CHttpClient client;
    std::string body;
    // Without a CA path the test authority is unknown, for Gets() and Get() alike. The handshake
    // fails before any HTTP is sent, hence the empty request list below.
    EXPECT_EQ(client.Gets(server.baseUrl() + "/", {}, body, nullptr), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(client.Get(server.baseUrl() + "/", {}, body), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE(body.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(client.Gets(server.baseUrl() + "/", {}, body, server.caCertPath().c_str()), CURLE_OK);
    EXPECT_EQ(body, "secret garden");
    body.clear();
    EXPECT_EQ(client.Posts(server.baseUrl() + "/", {}, "x", body, server.caCertPath().c_str()), CURLE_OK);
    // A reply was set for GET alone, so this POST is answered with 404. That still proves the
    // point: an HTTP status can only arrive once the certificate has been accepted.
    EXPECT_EQ(client.responseCode(), 404);
}

} // namespace
