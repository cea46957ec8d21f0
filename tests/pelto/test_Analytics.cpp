/*
 * Checks analytics records from the call that creates them to their arrival at a local HTTPS
 * collector. The wrapper tests set ids, call Track or TrackMap and then poll the collector's
 * requests, because sending happens in the background; they share one collector since only the
 * first Init counts. The other tests drive a DefaultConsumer or its stamping function directly,
 * without the wrapper. The CA file, the clock source and the wrapper's ids are shared by the whole
 * process, so a test sets what it depends on and puts back a changed clock.
 */
#include "AnalyticsTestSupport.h"
#include "AppInfoManager.h"
#include "Clock.h"
#include "DefaultConsumer.h"
#include "EventLoop.h"
#include "LogManager.h"
#include "SensorsAnalytics.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

using namespace sensors_analytics;
using namespace std::chrono;

namespace {

// The wrapper starts once per process: one collector (never torn down) serves every test that needs it.
LocalServer& startedCollector()
{
    // The initialiser runs on the first call only. The server is held by a plain pointer and not
    // deleted, so no static destructor takes it away from a sender that is still at work when the
    // process ends.
    static LocalServer* server = [] {
        auto* s = new LocalServer(LocalServer::Scheme::Https);
        s->start();
        LocalServer::Reply ok;
        s->setReply("POST", "/sa", ok);
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal. It returns null on failure, and the staging file then
        // goes to /tmp.
        static char folder[] = "/tmp/pelto_sc_XXXXXX";
        const char* dir = mkdtemp(folder);
        InitParam param;
        param.staging_file = std::string(dir ? dir : "/tmp") + "/Report.dat";
        param.server_url = s->baseUrl() + "/sa";
        param.distinct_id = "3c075401a2ff";
        param.max_staging_record_size = 100;
        param.app_version = "3.1.0";
        param.os = "mac";
        param.os_version = "10.15.7";
        // Role 3 is what makes the app name "pc_app_venxo_s" in the expectations below.
        param.role = 3;
        // Set before Init, so that a send starting right away can already verify the collector's
        // certificate.
        HttpSender::SetCaFile(s->caCertPath());
        EXPECT_TRUE(Init(param));
        return s;
    }();
    HttpSender::SetCaFile(server->caCertPath()); // other tests point the sender at their own collectors
    return *server;
}

// Posts a sequential task and waits until it has run, by which time the sequential tasks posted
// earlier have run too. A failed ASSERT leaves only this helper; the calling test goes on.
void drainScLoop()
{
    std::promise<void> done;
    getLoop()->Post([&done] { done.set_value(); }, pelto::SEQUENTIAL);
    ASSERT_EQ(done.get_future().wait_for(seconds(5)), std::future_status::ready);
}

// The text is built by hand with a fixed field order, because the batch test compares queued
// records with it character by character. The same arguments must always give the same string.
std::string batchRecord(int i, long long timeMs)
{
    return "{\"type\":\"track\",\"event\":\"page_trigger_onlineclassroom\",\"time\":" + std::to_string(timeMs)
        + ",\"properties\":{\"event_id\":\"batch_" + std::to_string(i) + "\"}}";
}

// Gives -1 when the record, the property or its numeric type is missing. That works as a marker
// because the ages expected here are positive.
double number(const cJSON* record, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(record, "properties"), key);
    return cJSON_IsNumber(item) ? item->valuedouble : -1;
}

} // namespace

TEST(AnalyticsWrapper, TrackCarriesTheCommonProperties)
{
    LocalServer& collector = startedCollector();
    setStudentId("stu1");
    setClassId("class9");
    setRoomId("room7");
    drainScLoop();

    Track("bridge_openClassV2", "page");
    ASSERT_TRUE(waitFor([&] { return ReceivedRecords(collector.requests()).find("event_id", "bridge_openClassV2"); }));
    // The requests are parsed again into a named object, because the record found in it is used
    // until the end of the test.
    ReceivedRecords received(collector.requests());
    const cJSON* event = received.find("event_id", "bridge_openClassV2");
    EXPECT_EQ(ReceivedRecords::text(event, "event"), "page_trigger_onlineclassroom");
    EXPECT_EQ(ReceivedRecords::text(event, "distinct_id"), "3c075401a2ff");
    // Comparing vectors checks the order of the keys as well as their presence.
    EXPECT_EQ(ReceivedRecords::propertyKeys(event),
        (std::vector<std::string> { "event_id", "sender", "app_build_version", "$os", "$os_version", "$device_id",
            "student_id", "class_id", "room_id", "app_name", "u_id" }));
    const std::pair<const char*, const char*> expected[] = {
        { "sender", "page" },
        { "app_build_version", "3.1.0" },
        { "$os", "mac" },
        { "$os_version", "10.15.7" },
        { "$device_id", "3c075401a2ff" },
        { "student_id", "stu1" },
        { "class_id", "class9" },
        { "room_id", "room7" },
        { "app_name", "pc_app_venxo_s" },
        { "u_id", "stu1" },
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(ReceivedRecords::property(event, key), value) << key;

    // A second start changes nothing and gives the first result.
    InitParam other;
    other.distinct_id = "other";
    other.role = 1;
    EXPECT_TRUE(Init(other));
    // Had the second start been taken over, the id would be "other" and role 1 would give
    // "pc_app_t".
    EXPECT_EQ(commonProperties().sc_mid, "3c075401a2ff");
    EXPECT_EQ(commonProperties().sc_app_name, "pc_app_venxo_s");
}

TEST(AnalyticsWrapper, TrackMapNamesTheEventAfterItsIdAndLetsTheMapWin)
{
    LocalServer& collector = startedCollector();
    setStudentId("stu2");
    drainScLoop();
    // The map repeats student_id, which is also set through the setter. The map's value wins for
    // that key alone, while u_id still shows "stu2".
    TrackMap("render_check", { { "student_id", "fromMap" }, { "extra", "1" } });
    ASSERT_TRUE(waitFor([&] { return ReceivedRecords(collector.requests()).find("extra", "1"); }));
    ReceivedRecords received(collector.requests());
    const cJSON* event = received.find("extra", "1");
    EXPECT_EQ(ReceivedRecords::text(event, "event"), "render_check_onlineclassroom");
    EXPECT_EQ(ReceivedRecords::property(event, "student_id"), "fromMap");
    EXPECT_EQ(ReceivedRecords::property(event, "u_id"), "stu2");
    EXPECT_EQ(ReceivedRecords::property(event, "event_id"), "");
    const auto keys = ReceivedRecords::propertyKeys(event);
    EXPECT_EQ(keys.back(), "extra");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "business"), 0);
}

TEST(AnalyticsWrapper, AppNameFollowsTheRole)
{
    // Role 9 stands for the numbers without a name of their own, which share the "unknown" answer.
    const std::pair<int, const char*> roles[] = { { 0, "pc_app_s" }, { 1, "pc_app_t" }, { 2, "pc_bzroom" },
        { 3, "pc_app_venxo_s" }, { 4, "pc_app_tavlin_s" }, { 9, "pc_app_unknown" } };
    for (const auto& [role, name] : roles)
        EXPECT_EQ(appNameForRole(role), name);
}

TEST(AnalyticsWrapper, FailedBatchGoesBackStampedAndReachesTheCollectorLater)
{
    TempHome home;
    LocalServer collector(LocalServer::Scheme::Https);
    ASSERT_TRUE(collector.start());
    HttpSender::SetCaFile(collector.caCertPath());
    const auto now = system_clock::now();
    const long long nowMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // The clock is frozen at a copied instant, so the ages stamped later can be compared exactly.
    pelto::Clock::setSource([now] { return now; });

    ConsumerOptions options;
    options.stagingFile = home.path().toStdString() + "/Report.dat";
    options.serverUrl = collector.baseUrl() + "/sa";
    options.maxStaged = 100;
    DefaultConsumer consumer(options);
    // Record i is 10000 - i milliseconds old: record 10 has an age of 9990 and record 29 one of
    // 9971.
    for (int i = 0; i < 30; ++i)
        consumer.Add(batchRecord(i, nowMs - 10000 + i));

    // While the batch is on the wire, 80 newer events arrive; then the collector fails.
    std::atomic<bool> failed { false };
    // The handler adds records while FlushPart still waits for its answer, so Add must not be
    // blocked by a send in progress. The exchange returns false only once, which makes just the
    // first request fail.
    collector.setHandler("POST", "/sa", [&](const LocalServer::Request&) {
        LocalServer::Reply reply;
        if (!failed.exchange(true)) {
            for (int i = 0; i < 80; ++i)
                consumer.Add(batchRecord(100 + i, nowMs));
            reply.status = 500;
        }
        return reply;
    });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(consumer.FlushPart(30, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reportsdk send error code : 500\n");

    // The 30 returned and 80 new records make 110, ten over the limit of 100, and the oldest ten
    // are dropped. Positions 0 to 19 then hold batch_10 to batch_29, and 20 to 99 hold batch_100
    // to batch_179.
    const auto queued = consumer.QueuedRecords();
    ASSERT_EQ(queued.size(), 100u);
    for (int k = 0; k < 20; ++k) {
        cJSON* r = cJSON_Parse(queued[k].c_str());
        EXPECT_EQ(ReceivedRecords::property(r, "event_id"), "batch_" + std::to_string(10 + k));
        EXPECT_EQ(number(r, "num2"), 10000 - (10 + k));
        cJSON_Delete(r);
    }
    EXPECT_EQ(queued[20], batchRecord(100, nowMs)); // the newer ones stay as they were
    EXPECT_EQ(queued[99], batchRecord(179, nowMs));

    EXPECT_TRUE(consumer.Flush()); // the collector answers again
    EXPECT_EQ(consumer.QueuedCount(), 0u);
    ReceivedRecords received(collector.requests());
    ASSERT_EQ(received.batches().size(), 5u); // the failed one, then 30 + 30 + 30 + 10
    // The collector also counts the batch it refused: 30 records there and 100 in the second
    // round.
    EXPECT_EQ(received.all().size(), 130u);
    // Batch 0 is the refused one, so the resent records start in batch 1. Its first 20 carry an
    // age; number 20 is the first newer record and has none, hence -1.
    const auto& resent = received.batches()[1];
    EXPECT_EQ(ReceivedRecords::property(resent[0], "event_id"), "batch_10");
    EXPECT_EQ(number(resent[0], "num2"), 10000 - 10);
    EXPECT_EQ(number(resent[20], "num2"), -1);

    // Both settings outlive this test, and a frozen clock would reach the tests after it.
    pelto::Clock::setSource({});
    HttpSender::SetCaFile("");
}

TEST(AnalyticsWrapper, StampingStopsAtTheFirstRecordItCannotStamp)
{
    TempHome home; // the error line goes to a log in a temporary home
    AppInfoManager::GetInstance()->SetName("BRENZO");
    pelto::LogManager::getInstance()->restart();
    const long long now = 50000;
    std::vector<std::string> records = {
        "{\"time\":40000,\"properties\":{\"num2\":1,\"k\":\"v\"}}", // existing num2 is overwritten in place
        "{\"time\":50000,\"properties\":{}}", // not older than now: unchanged
        "{\"time\":\"late\",\"properties\":{}}", // no numeric time: stamping stops
        "{\"time\":1000,\"properties\":{}}",
    };
    // StampAges changes the records in place, so the comparison needs a copy made beforehand.
    const auto original = records;
    // The first age is 50000 - 40000 = 10000. The last record could be given 49000, so finding it
    // unchanged shows that the third one ended the run.
    DefaultConsumer::StampAges(records, now);
    EXPECT_EQ(records[0], "{\"time\":40000,\"properties\":{\"num2\":10000,\"k\":\"v\"}}");
    EXPECT_EQ(records[1], original[1]);
    EXPECT_EQ(records[2], original[2]);
    EXPECT_EQ(records[3], original[3]);

    // A staged file may carry any number: one that is no millisecond count stops the stamping the same way.
    for (const char* time : { "1e300", "-1e300", "-9223372036854775808", "1.5" }) {
        // The second record could be stamped and proves the stop. The values cover numbers beyond
        // 64 bits, the lowest 64-bit value, whose distance from now would overflow, and a
        // fraction.
        std::vector<std::string> odd
            = { std::string("{\"time\":") + time + ",\"properties\":{}}", "{\"time\":1000,\"properties\":{}}" };
        const auto before = odd;
        DefaultConsumer::StampAges(odd, now);
        EXPECT_EQ(odd, before) << time;
    }

    // Here the time is usable but properties is a string, so there is no object to hold the age.
    // This stops the run too, and it also writes an error line.
    std::vector<std::string> broken = { "{\"time\":1000,\"properties\":\"x\"}", "{\"time\":1000,\"properties\":{}}" };
    testing::internal::CaptureStderr();
    DefaultConsumer::StampAges(broken, now);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error: parse properties null failed!"), std::string::npos);
    EXPECT_EQ(broken[1], "{\"time\":1000,\"properties\":{}}");
    pelto::LogManager::getInstance()->waitIdle();
    pelto::LogManager::getInstance()->restart();
}
