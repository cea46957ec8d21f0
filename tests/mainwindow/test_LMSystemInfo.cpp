/*
 * Tests the path from raw system readings to the JSON report. A sample is folded into a state by
 * update, which fills the figures that formatReport turns into text; state and figures have to be
 * kept between updates, because later figures are differences from the sample before. Most tests
 * use hand-made samples or kernel texts so that exact results can be expected. The last one reads
 * the running machine and checks only what holds on any host.
 */
#include "LMSystemInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <net/if.h>

namespace {

// Checks the envelope and returns its inner object. The checks do not stop the test: a malformed
// report yields an empty object, so the caller's own comparisons fail too instead of crashing.
QJsonObject dataOf(const std::string& report)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(report), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << report;
    EXPECT_EQ(doc.object().value("method").toString(), "systemInfoCallBack");
    return doc.object().value("data").toObject();
}

// A sample with every part valid: 2 processors, 16 GiB, one thread.
LMSystemInfo::Sample baseSample()
{
    LMSystemInfo::Sample s;
    s.threadsValid = true;
    s.ticksPerSecond = 100;
    // With the clock at 1100 the process has lived for 100 ticks, the base for the first
    // application load.
    s.processStartTicks = 1000;
    s.clockTicks = 1100;
    s.threadTicks = { { 1, 50 } };
    s.coreCount = 2;
    s.cpuValid = true;
    // Each row is one processor, in the order user, system, idle, nice. The first is busy for 10 +
    // 10 of 100 ticks, the second for 30 + 10.
    s.cpuTicks = { { 10, 10, 80, 0 }, { 30, 10, 60, 0 } };
    s.memValid = true;
    s.memTotalBytes = 16ull << 30;
    s.memFreeBytes = 4ull << 30;
    s.rssValid = true;
    s.rssBytes = 256ull << 20;
    s.netValid = true;
    s.rxBytes = 5000;
    s.cpuHz = 2400000000ull;
    s.cpuModel = "Test CPU";
    return s;
}

} // namespace

TEST(LMSystemInfoTest, FirstReportParsesWithTheKeysAndZeroNetworkSpeed)
{
    // With a fresh state there is no earlier sample: loads are averages since the start, and the
    // 5000 bytes already received must not appear as speed.
    LMSystemInfo::State state;
    LMSystemInfo::Figures figures;
    LMSystemInfo::update(state, baseSample(), figures);
    const std::string report = LMSystemInfo::formatReport(figures);

    const QJsonObject data = dataOf(report);
    const QStringList keys { "cpu_device_usage", "cpu_app_usage", "cpu_core_size", "device_memory", "app_memory",
        "device_memory_usage", "app_memory_usage", "classroom_networkSpeed", "cpu_model", "cpu_frequency",
        "ram_memory" };
    for (const QString& key : keys)
        EXPECT_TRUE(data.contains(key)) << key.toStdString();
    // Together with the loop above, the equal size means that the report holds exactly these keys
    // and no others.
    EXPECT_EQ(data.size(), keys.size());

    // Byte for byte: units, spacing and the two JSON numbers.
    EXPECT_NE(report.find("\"classroom_networkSpeed\" : 0.00,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"cpu_core_size\" : 2,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"device_memory\" : \"16384.00MB\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"ram_memory\":\"16.00GB\"}"), std::string::npos) << report;
    EXPECT_NE(report.find("\"cpu_frequency\":\"2.40GHz\""), std::string::npos) << report;
    // 4 of 16 GiB are free, so 12 / 16 = 75% is in use. Memory units step by 1024, while the
    // frequency uses powers of ten.
    EXPECT_NE(report.find("\"device_memory_usage\" : \"75.00%\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"app_memory\" : \"256.00MB\""), std::string::npos) << report;
    EXPECT_NE(report.find("},\"callId\": 0,\"errorNo\" : 0}"), std::string::npos) << report;
    // Device load since start: (20/100 + 40/100) / 2; the thread used 50 of 100 ticks since the process began.
    EXPECT_EQ(data.value("cpu_device_usage").toString(), "30.00%");
    EXPECT_EQ(data.value("cpu_app_usage").toString(), "50.00%");
}

TEST(LMSystemInfoTest, SecondSampleGivesDeltasAndWholeMiBReceived)
{
    struct Case
    {
        // Unsigned 32-bit values keep the difference right across a wrap: in the last case it is
        // (2 MiB + 5) + (1 MiB + 1), that is 3 MiB and 6 bytes, which gives 3.00.
        quint32 before;
        quint32 after;
        const char* speed;
    };
    const Case cases[] = {
        { 5000, 5000 + (3u << 20) + 17, "3.00" }, // 3 MiB and a few bytes
        { 5000, 5000 + 1000, "0.00" }, // less than 1 MiB
        { 0xFFFFFFFFu - (1u << 20), (2u << 20) + 5, "3.00" }, // the 32-bit counter wrapped in between
    };
    for (const Case& c : cases) {
        // Each case needs its own state, or the counters of one case would be the baseline of the
        // next.
        LMSystemInfo::State state;
        LMSystemInfo::Figures figures;
        LMSystemInfo::Sample first = baseSample();
        first.rxBytes = c.before;
        LMSystemInfo::update(state, first, figures);

        LMSystemInfo::Sample second = baseSample();
        second.rxBytes = c.after;
        second.clockTicks = 1600; // 500 ticks later
        // Thread 2 is missing from the first sample, so all its ticks count as new. The sum of 750
        // over 500 elapsed ticks is 150%; it is not divided by the two processors.
        second.threadTicks = { { 1, 300 }, { 2, 500 } }; // 250 + 500 ticks: 50% + 100%
        second.cpuTicks = { { 20, 20, 160, 0 }, { 130, 10, 60, 0 } }; // 20/100 busy, 100/100 busy
        LMSystemInfo::update(state, second, figures);

        const QJsonObject data = dataOf(LMSystemInfo::formatReport(figures));
        // The 500 ticks are 5 seconds at 100 ticks per second, yet 3 MiB is reported as 3.00: the
        // figure is the amount between two updates, not divided by the time.
        EXPECT_EQ(data.value("classroom_networkSpeed").toDouble(), QString(c.speed).toDouble()) << c.after;
        // The mean of the two processors' loads since the first sample: (20% + 100%) / 2.
        EXPECT_EQ(data.value("cpu_device_usage").toString(), "60.00%");
        EXPECT_EQ(data.value("cpu_app_usage").toString(), "150.00%");
    }
}

TEST(LMSystemInfoTest, CpuModelWithQuotesAndPlaceMarkersArrivesIntact)
{
    LMSystemInfo::State state;
    LMSystemInfo::Figures figures;
    LMSystemInfo::Sample s = baseSample();
    // Quotes and the backslash need JSON escaping, while %1 and %10 look like QString::arg
    // markers, which a later substitution could fill with another value. The frequency is checked
    // below for that reason.
    s.cpuModel = "Fast \"Quoted\" %10 %1 back\\slash";
    LMSystemInfo::update(state, s, figures);
    const std::string report = LMSystemInfo::formatReport(figures);
    const QJsonObject data = dataOf(report);
    EXPECT_EQ(data.value("cpu_model").toString(), QString::fromStdString(s.cpuModel));
    EXPECT_EQ(data.value("cpu_frequency").toString(), "2.40GHz");

    // The model is cut at 55 bytes.
    s.cpuModel = std::string(80, 'x');
    LMSystemInfo::update(state, s, figures);
    EXPECT_EQ(dataOf(LMSystemInfo::formatReport(figures)).value("cpu_model").toString(), QString(55, 'x'));
}

TEST(LMSystemInfoTest, FailedReadingsKeepThePreviousValues)
{
    LMSystemInfo::State state;
    LMSystemInfo::Figures figures;
    LMSystemInfo::update(state, baseSample(), figures);
    const std::string before = LMSystemInfo::formatReport(figures);

    // None of the valid flags is set here. Model and frequency are filled in because baseSample
    // shows no such flag for them.
    LMSystemInfo::Sample failed;
    failed.cpuModel = "Test CPU";
    failed.cpuHz = 2400000000ull;
    LMSystemInfo::update(state, failed, figures);
    // Comparing the whole text shows that no figure falls back to zero after a failed reading.
    EXPECT_EQ(LMSystemInfo::formatReport(figures), before);
}

TEST(LMSystemInfoTest, ParsersReadTheKernelTexts)
{
    // Only the numbered lines give a row; the "cpu" total and "intr" are left out. The kernel's
    // order is user, nice, system, idle, so "10 1 20 30" becomes 10, 20, 30, 1.
    const auto cpus = LMSystemInfo::parseProcStat("cpu  1 2 3 4 5 6 7\ncpu0 10 1 20 30 4 0 0 0\n"
                                                  "cpu1 11 2 21 31 0 0 0 0\nintr 5\n");
    ASSERT_EQ(cpus.size(), 2u);
    EXPECT_EQ(cpus[0], (std::array<quint32, 4> { 10, 20, 30, 1 })); // user, system, idle, nice

    quint64 total = 0;
    quint64 free = 0;
    ASSERT_TRUE(LMSystemInfo::parseMeminfo("MemTotal:       16384 kB\nMemFree:  4096 kB\n", total, free));
    EXPECT_EQ(total, 16384ull * 1024);
    EXPECT_EQ(free, 4096ull * 1024);

    // Loopback and interfaces neither up nor running do not count; the sum is 32-bit.
    const QString netDev = "Inter-|   Receive\n face |bytes packets\n"
                           "    lo: 999999 1 0 0 0 0 0 0 999999 1\n"
                           "  eth0: 4294967295 10 0 0 0 0 0 0 5 1\n"
                           "  eth1: 10 1 0 0 0 0 0 0 5 1\n"
                           "  wlan0: 700 1 0 0 0 0 0 0 5 1\n";
    // Passing the flags in as a function frees the test from the machine's real interfaces. "lo"
    // gets IFF_UP as well, so here it has to be excluded by its name.
    auto flags = [](const QString& name) -> unsigned { return name == "wlan0" ? 0u : unsigned(IFF_UP); };
    quint32 rx = 0;
    ASSERT_TRUE(LMSystemInfo::parseNetDev(netDev, flags, rx));
    EXPECT_EQ(rx, 9u); // 0xFFFFFFFF + 10 modulo 2^32

    std::string model;
    quint64 hz = 0;
    LMSystemInfo::parseCpuInfo("processor\t: 0\nmodel name\t: Some CPU @ 2.40GHz\ncpu MHz\t\t: 2400.000\n", model, hz);
    EXPECT_EQ(model, "Some CPU @ 2.40GHz");
    EXPECT_EQ(hz, 2400000000ull);

    quint64 ticks = 0;
    quint64 start = 0;
    // The command name may itself hold spaces and brackets, so fields can be counted only from the
    // last closing bracket. User and system time are 7 + 3 = 10 ticks, and the start time is field
    // 22.
    ASSERT_TRUE(LMSystemInfo::parseTaskStat(
        "42 (odd (name) x) S 1 42 42 0 -1 4194560 1 0 0 0 7 3 0 0 20 0 1 0 12345 0 0", ticks, &start));
    EXPECT_EQ(ticks, 10u);
    EXPECT_EQ(start, 12345u);
}

TEST(LMSystemInfoTest, LiveReportOfThisMachineParses)
{
    LMSystemInfo info;
    // The first call only supplies the baseline; the report checked below comes from the second,
    // which follows the path with differences.
    info.GetSystemInfo();
    const QJsonObject data = dataOf(info.GetSystemInfo());
    EXPECT_GE(data.value("cpu_core_size").toDouble(), 1.0);
    EXPECT_TRUE(data.value("device_memory").toString().endsWith("MB"));
    EXPECT_GT(info.figures().appMemory, 0.0);
    // The model is the first processor's, as the whole of /proc/cpuinfo gives it.
    QFile cpuinfo("/proc/cpuinfo");
    ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
    std::string model;
    quint64 hz = 0;
    LMSystemInfo::parseCpuInfo(QString::fromUtf8(cpuinfo.readAll()), model, hz);
    // The parser returns the full model name, so it is cut to the report's 55 bytes before
    // comparing.
    EXPECT_EQ(data.value("cpu_model").toString().toStdString(), model.substr(0, 55));
}
