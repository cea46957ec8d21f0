/*
 * Follows analytics records from the Sdk that builds them to the collector that receives them. A
 * Consumer queues records and stages them in a file, and a flush sends them as an encoded batch
 * that can be decoded again. LocalServer plays the collector over HTTPS, and its requests show
 * what arrived. The CA file is set for all HttpSenders of a process at once, so tests set it
 * before sending. The last tests use a forked child and separate stager processes, because they
 * are about how processes end and share a staging path.
 */
#include "AnalyticsTestSupport.h"
#include "Consumer.h"
#include "DefaultConsumer.h"
#include "HttpSender.h"
#include "Sdk.h"
#include "TempHome.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sensors_analytics;

namespace {

// The number goes into both the time and the property, so records can be told apart and their
// order compared as text: record(2) has time 1002 and n "2".
std::string record(int n)
{
    return "{\"type\":\"track\",\"event\":\"e\",\"time\":" + std::to_string(1000 + n) + ",\"properties\":{\"n\":\""
        + std::to_string(n) + "\"}}";
}

// A missing file gives an empty string, the same as an empty one.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(SensorsKit, BatchBodyRoundTrips)
{
    // The text holds characters that have a meaning in a form body, such as the ampersand, the
    // equals sign, the plus and the blank. They would come back changed if the encoding left them
    // bare.
    const std::string json = "[{\"a\":\"b c&d=e+\\u00e9\"}]";
    const std::string body = BatchCodec::Encode(json);
    EXPECT_EQ(body.rfind("data_list=", 0), 0u);
    EXPECT_NE(body.find("&gzip=1"), std::string::npos);
    EXPECT_EQ(BatchCodec::Decode(body), json);
    // Input that is not gzip gives an empty string, not an exception.
    EXPECT_EQ(BatchCodec::Gunzip("not gzip"), "");
    // Lengths 0 to 4 cover each padding case: one byte needs two padding signs, two bytes need
    // one, three need none, and the fourth starts a new group.
    for (const std::string s : { "", "a", "ab", "abc", "abcd" })
        EXPECT_EQ(BatchCodec::Base64Decode(BatchCodec::Base64Encode(s)), s);
}

TEST(SensorsKit, QueueKeepsTheNewestAndSurvivesInTheStagingFile)
{
    TempHome home;
    ConsumerOptions options;
    options.stagingFile = home.path().toStdString() + "/Report.dat";
    // Seven records go in, so the oldest two, 0 and 1, are pushed out.
    options.maxStaged = 5;
    {
        Consumer consumer(options);
        for (int i = 0; i < 7; ++i)
            consumer.Add(record(i));
        EXPECT_EQ(consumer.QueuedRecords(),
            (std::vector<std::string> { record(2), record(3), record(4), record(5), record(6) }));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(consumer.FlushPart(30, false)); // no collector configured: nothing is lost
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "and no send was tried that could fail";
        EXPECT_EQ(consumer.QueuedCount(), 5u);
    }
    // The first consumer is gone by now, so these records can only come from the staging file.
    Consumer next(options);
    EXPECT_EQ(
        next.QueuedRecords(), (std::vector<std::string> { record(2), record(3), record(4), record(5), record(6) }));
    // The first argument caps how many records are taken and the second says whether a failed
    // flush drops them. Two of five go here, while the flush above, with false, kept all five.
    EXPECT_FALSE(next.FlushPart(2, true)); // dropped on failure
    EXPECT_EQ(next.QueuedRecords(), (std::vector<std::string> { record(4), record(5), record(6) }));
    // The file follows the queue: the dropped records are gone from it as well.
    EXPECT_EQ(readAll(next.StagingFile()), record(4) + "\n" + record(5) + "\n" + record(6) + "\n");
}

TEST(SensorsKit, SenderVerifiesTheCollectorAndKeepsTheLastStatus)
{
    LocalServer server(LocalServer::Scheme::Https);
    ASSERT_TRUE(server.start());
    LocalServer::Reply ok;
    server.setReply("POST", "/sa", ok);
    LocalServer::Reply busy;
    busy.status = 503;
    server.setReply("POST", "/busy", busy);

    HttpSender sender(server.baseUrl() + "/sa");
    HttpSender::SetCaFile("");
    EXPECT_FALSE(sender.Send("[]")); // the test CA is not among the system's
    // The connection fails before there is an HTTP answer, so there is no status to keep.
    EXPECT_EQ(sender.LastStatus(), 0);

    HttpSender::SetCaFile(server.caCertPath());
    EXPECT_TRUE(sender.Send("[{\"x\":1}]"));
    EXPECT_EQ(sender.LastStatus(), 200);
    const auto requests = server.requests();
    // Two sends were made but one request arrived, so the batch was not handed over to the server
    // that failed verification.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(BatchCodec::Decode(requests[0].body), "[{\"x\":1}]");

    HttpSender failing(server.baseUrl() + "/busy");
    EXPECT_FALSE(failing.Send("[]"));
    EXPECT_EQ(failing.LastStatus(), 503);
    // The setting is shared by all senders and would otherwise carry over into later tests.
    HttpSender::SetCaFile("");
}

TEST(SensorsKit, RecordsCarryTypeEventTimeAndProperties)
{
    Properties properties;
    properties.SetString("a", "1");
    properties.SetString("b", "2");
    properties.SetString("a", "3"); // replaced in place
    const std::string text = Sdk::BuildRecord("ev", properties, "id1", false, 1700000000123LL);
    cJSON* parsed = cJSON_Parse(text.c_str());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(ReceivedRecords::text(parsed, "type"), "track");
    EXPECT_EQ(ReceivedRecords::text(parsed, "event"), "ev");
    EXPECT_EQ(ReceivedRecords::text(parsed, "distinct_id"), "id1");
    // A double holds whole numbers up to 2^53 exactly, so the milliseconds can be compared without
    // a tolerance.
    EXPECT_EQ(cJSON_GetObjectItem(parsed, "time")->valuedouble, 1700000000123.0);
    // Two keys in their first order show that setting "a" again did not append a third.
    EXPECT_EQ(ReceivedRecords::propertyKeys(parsed), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(ReceivedRecords::property(parsed, "a"), "3");
    // The parsed tree belongs to the caller and must be freed here.
    cJSON_Delete(parsed);

    EXPECT_FALSE(Sdk::Init("", "", "", false, 100)); // the distinct id is required
    EXPECT_FALSE(Sdk::Init("", "", std::string(256, 'x'), false, 100));
}

// A process that ends (exit, static destructors) while a flush of the kit is on the wire must end cleanly, and the
// batch still reaches the collector.
TEST(SensorsKit, ProcessEndsCleanlyWhileAFlushIsOnTheWire)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator may be locked by another thread at the fork (the child then hangs), and its leak
    // check would report the parent's objects the child inherits without their threads.
    GTEST_SKIP() << "a forked child of a multi-threaded process under AddressSanitizer";
#endif
    LocalServer collector(LocalServer::Scheme::Https);
    // The collector has to be up before the fork, so that the child knows its address. It goes on
    // serving in the parent, since fork copies only the calling thread.
    ASSERT_TRUE(collector.start());
    LocalServer::Reply slow;
    // The late answer keeps the request open while the child is already exiting.
    slow.delayMs = 200;
    collector.setReply("POST", "/sa", slow);
    TempHome home;
    const std::string staging = home.path().toStdString() + "/Report.dat";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through an exit call. If it returned, it would run the rest of the test
    // program a second time.
    if (child == 0) {
        HttpSender::SetCaFile(collector.caCertPath());
        // The helper's consumer, flushed from a thread of its own as the helper's analytics loop does.
        const auto factory = [](const ConsumerOptions& o) { return std::unique_ptr<Consumer>(new DefaultConsumer(o)); };
        // The separate exit code marks a failed setup and ends the child without running static
        // destructors.
        if (!Sdk::Init(staging, collector.baseUrl() + "/sa", "d1", false, 100, factory))
            std::_Exit(3);
        Properties properties;
        properties.SetString("n", "on the wire");
        Sdk::Track("e", properties);
        // The thread is detached, so nothing joins it and the process can end while the flush
        // still runs.
        std::thread([] { Sdk::Flush(); }).detach();
        // Waits until the queue is empty, so that the exit does not come before the flush has
        // taken the record.
        while (Sdk::GetConsumer()->QueuedCount() > 0)
            std::this_thread::yield();
        // std::exit runs the static destructors, which is the part under test; _Exit would skip
        // them.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash while ending shows up as a signal and not as an exit code, so the two are checked
    // apart.
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    ReceivedRecords received(collector.requests());
    EXPECT_TRUE(received.find("n", "on the wire"));
}

TEST(SensorsKit, StagingFileKeepsToItsByteLimitsAndNeverFollowsALink)
{
    TempHome home;
    const std::string root = home.path().toStdString();
    ConsumerOptions options;
    options.stagingFile = root + "/Report.dat";
    options.maxRecordBytes = 1000;
    options.maxStagedBytes = 4000;
    const std::string big(10 * 1024 * 1024, 'x');
    // The text around the filling takes 8 bytes, so the result is exactly n bytes long. n must be
    // at least 8, or the subtraction wraps around.
    auto sized = [](std::size_t n) { return "{\"p\":\"" + std::string(n - 8, 'y') + "\"}"; };
    {
        testing::internal::CaptureStderr();
        Consumer consumer(options);
        for (int i = 0; i < 30; ++i)
            consumer.Add("{\"p\":\"" + big + "\"}");
        for (int i = 0; i < 10; ++i)
            consumer.Add(sized(900));
        const std::string err = testing::internal::GetCapturedStderr();
        // With its newline a record takes 901 bytes. Four make 3604 and a fifth would pass 4000,
        // so six of the ten are dropped, though only the first drop is reported.
        EXPECT_EQ(consumer.QueuedCount(), 4u);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "one line for the refused, one for the dropped";
        EXPECT_NE(err.find("dropped 1 oldest records over the byte limit"), std::string::npos) << err;
    }
    // The process id in the name gives each process a staging file of its own.
    const std::string own = options.stagingFile + "." + std::to_string(::getpid());
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_LE(st.st_size, 4000);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A file a former run left beyond the limits (over-long lines among them) is read in pieces.
    {
        std::ofstream out(options.stagingFile, std::ios::trunc);
        for (int i = 0; i < 20; ++i)
            out << (i % 2 ? sized(900) : big) << '\n';
    }
    Consumer next(options);
    // Ten of the twenty lines are within the record limit, and again only four fit into 4000
    // bytes.
    EXPECT_EQ(next.QueuedCount(), 4u);
    EXPECT_LE(static_cast<long>(readAll(own).size()), 4000);
    EXPECT_EQ(::lstat(options.stagingFile.c_str(), &st), -1) << "gathered once";

    // Links planted as the former run's file, the process's file, its ".tmp" or the gathering's lock: the outside
    // files stay as they are, one line each.
    const std::string pid = "." + std::to_string(::getpid());
    for (const std::string& planted : { std::string("/Report.dat"), "/Report.dat" + pid, "/Report.dat" + pid + ".tmp",
             std::string("/Report.dat.lock") }) {
        SCOPED_TRACE(planted);
        const std::string outside = root + "/outside.txt";
        {
            std::ofstream(outside, std::ios::trunc) << record(1) << '\n';
        }
        ::chmod(outside.c_str(), 0644);
        ::unlink(own.c_str());
        ::unlink((own + ".tmp").c_str());
        ::unlink((root + planted).c_str());
        ASSERT_EQ(::symlink(outside.c_str(), (root + planted).c_str()), 0);
        testing::internal::CaptureStderr();
        {
            Consumer linked(options);
            // The outside file holds a record, so an empty queue shows that it was not read
            // through the link.
            EXPECT_EQ(linked.QueuedCount(), 0u);
            linked.Add(record(2));
            linked.Add(record(3));
            EXPECT_FALSE(linked.FlushPart(30, false)); // no collector: the file is written anew, nothing lost
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("refusing the link"), std::string::npos) << err;
        EXPECT_EQ(readAll(outside), record(1) + "\n");
        ASSERT_EQ(::lstat(outside.c_str(), &st), 0);
        // The file was set to 0644 beforehand, so tightening the mode through the link to the 0600
        // of staging files would show here.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        ASSERT_EQ(::lstat(own.c_str(), &st), 0);
        // Even where the link was planted under this very name, a regular file has taken its
        // place.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(readAll(own), record(2) + "\n" + record(3) + "\n");
        // Passes both when nothing is left under the planted name and when a regular file is there
        // now.
        EXPECT_NE(::lstat((root + planted).c_str(), &st) == 0 && S_ISLNK(st.st_mode), true) << "the link went";
    }
}

namespace {

// A real process staging analytics as a web process does (tests/pelto/stager), one command at a time.
class Stager
{
public:
    // Waits for the process to start and to report once that it is ready. A constructor cannot
    // fail a test, so callers must check ok() before they send commands.
    Stager(const std::string& staging, const std::string& url, const std::string& ca)
    {
        m_process.setProgram(LUMO_SENSORS_STAGER);
        m_process.setArguments(
            { QString::fromStdString(staging), QString::fromStdString(url), QString::fromStdString(ca) });
        m_process.start();
        m_ok = m_process.waitForStarted(10000) && answered();
    }
    // Makes sure no process outlives the test, even when an assertion returns early.
    ~Stager()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool ok() const { return m_ok; }
    // Returns only after the process has answered, so commands to different stagers run strictly
    // in the order the test gives them.
    bool run(const std::string& command)
    {
        m_process.write((command + "\n").c_str());
        return answered();
    }
    // The process must still be running, because waitForFinished also gives false for one that has
    // already ended.
    bool quit()
    {
        m_process.write("quit\n");
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }
    void kill()
    {
        m_process.kill(); // as a crash: what is staged stays
        m_process.waitForFinished(10000);
    }

private:
    // Skips other output until the line "done". The ten seconds apply to each wait for new data,
    // not to the whole answer, and a process that ends without answering gives false.
    bool answered()
    {
        while (true) {
            while (!m_process.canReadLine()) {
                if (!m_process.waitForReadyRead(10000))
                    return false;
            }
            if (m_process.readLine() == "done\n")
                return true;
        }
    }
    QProcess m_process;
    bool m_ok = false;
};

} // namespace

// Web processes stage at once, one of them ends without sending, another starts later: every record is staged
// once and reaches the collector once.
TEST(SensorsKit, ProcessesStagingAtOnceSendEveryRecordOnce)
{
    LocalServer collector(LocalServer::Scheme::Https);
    ASSERT_TRUE(collector.start());
    // The handler is called outside the test's own thread, so the list is guarded by this mutex
    // and the switch is atomic.
    std::mutex mutex;
    std::vector<LocalServer::Request> accepted;
    std::atomic<bool> up { false };
    collector.setHandler("POST", "/sa", [&](const LocalServer::Request& request) {
        LocalServer::Reply reply;
        // Refused requests are not stored, so a record sent again after a 503 is not counted
        // twice.
        if (!up) {
            reply.status = 503;
            return reply;
        }
        std::lock_guard<std::mutex> lock(mutex);
        accepted.push_back(request);
        return reply;
    });
    TempHome home;
    const std::string staging = home.path().toStdString() + "/Report.dat";
    const std::string url = collector.baseUrl() + "/sa";
    // A former run's records in the file of the former layout.
    {
        // These two account for the "1" and "2" expected at the end.
        std::ofstream(staging) << record(1) << '\n' << record(2) << '\n';
    }

    // While the collector is down: a stages, b starts and stages, both go on in turns.
    Stager a(staging, url, collector.caCertPath());
    ASSERT_TRUE(a.ok());
    // The flush is answered with 503, so the records must stay staged for a later try.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(a.run("track a" + std::to_string(i)) && a.run("flush"));
    // b starts while a is alive with records staged. If b took those too, they would arrive twice.
    Stager b(staging, url, collector.caCertPath());
    ASSERT_TRUE(b.ok());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(b.run("track b" + std::to_string(i)) && b.run("flush"));
        ASSERT_TRUE(a.run("track a" + std::to_string(5 + i)) && a.run("flush"));
    }
    // All ten of a's records are still unsent at this point.
    a.kill();

    // The collector is back: b sends its own, a third process gathers what a left.
    up = true;
    ASSERT_TRUE(b.run("track b5") && b.run("flush"));
    // c starts only after a has ended, so what a left is free to be gathered.
    Stager c(staging, url, collector.caCertPath());
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c.run("flush"));
    ASSERT_TRUE(b.quit());
    ASSERT_TRUE(c.quit());

    // Counts arrivals per record: a lost one is absent and a doubled one has 2, so a single
    // comparison catches both.
    std::map<std::string, int> seen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ReceivedRecords received(accepted);
        for (cJSON* r : received.all())
            ++seen[ReceivedRecords::property(r, "n")];
    }
    // Two former records, ten from a and six from b make 18, each expected once.
    std::map<std::string, int> expected { { "1", 1 }, { "2", 1 } };
    for (int i = 0; i < 10; ++i)
        expected["a" + std::to_string(i)] = 1;
    for (int i = 0; i < 6; ++i)
        expected["b" + std::to_string(i)] = 1;
    EXPECT_EQ(seen, expected);

    // Nothing is left staged.
    for (const QString& name : QDir(home.path()).entryList({ "Report.dat*" }, QDir::Files | QDir::System)) {
        // Files may remain under these names as long as they are empty.
        const std::string left = readAll(home.path().toStdString() + "/" + name.toStdString());
        EXPECT_TRUE(left.empty()) << name.toStdString() << ": " << left;
    }
}
