/*
 * Runs single transfers and the download manager against a local HTTPS server and checks result
 * codes, target files and leftover temporary files. The fixture gives each test a new server and
 * folder and points the process-wide CA setting at that server. A Gate stops a request inside the
 * server's handler, so that a test can act in the middle of a transfer, and an Outcome turns the
 * manager's callbacks into a value to wait for. The manager is one shared instance that outlives
 * the fixtures, so the tests wait for their outcomes before they end.
 */
#include "DownloadManager.h"
#include "Downloader.h"
#include "LocalServer.h"
#include "TempHome.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono;
using pelto::DownloadManager;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file. Where the
// difference matters, existence has to be checked separately.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

LocalServer::Reply reply(std::string body)
{
    LocalServer::Reply r;
    r.body = std::move(body);
    return r;
}

// Names in a folder that are temporary downloads.
int temporaryFiles(const std::string& folder)
{
    // The marker is searched in the whole path, so the folder's own name must not contain it.
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().string().find(".downloading") != std::string::npos)
            ++n;
    }
    return n;
}

// Holds a request in the server until the test opens it.
struct Gate
{
    // A promise can be fulfilled only once, so one Gate serves a single request.
    std::promise<void> arrived;
    std::promise<void> open;
    // Initialised from the member above, so the order of the two must stay. It is a shared future
    // because, unlike a plain one, it still can be waited on after its value was read.
    std::shared_future<void> opened { open.get_future().share() };
};

// The outcome of one manager download.
struct Outcome
{
    // Success and error fulfil the same promise, so a download that reported twice would throw
    // instead of passing unnoticed.
    std::promise<int> result; // 0 success, else the error code
    std::future<int> future { result.get_future() };

    // The callbacks keep a pointer to this object, so it must neither move nor end before the
    // download has answered.
    DownloadManager::SuccessFunc success()
    {
        return [this] { result.set_value(0); };
    }
    DownloadManager::ErrorFunc error()
    {
        return [this](int code) { result.set_value(code); };
    }
    // After ten seconds 99999 is returned, which matches no expected code, so the test fails
    // instead of hanging. Reading the future uses it up, so call this once per object.
    int wait() { return future.wait_for(seconds(10)) == std::future_status::ready ? future.get() : 99999; }
};

class Downloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        pelto::Downloader::setCaFile(server.caCertPath());
        pelto::Downloader::setVerbose(false);
        folder = home.path().toStdString() + "/dl";
        fs::create_directories(folder);
    }
    void TearDown() override { pelto::Downloader::setCaFile(""); }

    std::string url(const std::string& path) const { return server.baseUrl() + path; }
    // Counts what reached the server, which tells a shared or refused transfer from one that was
    // really requested.
    int count(const std::string& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // The handler refers to the caller's Gate, which must outlive the request, but owns a copy of
    // the body. The wait is limited to five seconds so that a test that fails before opening the
    // gate does not block the server for good.
    void holdAt(const std::string& path, Gate& gate, std::string body)
    {
        server.setHandler("GET", path, [&gate, body](const LocalServer::Request&) {
            gate.arrived.set_value();
            gate.opened.wait_for(seconds(5));
            LocalServer::Reply reply;
            reply.body = body;
            return reply;
        });
    }

    TempHome home;
    LocalServer server { LocalServer::Scheme::Https };
    std::string folder;
};

} // namespace

TEST_F(Downloads, ResultsOfSingleTransfers)
{
    LocalServer::Reply ok;
    ok.body = "payload";
    server.setReply("GET", "/ok", ok);
    LocalServer::Reply missing;
    missing.status = 404;
    missing.body = "not here";
    server.setReply("GET", "/missing", missing);
    LocalServer::Reply emptyMissing;
    emptyMissing.status = 404;
    server.setReply("GET", "/empty404", emptyMissing);
    server.setReply("GET", "/empty", LocalServer::Reply {});

    // A body decides how an HTTP error is reported: the 404 with text gives 404, the one without
    // gives -2. An empty success counts as a failure as well, also with -2, and so does a
    // connection that cannot be made.
    const struct
    {
        std::string url;
        int result;
        bool targetWritten;
    } cases[] = {
        { url("/ok"), 0, true }, { url("/missing"), 404, false }, { url("/empty404"), -2, false },
        { url("/empty"), -2, false }, { "https://127.0.0.1:1/closed", -2, false },
        { "file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL, false }, // only https and loopback http are fetched
    };
    for (const auto& c : cases) {
        const std::string target = folder + "/target.bin";
        // Without this the file written by the first case would still be there for the later ones.
        fs::remove(target);
        pelto::IDownloader* downloader = pelto::IDownloader::createDownloader();
        EXPECT_EQ(downloader->download(c.url, target, nullptr), c.result) << c.url;
        downloader->releaseDownloader();
        EXPECT_EQ(fs::exists(target), c.targetWritten) << c.url;
        EXPECT_EQ(temporaryFiles(folder), 0) << c.url;
    }
    // The last case removed the target and wrote none, so the missing file reads as an empty
    // string.
    EXPECT_EQ(readAll(folder + "/target.bin"), "");
    pelto::IDownloader::releaseDownloader(nullptr);
}

TEST_F(Downloads, PeerIsVerified)
{
    server.setReply("GET", "/ok", reply("payload"));
    pelto::Downloader::setCaFile(""); // the system's authorities do not know the test CA
    pelto::Downloader downloader;
    EXPECT_EQ(downloader.download(url("/ok"), folder + "/t", nullptr), -2);
    EXPECT_FALSE(fs::exists(folder + "/t"));
    EXPECT_EQ(count("/ok"), 0); // the handshake failed before any request
}

TEST_F(Downloads, ProgressAnsweringFalseAbortsAndLeavesNoTemporaryFile)
{
    // These 8388608 bytes are far more than arrives at once, so the transfer is still running when
    // the first bytes are reported.
    server.setReply("GET", "/big", reply(std::string(8 << 20, 'b')));
    pelto::Downloader downloader;
    double seenTotal = 0;
    const int result = downloader.download(url("/big"), folder + "/big", [&](double total, double received) {
        seenTotal = total;
        // Answers true while nothing has arrived, so connecting goes on, and false with the first
        // bytes, which aborts.
        return received <= 0;
    });
    EXPECT_EQ(result, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(seenTotal, double(8 << 20));
    EXPECT_FALSE(fs::exists(folder + "/big"));
    EXPECT_EQ(temporaryFiles(folder), 0);
}

TEST_F(Downloads, TargetIsReplacedOnlyWhenTheTransferCompleted)
{
    const std::string target = folder + "/doc.txt";
    // The temporary stream is closed at the end of this statement, so the old text is on disk
    // before the transfer starts.
    std::ofstream(target) << "old";
    Gate gate;
    holdAt("/doc", gate, "new");
    // The download blocks until it is finished, so it needs a thread of its own while this one
    // inspects the folder.
    auto done = std::async(std::launch::async, [&] {
        pelto::Downloader downloader;
        return downloader.download(url("/doc"), target, nullptr, 5);
    });
    // From here on the request is held in the server: the transfer has begun but no byte of the
    // body has been sent.
    ASSERT_EQ(gate.arrived.get_future().wait_for(seconds(5)), std::future_status::ready);
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(temporaryFiles(folder), 1);
    gate.open.set_value();
    EXPECT_EQ(done.get(), 0);
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(temporaryFiles(folder), 0);
}

TEST(Downloader, TemporaryNamesAreUniquePerTransfer)
{
    const std::string a = pelto::Downloader::temporaryPathFor("x/b.zip");
    const std::string b = pelto::Downloader::temporaryPathFor("x/b.zip");
    EXPECT_NE(a, b);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // the temporary file lies beside its target. The suffix compared below is 12 characters long.
    EXPECT_EQ(a.rfind("x/b.zip", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 12), ".downloading");
}

TEST_F(Downloads, TwoRequestsForOneUrlShareOneTransferAndBothAreAnswered)
{
    Gate gate;
    holdAt("/shared", gate, "shared body");
    DownloadManager* manager = DownloadManager::getInstance();
    Outcome first;
    Outcome second;
    const std::string u = url("/shared");
    const int id = manager->download(u, folder + "/one", first.success(), first.error(), nullptr, 0);
    // The second request must meet a running transfer, so it is made only once the first is held
    // in the server.
    ASSERT_EQ(gate.arrived.get_future().wait_for(seconds(5)), std::future_status::ready);
    EXPECT_EQ(manager->GetId(u), id);
    EXPECT_EQ(manager->download(u, folder + "/two", second.success(), second.error(), nullptr, 0), id);
    gate.open.set_value();

    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    // One request served both targets.
    EXPECT_EQ(count("/shared"), 1);
    EXPECT_EQ(readAll(folder + "/one"), "shared body");
    EXPECT_EQ(readAll(folder + "/two"), "shared body");
    EXPECT_EQ(manager->GetId(u), -1);
    EXPECT_EQ(temporaryFiles(folder), 0);

    Outcome again; // a finished URL starts a new transfer under a new id
    // Replaces the holding handler, whose Gate is used up, before the same path is requested
    // again.
    server.setReply("GET", "/shared", reply("again"));
    EXPECT_GT(manager->download(u, folder + "/one", again.success(), again.error(), nullptr, 0), id);
    EXPECT_EQ(again.wait(), 0);
    EXPECT_EQ(readAll(folder + "/one"), "again");
}

TEST_F(Downloads, StopAllAbortsTransfersInFlightOnly)
{
    Gate gate;
    // A body of 4 MB leaves plenty to receive if the answer starts before the stop takes effect.
    holdAt("/slow", gate, std::string(4 << 20, 's'));
    DownloadManager* manager = DownloadManager::getInstance();
    Outcome stopped;
    manager->download(url("/slow"), folder + "/slow", stopped.success(), stopped.error(), nullptr, 0);
    ASSERT_EQ(gate.arrived.get_future().wait_for(seconds(5)), std::future_status::ready);
    // Stopping comes before the gate is opened; in the other order the transfer might finish
    // first.
    manager->stopAll();
    gate.open.set_value();
    const int code = stopped.wait();
    // The code depends on how far the transfer had come when it was stopped, so both are accepted.
    EXPECT_TRUE(code == -2 || code == CURLE_ABORTED_BY_CALLBACK) << code;
    EXPECT_FALSE(fs::exists(folder + "/slow"));
    EXPECT_EQ(temporaryFiles(folder), 0);

    // The stop must not stick to the manager: a download requested afterwards has to succeed.
    server.setReply("GET", "/after", reply("after stop"));
    Outcome later;
    manager->download(url("/after"), folder + "/after", later.success(), later.error(), nullptr, 0);
    EXPECT_EQ(later.wait(), 0);
    EXPECT_EQ(readAll(folder + "/after"), "after stop");
}

TEST_F(Downloads, ManagerReportsFailuresAndTheCallersProgressAnswer)
{
    DownloadManager* manager = DownloadManager::getInstance();
    Outcome missing;
    manager->download(url("/nothing"), folder + "/n", missing.success(), missing.error(), nullptr, 0);
    EXPECT_EQ(missing.wait(), -2); // the server's 404 carries no body

    server.setReply("GET", "/big", reply(std::string(8 << 20, 'b')));
    Outcome cancelled;
    // The caller's false must pass through the manager to the transfer and come back as the abort
    // code through the error callback.
    manager->download(
        url("/big"), folder + "/big", cancelled.success(), cancelled.error(),
        [](double, double received) { return received <= 0; }, 0);
    EXPECT_EQ(cancelled.wait(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_FALSE(fs::exists(folder + "/big"));
}
