// File uploads: through Qt's access manager and through the upload framework stand-in.
#include "LocalServer.h"
#include "NetRequestData.h"
#include "NetTestSupport.h"
#include "NetworkManager.h"
#include "NetworkReply_Qiniu.h"

#include <stowra/StowraUpload.h>

#include <QDir>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Points the upload framework at an endpoint for the lifetime of the object.
class UploadEndpoint
{
public:
    // The value is replaced if one exists, and the destructor clears the variable instead of
    // restoring an earlier value. Two of these objects must therefore not be nested: the end of
    // the inner one would leave the outer one without an endpoint.
    explicit UploadEndpoint(const std::string& url) { setenv("STOWRA_UPLOAD_URL", url.c_str(), 1); }
    ~UploadEndpoint() { unsetenv("STOWRA_UPLOAD_URL"); }
};

TEST(UploadFile, RefusesMissingEmptyAndUnreadableFiles)
{
    const QString empty = nettest::writeFile("empty.bin", QByteArray());
    const QString folder = QDir::tempPath(); // exists, has a size, but cannot be read as a file
    const std::pair<QString, QString> cases[] = {
        { "/nonexistent/upload.bin", " not exist!" },
        { empty, " size 0!" },
        { folder, " cannot opened!" },
    };
    // Each case has its own manager, counter and message capture, so a late signal or message from
    // one file cannot be counted for the next.
    for (const auto& c : cases) {
        NetworkManager manager;
        int results = 0;
        QObject::connect(&manager, &NetworkManager::uploadFileResult, [&results] { ++results; });
        nettest::MessageCapture capture;
        NetRequestData request("http://127.0.0.1:1/upload");
        EXPECT_FALSE(manager.UploadFile(c.first, request)) << c.first.toStdString();
        EXPECT_TRUE(capture.contains("uploadFile faild! file " + c.first + c.second)) << c.first.toStdString();
        // The predicate never holds, so this wait lasts its whole timeout. It gives a result
        // signal delivered through the event loop the chance to arrive before the count is
        // checked.
        nettest::waitUntil([] { return false; }, 20);
        EXPECT_EQ(results, 0);
    }
}

TEST(UploadFile, PostsTheFileWithProgressAndResult)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    // The lambda is called on the spot, so setReply gets a finished Reply and not a function.
    server.setReply("POST", "/upload", [] {
        LocalServer::Reply r;
        r.body = "stored";
        return r;
    }());
    // Since 7 and 256 have no common factor, the pattern runs through all 256 byte values before
    // it repeats, 800 times in these 204800 bytes. Zero bytes are among them, so a body cut at a
    // zero or handled as text would not match.
    QByteArray contents(200 * 1024, '\0');
    for (int i = 0; i < contents.size(); ++i)
        contents[i] = char(i * 7);
    const QString path = nettest::writeFile("photo.bin", contents);

    NetworkManager manager;
    QList<QPair<qlonglong, qlonglong>> progress;
    QByteArray body;
    QVariant status;
    bool done = false;
    QObject::connect(&manager, &NetworkManager::uploadFileProgress, [&progress](qlonglong sent, qlonglong total) {
        progress.append({ sent, total });
    });
    // Body and status are copied out while the signal is handled, so nothing after the wait
    // touches the reply. The flag is set last because it ends the wait.
    QObject::connect(&manager, &NetworkManager::uploadFileResult, [&](QNetworkReply* reply) {
        body = reply->readAll();
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        done = true;
    });
    NetRequestData request(QString::fromStdString(server.baseUrl()) + "/upload",
        NetRequestData::KnownHeaders { { QNetworkRequest::ContentTypeHeader, "application/octet-stream" } });
    ASSERT_TRUE(manager.UploadFile(path, request));
    ASSERT_TRUE(nettest::waitUntil([&done] { return done; }));
    EXPECT_EQ(status.toInt(), 200);
    EXPECT_EQ(body, "stored");
    // Only the final report of 204800 out of 204800 is required; how many steps come before it is
    // left open.
    const QPair<qlonglong, qlonglong> whole(contents.size(), contents.size());
    EXPECT_TRUE(progress.contains(whole)) << progress.size();
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, contents.toStdString());
    // The request above names no app parameter, so this value has to be added on the way out.
    EXPECT_EQ(seen[0].params.find("app")->second, nettest::kApp);
}

TEST(UploadQiniu, FrameworkResultsBecomeCodes)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    server.setReply("POST", "/ok", [] {
        LocalServer::Reply r;
        r.body = "key stored";
        return r;
    }());
    server.setReply("POST", "/denied", [] {
        LocalServer::Reply r;
        r.status = 403;
        r.body = "no token";
        return r;
    }());
    // The inner server receives a port and is destroyed at the end of the block, which leaves a
    // number on which it no longer listens for the third case.
    int closedPort = 0;
    {
        LocalServer gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    const QString path = nettest::writeFile("homework.txt", "page one");

    // An empty message means that the text is not compared. The last field tells whether the
    // "upload_error code" line is expected, which holds for the 403 answer but neither for success
    // nor for the failed connection.
    struct Case
    {
        std::string endpoint;
        int code;
        QString message;
        bool debugLine;
    };
    const Case cases[] = {
        { server.baseUrl() + "/ok", 200, "key stored", false },
        { server.baseUrl() + "/denied", 403, "no token", true },
        { "http://127.0.0.1:" + std::to_string(closedPort) + "/", 101, "", false },
    };
    for (const Case& c : cases) {
        // Declared before the manager and so destroyed after it: the variable stays set until the
        // manager is gone.
        UploadEndpoint endpoint(c.endpoint);
        nettest::MessageCapture capture;
        NetworkManager manager;
        NetworkReply_Qiniu* result = nullptr;
        QObject::connect(&manager, &NetworkManager::uploadFileResult_Qiniu,
            [&result](NetworkReply_Qiniu* reply) { result = reply; });
        EXPECT_TRUE(manager.UploadFile_Qiniu(path, "hw/1.txt"));
        // This has to be an ASSERT, because the lines below dereference the pointer.
        ASSERT_TRUE(nettest::waitUntil([&result] { return result != nullptr; })) << c.endpoint;
        EXPECT_EQ(result->code(), c.code) << c.endpoint;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result->message(), c.message) << c.endpoint;
        }
        // Both names travel as dynamic properties of the reply. A property that was not set would
        // give an empty string and fail here.
        EXPECT_EQ(result->property("localName").toString(), path);
        EXPECT_EQ(result->property("serverName").toString(), "hw/1.txt");
        EXPECT_EQ(capture.contains("upload_error code: " + QString::number(c.code)), c.debugLine) << c.endpoint;
    }
    const auto seen = server.requests();
    // Three uploads but two requests, since the third one went to the closed port. The first entry
    // belongs to the "/ok" case.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].params.find("key")->second, "hw/1.txt");
    EXPECT_EQ(seen[0].body, "page one");
}

TEST(UploadQiniu, TwoUploadsEndWithTheirManager)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    UploadEndpoint endpoint(server.baseUrl() + "/any");
    server.setReply("POST", "/any", LocalServer::Reply());
    const QString path = nettest::writeFile("two.txt", "x");
    // The counter lives outside the block because the connected lambda refers to it for as long as
    // the manager exists.
    int results = 0;
    {
        NetworkManager manager;
        QObject::connect(&manager, &NetworkManager::uploadFileResult_Qiniu, [&results] { ++results; });
        manager.UploadFile_Qiniu(path, "a");
        manager.UploadFile_Qiniu(path, "b");
        ASSERT_TRUE(nettest::waitUntil([&results] { return results == 2; }));
    } // both upload threads are told to quit and waited for here
    // Runs the event loop once more after the manager's end, so that an event still queued for it
    // would show up here.
    nettest::waitUntil([] { return false; }, 20);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(Stowra, AnswerBufferAndMissingSettings)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    server.setReply("POST", "/long", [] {
        LocalServer::Reply r;
        r.body = std::string(300, 'x');
        return r;
    }());
    const QByteArray path = nettest::writeFile("s.txt", "s").toUtf8();

    // The buffer has to be larger than the 256 bytes announced to the call: strlen below needs a
    // zero at index 256, which comes from this filling.
    std::vector<char> answer(1024, '\0');
    unsetenv("STOWRA_UPLOAD_URL");
    EXPECT_EQ(upload_qiniu(path.constData(), "k", answer.data(), 256), -1);

    UploadEndpoint endpoint(server.baseUrl() + "/long");
    // Cleared again so that the length measured below comes from this call alone.
    std::fill(answer.begin(), answer.end(), '\0');
    EXPECT_EQ(upload_qiniu(path.constData(), "k", answer.data(), 256), 200);
    EXPECT_EQ(std::strlen(answer.data()), 256u); // all 256 announced bytes used, the zero follows in the buffer
    // The endpoint is still set here, so this -1 is owed to the missing file and not to the
    // setting.
    EXPECT_EQ(upload_qiniu("/nonexistent/file", "k", answer.data(), 256), -1);
}

} // namespace
