// The worker-thread front: replies, error mapping, analytics, lifetime of managers.
#include "CCurlNetworkReply.h"
#include "LocalServer.h"
#include "NetRequestData.h"
#include "NetTestSupport.h"
#include "NetworkManager.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the handler saw of a reply, copied out because the reply itself is deleted afterwards. The
// count tells a missing result from a repeated one.
struct Result
{
    int count = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    QVariant status;
    QByteArray readOnce, readAgain, ownAll;
};

// One manager per request, as callers use it; the result is read on this (the GUI) thread.
class Call
{
public:
    explicit Call(bool post = false)
        : m_manager(new NetworkManager)
        , m_context(new QObject)
    {
        // The handler captures this, so it is tied to m_context, which dies with the call and
        // takes the connection along. The context also belongs to the test's thread, so results
        // are handled there.
        auto handler = [this](QNetworkReply* reply) {
            ++m_result.count;
            m_result.error = reply->error();
            m_result.errorString = reply->errorString();
            m_result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // The limit of 1 MiB is above any body used here, so the first read takes everything
            // and the second shows whether the data counts as consumed.
            m_result.readOnce = reply->read(1 << 20);
            m_result.readAgain = reply->read(1 << 20);
            // QIODevice::readAll() is not virtual, so the class's own version is reached only
            // through the cast. It answers the whole body even after the reads above have used it
            // up.
            m_result.ownAll = static_cast<CCurlNetworkReply*>(reply)->readAll();
            // The reply is still emitting or being delivered at this point, so it is deleted
            // later, by the event handling in waitUntil().
            reply->deleteLater();
        };
        if (post)
            QObject::connect(m_manager, &NetworkManager::postResult, m_context.get(), handler);
        else
            QObject::connect(m_manager, &NetworkManager::getResult, m_context.get(), handler);
    }
    // The manager goes first, while the context and the result that the handler writes to still
    // exist.
    ~Call() { delete m_manager; }

    NetworkManager* manager() { return m_manager; }
    const Result& result() const { return m_result; }
    bool wait(int timeoutMs = 5000)
    {
        return nettest::waitUntil([this] { return m_result.count > 0; }, timeoutMs);
    }

private:
    NetworkManager* m_manager;
    std::unique_ptr<QObject> m_context;
    Result m_result;
};

LocalServer::Reply reply(int status, const std::string& body, int delayMs = 0)
{
    LocalServer::Reply r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

class NetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override
    {
        // Workers can outlive the manager that started them. Waiting for them here keeps the
        // server, a member destroyed after TearDown(), up until the last transfer has ended, and
        // starts the next test with none running.
        EXPECT_TRUE(nettest::waitUntil([] { return NetworkManager::runningWorkers() == 0; }));
    }

    QString url(const char* path) const { return QString::fromStdString(server.baseUrl()) + path; }

    LocalServer server;
};

TEST_F(NetworkManagerTest, NotFoundWithBodyIsNoError)
{
    server.setReply("GET", "/missing", reply(404, "nothing here"));
    Call call;
    NetRequestData request(url("/missing"));
    EXPECT_TRUE(call.manager()->Get(request));
    ASSERT_TRUE(call.wait());
    const Result& r = call.result();
    // An HTTP error status is not a network error: the transfer worked, and callers have to check
    // the status attribute to notice the 404.
    EXPECT_EQ(r.error, QNetworkReply::NoError);
    EXPECT_EQ(r.status.toInt(), 404);
    EXPECT_EQ(r.readOnce, "nothing here");
    EXPECT_TRUE(r.readAgain.isEmpty());
    EXPECT_EQ(r.ownAll, "nothing here");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].headers.find("User-Agent")->second.find("LumoVenxo/"), std::string::npos);
    EXPECT_EQ(seen[0].params.find("app")->second, nettest::kApp);
}

TEST_F(NetworkManagerTest, QueryValuesArriveIntact)
{
    server.setReply("GET", "/q", reply(200, "ok"));
    const QString tricky = QString::fromUtf8("1+1=2 & more \xE4\xB8\xAD\xC3\xBC #x");
    Call call;
    NetRequestData request(url("/q"), QMap<QString, QString> { { "q", tricky }, { "plain", "v" } });
    call.manager()->Get(request);
    ASSERT_TRUE(call.wait());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The server has decoded the values, so comparing with the original text covers the whole way
    // there; the count rules out a parameter sent twice.
    EXPECT_EQ(seen[0].params.count("q"), 1u);
    EXPECT_EQ(QString::fromStdString(seen[0].params.find("q")->second), tricky);
    EXPECT_EQ(seen[0].params.find("plain")->second, "v");
}

// The request body is a text (libcurl takes its length from it); the reply keeps every byte (a picture's too).
TEST_F(NetworkManagerTest, PostSendsTextUpToZeroAndKeepsTheWholeReply)
{
    server.setHandler("POST", "/post",
        [](const LocalServer::Request& r) { return reply(201, "got:" + r.body + std::string("\0tail", 5)); });
    Call call(true);
    NetRequestData request(url("/post"));
    call.manager()->Post(request, QByteArray("abc\0def", 7));
    ASSERT_TRUE(call.wait());
    EXPECT_EQ(call.result().status.toInt(), 201);
    // Of the 7 bytes posted, "abc" arrives, as the text ends at the zero. The answer is 4 + 3 + 5
    // = 12 bytes long, and its own zero byte survives.
    EXPECT_EQ(call.result().ownAll, QByteArray("got:abc\0tail", 12));
}

TEST_F(NetworkManagerTest, TransferFailuresMapToNetworkErrors)
{
    LocalServer::Reply hangUp;
    hangUp.closeWithoutAnswer = true;
    server.setReply("GET", "/hangup", hangUp);
    int closedPort = 0;
    {
        LocalServer gone;
        // The inner scope releases the port again, so connecting to it is refused.
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    LocalServer tls(LocalServer::Scheme::Https);
    ASSERT_TRUE(tls.start());

    struct Case
    {
        QString address;
        QNetworkReply::NetworkError error;
    };
    const Case cases[] = {
        { url("/hangup"), QNetworkReply::UnknownNetworkError },
        { QString("http://127.0.0.1:%1/").arg(closedPort), QNetworkReply::HostNotFoundError },
        // The front trusts only the system's authorities: the test CA is unknown to it.
        { QString::fromStdString(tls.baseUrl()) + "/", QNetworkReply::SslHandshakeFailedError },
    };
    for (const Case& c : cases) {
        Call call;
        NetRequestData request(c.address);
        call.manager()->Get(request);
        ASSERT_TRUE(call.wait()) << c.address.toStdString();
        EXPECT_EQ(call.result().error, c.error) << c.address.toStdString();
        EXPECT_EQ(call.result().status.toInt(), 0) << c.address.toStdString();
        EXPECT_FALSE(call.result().errorString.isEmpty());
    }
}

TEST_F(NetworkManagerTest, SlowServerTimesOutAfterThreeSeconds)
{
    server.setReply("GET", "/slow", reply(200, "too late", 4000));
    // The outbox keeps lines from earlier tests, so the test compares counts and does not expect a
    // single line. Code 28 is curl's operation time-out.
    const int before = nettest::analyticsLines("curl errorCode:28, msg:").size();
    QElapsedTimer timer;
    timer.start();
    Call call;
    NetRequestData request(url("/slow"));
    call.manager()->Get(request);
    // Waits longer than the server's delay of 4 s, so if the time-out failed, the late answer
    // would still arrive and the checks below would show what came instead.
    ASSERT_TRUE(call.wait(6000));
    const qint64 took = timer.elapsed();
    EXPECT_GE(took, 2800);
    // The upper bound stays below the 4 s delay, so the result must come from the manager's own
    // limit of about 3 s.
    EXPECT_LT(took, 3900);
    EXPECT_EQ(call.result().error, QNetworkReply::TimeoutError);
    EXPECT_EQ(call.result().status.toInt(), 0);
    EXPECT_TRUE(call.result().errorString.contains("Timeout")) << call.result().errorString.toStdString();
    const QStringList lines = nettest::analyticsLines("curl errorCode:28, msg:");
    EXPECT_EQ(lines.size(), before + 1);
    if (!lines.isEmpty()) {
        EXPECT_TRUE(lines.last().contains("curl errorCode:28, msg:" + call.result().errorString));
    }
}

TEST_F(NetworkManagerTest, DeletedManagerGetsNothingAndNewManagersOnlyTheirOwn)
{
    // The delays are staggered: the orphan's answer comes last, and "yours" is ready before "mine"
    // although it was requested later. Results handed out by order of arrival would go to the
    // wrong call.
    server.setReply("GET", "/late", reply(200, "late", 300));
    server.setReply("GET", "/mine", reply(200, "mine", 100));
    server.setReply("GET", "/yours", reply(200, "yours"));

    int orphanResults = 0;
    QObject context;
    auto* doomed = new NetworkManager;
    QObject::connect(
        doomed, &NetworkManager::getResult, &context, [&orphanResults](QNetworkReply*) { ++orphanResults; });
    NetRequestData late(url("/late"));
    doomed->Get(late);
    // Deleted with the transfer under way. The context stays alive, so a result that was still
    // delivered would be counted.
    delete doomed;

    // Managers made afterwards (one may reuse the address) each receive exactly their own result.
    Call first;
    Call second;
    NetRequestData mine(url("/mine"));
    NetRequestData yours(url("/yours"));
    first.manager()->Get(mine);
    second.manager()->Get(yours);
    ASSERT_TRUE(first.wait());
    ASSERT_TRUE(second.wait());
    // Waits for the orphaned worker too; checking right after the two calls would pass before its
    // 300 ms were over.
    ASSERT_TRUE(nettest::waitUntil([] { return NetworkManager::runningWorkers() == 0; }));
    nettest::waitUntil([] { return false; }, 100); // let any stray queued result arrive

    EXPECT_EQ(orphanResults, 0);
    EXPECT_EQ(first.result().count, 1);
    EXPECT_EQ(first.result().ownAll, "mine");
    EXPECT_EQ(second.result().count, 1);
    EXPECT_EQ(second.result().ownAll, "yours");
    EXPECT_EQ(server.requests().size(), 3u); // the orphaned transfer still ran
}

} // namespace
