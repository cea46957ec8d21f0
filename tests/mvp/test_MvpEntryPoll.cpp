// The entry-switch poll and the class list against a local server.
#include "MvpTestEnv.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <strings.h>

using namespace mvptest;

namespace {

const char* const kSwitchPath = "/api/qosurgent/classroom/student/pcapp/status";
const char* const kClassPath = "/api/qosclass/classinfo/student/pcapp";

std::string header(const LocalServer::Request& r, const std::string& name)
{
    for (const auto& h : r.headers) {
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    }
    return "<none>";
}

// Switch replies in turn (the last one repeats), each request's arrival time kept.
struct SwitchScript
{
    // Must hold at least one body before the first request: with none, the index in the handler
    // wraps around and at() throws.
    std::vector<std::string> bodies;
    // Guards times, which the handler appends to while a test is polling count().
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> times;

    // The handler keeps a pointer to this object, so the script has to outlive the last request
    // the server answers with it.
    void install(LocalServer& server)
    {
        server.setHandler("GET", kSwitchPath, [this](const LocalServer::Request&) {
            std::lock_guard<std::mutex> lock(mutex);
            times.push_back(std::chrono::steady_clock::now());
            LocalServer::Reply reply;
            // The arrival is stored first, so times.size() is at least 1. With four bodies,
            // request 1 takes index 0, request 4 takes index 3, and request 7 takes index 3 again.
            reply.body = bodies.at(std::min(times.size(), bodies.size()) - 1);
            return reply;
        });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
    // The time between request i and the one after it, in whole milliseconds rounded down. It
    // needs i + 2 recorded requests, otherwise at() throws. The wait measured is the one set by
    // reply i.
    long long gapMs(size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::chrono::duration_cast<std::chrono::milliseconds>(times.at(i + 1) - times.at(i)).count();
    }
};

// Collects what the slots receive, in order of emission. The slots run in the emitting thread, so
// both lists are touched only under the mutex.
struct Emitted
{
    std::mutex mutex;
    std::vector<bool> normal;
    std::vector<std::pair<bool, QString>> urgent;
};

} // namespace

// 20 ms stand for one second: "ri":1 waits 20 ms, the 10 s default 200 ms.
TEST_F(MvpTest, PollFollowsTheSwitchWithItsHeadersAndInterval)
{
    // The id contains an ampersand so that a query built without encoding would show up as two
    // parameters.
    remember({ entry("a&b", "Ann", "auth-1") });
    SwitchScript script;
    script.bodies = { R"({"code":0,"data":{"normalEntry":"ON","ri":1}})", R"({"code":0})",
        R"({"code":0,"data":{"ri":0,"urgentEntry":"on","urgentNote":"n"}})", R"({"code":0,"data":{"ri":1}})" };
    script.install(m_server);
    ShutdownGuard guard { m_entry };
    start();
    Emitted emitted;
    // Locals are destroyed in reverse order, so the guard above would go only after emitted. This
    // one goes before it, which matters when an ASSERT leaves the test early.
    ShutdownGuard emittedGuard { m_entry };
    // A direct connection runs the slot inside the emit, in whatever thread emits, and does not
    // depend on an event loop being run by the test.
    QObject::connect(
        m_entry.get(), &MvpEntry::signal_MvpNormalEntry, m_entry.get(),
        [&](bool normal) {
            std::lock_guard<std::mutex> lock(emitted.mutex);
            emitted.normal.push_back(normal);
        },
        Qt::DirectConnection);
    QObject::connect(
        m_entry.get(), &MvpEntry::signal_MvpUrgentMode, m_entry.get(),
        [&](bool urgent, QString note) {
            std::lock_guard<std::mutex> lock(emitted.mutex);
            emitted.urgent.emplace_back(urgent, note);
        },
        Qt::DirectConnection);
    m_entry->queryMvpEntry();
    // The gaps read below need four requests. The fourth and fifth are sent only after the third
    // reply has been dealt with, so its signals have been emitted by then.
    ASSERT_TRUE(waitUntil([&] { return script.count() >= 5; }));
    m_entry->shutdown(); // nothing reaches the locals after this

    const auto requests = m_server.requests();
    const LocalServer::Request& first = requests.front();
    EXPECT_EQ(first.path, kSwitchPath);
    EXPECT_EQ(first.query, "studentId=a%26b"); // one value, not two parameters
    EXPECT_EQ(header(first, "Authorization"), "auth-1");
    EXPECT_EQ(header(first, "Authorization-Last"), "auth-1");
    EXPECT_EQ(header(first, "l5d-ctx-dtab"),
        "/svc/classroom-gateway => /svc/classroom-gateway-qos-d23;/svc/drovik => /svc/drovik-qos-d23;");

    // ri 1, then the default for a reply without data and for ri 0.
    EXPECT_GE(script.gapMs(0), 20);
    // The upper limit tells a wait taken from "ri":1 (20 ms) from the default one (200 ms); the
    // lower limit alone would accept both.
    EXPECT_LT(script.gapMs(0), 200);
    EXPECT_GE(script.gapMs(1), 200);
    EXPECT_GE(script.gapMs(2), 200);
    std::lock_guard<std::mutex> lock(emitted.mutex);
    ASSERT_GE(emitted.normal.size(), 3u);
    // The first reply says "ON" in capitals, so the value is read without regard to case. The
    // second has code 0 but no data, which counts as a valid answer with the entry off and is
    // emitted as such.
    EXPECT_EQ(emitted.normal[0], true);
    EXPECT_EQ(emitted.normal[1], false);
    EXPECT_EQ(emitted.urgent[0], std::make_pair(false, QString()));
    EXPECT_EQ(emitted.urgent[1], std::make_pair(false, QString()));
    EXPECT_EQ(emitted.urgent[2], std::make_pair(true, QString("n")));
}

TEST_F(MvpTest, FailedSwitchRepliesChangeNothing)
{
    SwitchScript script;
    // One good reply sets every value, then come five that must count as failures: an empty body,
    // no JSON, a code that is a text, a code other than 0, and no code at all.
    script.bodies = { R"({"code":0,"data":{"normalEntry":"on","urgentEntry":"On","urgentNote":"x","ri":3}})", "",
        "not json", R"({"code":"0","data":{}})", R"({"code":5,"data":{}})", R"({"data":{}})" };
    script.install(m_server);
    ShutdownGuard guard { m_entry };
    start();
    m_entry->setTimingForTest(10, 1);
    std::atomic<int> emissions { 0 };
    QObject::connect(
        m_entry.get(), &MvpEntry::signal_MvpNormalEntry, m_entry.get(), [&] { ++emissions; }, Qt::DirectConnection);
    m_entry->queryMvpEntry();
    // Six bodies, and a seventh request: it goes out only after the sixth reply has been handled,
    // so all five failures have had their chance to change something.
    ASSERT_TRUE(waitUntil([&] { return script.count() >= 7; }));
    m_entry->shutdown();
    EXPECT_EQ(emissions.load(), 1);
    EXPECT_TRUE(m_entry->normalEntry());
    EXPECT_TRUE(m_entry->urgentMode());
    EXPECT_EQ(m_entry->getMVPNotice(), "x");
    // A failed reply keeps the last interval, unlike a reply with code 0 and no data, which goes
    // back to the default.
    EXPECT_EQ(m_entry->pollInterval(), 3);
    EXPECT_EQ(m_server.requests().front().query, "studentId="); // no current child
}

TEST_F(MvpTest, EnableValueDecidesWhetherThePollAsksAndGoesOn)
{
    SwitchScript script;
    script.bodies = { R"({"code":0,"data":{"ri":1}})" };
    script.install(m_server);
    ShutdownGuard guard { m_entry };

    // 0: one cycle, nothing after it.
    setenv("LUMO_ENABLE_MVP", "0", 1);
    start();
    m_entry->queryMvpEntry();
    ASSERT_TRUE(waitForEvent("app_queryMvpEntry_ignore", "because disabled!"));
    // A condition that is never true makes this a plain wait. At 20 ms per second, 300 ms are 15
    // seconds, longer than the default interval of 10, so a second cycle would have shown up.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(messagesOf("app_queryMvpEntry_ignore").size(), 1);
    EXPECT_EQ(script.count(), 0u);
    m_entry->shutdown();

    // 2: cycles go on without requests, and the framework is not asked again.
    setenv("LUMO_ENABLE_MVP", "2", 1);
    start();
    m_entry->queryMvpEntry();
    ASSERT_TRUE(waitUntil([&] { return messagesOf("app_queryMvpEntry_ignore").size() >= 3; }));
    // The running poll already holds its answer 2. Had it asked again, it would have seen this 1
    // and sent requests during the wait below.
    setenv("LUMO_ENABLE_MVP", "1", 1);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(script.count(), 0u);
    m_entry->shutdown();

    // -1: asked again each cycle; once it answers 1 the requests start.
    setenv("LUMO_ENABLE_MVP", "-1", 1);
    start();
    m_entry->queryMvpEntry();
    ASSERT_TRUE(
        waitUntil([&] { return messagesOf("app_queryMvpEntry_ignore").count("because getting enable!") >= 6; }));
    EXPECT_EQ(script.count(), 0u);
    // Changed while the poll is running: -1 is not kept as an answer, so a later cycle picks up
    // the 1 without a restart.
    setenv("LUMO_ENABLE_MVP", "1", 1);
    EXPECT_TRUE(waitUntil([&] { return script.count() >= 1; }));
    m_entry->shutdown();
}

TEST_F(MvpTest, StopBeforeTheFirstCycleSendsNoRequest)
{
    SwitchScript script;
    script.bodies = { R"({"code":0})" };
    script.install(m_server);
    ShutdownGuard guard { m_entry };
    start();
    // Stopped before the poll is asked for: the cycle still gets its turn, notices the stop, logs
    // it once, and neither sends a request nor queues another cycle.
    m_entry->stop();
    m_entry->queryMvpEntry();
    ASSERT_TRUE(waitForEvent("app_queryMvpEntry_stop_post", ""));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(script.count(), 0u);
    EXPECT_EQ(messagesOf("app_queryMvpEntry_stop_post").size(), 1);
    m_entry->shutdown();
}

TEST_F(MvpTest, NothingRunsAfterShutdownAndPostsBeforeStartAreDropped)
{
    SwitchScript script;
    script.bodies = { R"({"code":0,"data":{"ri":1}})" };
    script.install(m_server);
    ShutdownGuard guard { m_entry };
    // This entry is never started, so it has no loop that could take a post; both calls have to
    // return without effect.
    MvpEntry idle;
    idle.queryMvpEntry(); // no loop yet: dropped
    idle.slot_cacheCookie(QString::fromStdString(startUrl()), 0);
    start();
    m_entry->queryMvpEntry();
    ASSERT_TRUE(waitUntil([&] { return script.count() >= 2; }));
    m_entry->shutdown();
    const size_t after = script.count();
    m_entry->queryMvpEntry();
    m_entry->queryClassInfo();
    // With "ri":1 a poll that was still alive would ask every 20 ms, so 150 ms leave room for
    // several requests.
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(script.count(), after);
    // The script counts switch requests only. Comparing it with everything the server received
    // also rules out a class list request after the shutdown.
    EXPECT_TRUE(m_server.requests().size() == after);
}

// A failing service that answers 20 MB at every opening: the log and the outbox take a line of their own size.
TEST_F(MvpTest, AFailedClassListOfTwentyMegabytesLeavesOneShortLine)
{
    start();
    LocalServer::Reply reply;
    reply.status = 500;
    reply.body.assign(20 * 1024 * 1024, 'e');
    m_server.setReply("GET", kClassPath, reply);
    std::mutex mutex;
    int answers = 0;
    bool success = true;
    QObject::connect(
        m_entry.get(), &MvpEntry::signal_MvpClassList, m_entry.get(),
        [&](bool ok, QList<MvpClassInfo>) {
            std::lock_guard<std::mutex> lock(mutex);
            success = success && ok;
            ++answers;
        },
        Qt::DirectConnection);
    // The outbox is measured by its growth, so what earlier steps wrote does not count. Three
    // failures may add less than 4096 bytes together, while a single body has 20,971,520.
    const qint64 before = QFileInfo(analyticsOutboxPath()).size();
    for (int i = 0; i < 3; ++i)
        m_entry->queryClassInfo();
    // Some 60 MB have to pass through the server and the client before the third answer, so the
    // wait is given 20 seconds.
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return answers == 3;
        },
        20000));
    EXPECT_FALSE(success);
    EXPECT_LT(QFileInfo(analyticsOutboxPath()).size() - before, 4096);
    EXPECT_EQ(messagesOf("app_queryClassInfo_error"),
        (QStringList { "request failed,httpcode=500", "request failed,httpcode=500", "request failed,httpcode=500" }));
}

TEST_F(MvpTest, ClassListReplies)
{
    // Larger than 32 bits and with 123 ms beyond the full second, so a cut to an int or to whole
    // seconds would show in the times compared below.
    const qint64 ms = 1700000000123;
    // An empty list is a success that still logs an event. In the second case only the object with
    // a status is kept: the empty object and the number 5 are skipped without an error. A status
    // of 500 fails whatever the body says.
    const struct
    {
        const char* body;
        bool success;
        int count;
        const char* event; // null: none
        int status = 200;
        int repeat = 1; // of the body's last ten characters
    } cases[] = {
        { R"({"code":0,"data":[]})", true, 0, "class list failed,json data empty!" },
        { R"({"code":0,"data":[{}, 5, {"status":"x"}]})", true, 1, nullptr },
        { "", false, 0, "request failed,httpcode=200" },
        { "<html>", false, 0, "json parse error,result=<html>" },
        { R"({"code":3})", false, 0, R"(class list request failed,result={"code":3})" },
        { R"({"code":0,"data":[{"classId":"1"}]})", false, 0, "request failed,httpcode=500", 500 },
        { "<html>0123456789", false, 0, "json parse error,result=<html>0123456789", 200, 400 },
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        LocalServer::Reply reply;
        reply.body = c.body;
        // The first copy is already in the body, so 400 repeats append 399 times ten characters:
        // 16 + 3990 = 4006 bytes.
        for (int i = 1; i < c.repeat; ++i)
            reply.body += reply.body.substr(reply.body.size() - 10);
        reply.status = c.status;
        m_server.setReply("GET", kClassPath, reply);
        std::mutex mutex;
        // Starts as the opposite of what is expected, so a slot that never stored its argument
        // could not pass.
        bool done = false, success = !c.success;
        QList<MvpClassInfo> list;
        auto connection = QObject::connect(
            m_entry.get(), &MvpEntry::signal_MvpClassList, m_entry.get(),
            [&](bool ok, QList<MvpClassInfo> classes) {
                std::lock_guard<std::mutex> lock(mutex);
                success = ok;
                list = classes;
                done = true;
            },
            Qt::DirectConnection);
        // Errors of earlier cases stay in the outbox; mid(before) below leaves those of this round
        // only.
        const int before = messagesOf("app_queryClassInfo_error").size();
        m_entry->queryClassInfo();
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return done;
        }));
        // The slot refers to locals of this round, so it has to be cut off before they go out of
        // scope and the next round connects its own.
        QObject::disconnect(connection);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(list.size(), c.count);
        const QStringList errors = messagesOf("app_queryClassInfo_error").mid(before);
        // A long body is cut for the log. The event text already holds its first 16 characters and
        // 240 digits follow, so 256 characters of the body are kept, and then its full size:
        // "...(4006 bytes)".
        if (c.event && c.repeat > 1)
            EXPECT_EQ(errors,
                QStringList { QString(c.event) + QString("0123456789").repeated(25).left(240)
                    + QString("...(%1 bytes)").arg(reply.body.size()) });
        else if (c.event)
            EXPECT_EQ(errors, QStringList { c.event });
        else
            EXPECT_TRUE(errors.isEmpty());
    }

    // Mixes JSON types on purpose. The teacher's id is accepted as a number, while the lesson
    // serial is taken only as a text and so ends up empty. The two times hold the same moment,
    // once as a number and once as a text.
    const QJsonObject full { { "classId", "1234567890123" }, { "status", "started" }, { "teacherId", 77 },
        { "lessonId", "x9" }, { "curriculumVersion", 3 }, { "courseName", "英语" }, { "lessonSerial", 4 },
        { "scheduledDateTime", ms }, { "ableToEnterDt", QString::number(ms) } };
    const MvpClassInfo info = MvpClassInfo::fromJson(full);
    EXPECT_EQ(info.classId, "1234567890123");
    EXPECT_EQ(info.status, "started");
    EXPECT_EQ(info.studentId, "0"); // missing
    EXPECT_EQ(info.teacherId, "77");
    EXPECT_EQ(info.lessonId, "0"); // not a number
    EXPECT_EQ(info.curriculumVersion, "3");
    EXPECT_EQ(info.lessonSerial, ""); // not a text
    EXPECT_EQ(info.courseName, "英语");
    EXPECT_EQ(info.scheduledDateTime, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    // Checked separately, because QDateTime compares moments: the same time held in UTC would pass
    // the comparison above.
    EXPECT_EQ(info.scheduledDateTime.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(info.ableToEnterDt, info.scheduledDateTime);
    const MvpClassInfo copy = info;
    EXPECT_EQ(copy.courseName, info.courseName);
    EXPECT_EQ(copy.parent(), nullptr);
}
