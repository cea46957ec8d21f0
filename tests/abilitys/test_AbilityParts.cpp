#include "EnvAbility.h"
#include "OnProgressHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

TEST(EnvAbility, VersionCodeKeepsTheLowThirtyTwoBitsOfTheSixtyFourBitSum)
{
    const struct
    {
        const char* version;
        int code;
    } cases[] = {
        { "3.2.1", 3 * 16777216 + 2 * 65536 + 256 }, // 50462976
        { "1.0", 16777216 }, { "2", 2 * 16777216 }, { "", 0 },
        { "x.1.2b", 65536 + 2 * 256 }, // leading digits only, none gives 0
        { "3.2.1.9", 50462976 }, // further parts are ignored
        { "127.255.255", 2147483392 }, { "128.0.0", -2147483647 - 1 }, // 2^31: the low 32 bits read as a signed int
        { "256.1", 65536 }, // 2^32 drops out entirely
        { "4294967297.0.0", 16777216 }, // a part beyond 32 bits counts modulo 2^32
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvAbility::VersionCode(c.version), c.code) << c.version;
}

TEST(OnProgressHelper, ReportsEverySixPointsOrOncePerSecondAndNothingWhileTheTotalIsUnknown)
{
    using namespace std::chrono;
    steady_clock::time_point now {};
    std::vector<int> reported;
    OnProgressHelper helper(
        "u", "p", [&](const std::string&, const std::string&, int percent) { reported.push_back(percent); },
        [&] { return now; });

    helper.OnProgress(0, 500); // no total yet: no division, no reply
    now += seconds(5);
    helper.OnProgress(0, 900);
    EXPECT_TRUE(reported.empty());

    helper.OnProgress(1000, 50); // 5 points, but 5 s since the start
    helper.OnProgress(1000, 100); // 10: 5 points more, no time passed
    helper.OnProgress(1000, 110); // 11: 6 points since the last report
    now += milliseconds(999);
    helper.OnProgress(1000, 110);
    now += milliseconds(1);
    helper.OnProgress(1000, 110); // a full second: the same figure again
    helper.OnProgress(1000, 1000);
    helper.OnProgress(1000, 2000); // more than the total still reads 100
    EXPECT_EQ(reported, (std::vector<int> { 5, 11, 11, 100 }));
}
