/*
 * Checks two text helpers: the time stamp, made of milliseconds and a counter joined by an
 * underscore, and the lookup of one parameter in a URL or a bare query.
 */
#include "ClassUtil.h"

#include <gtest/gtest.h>

TEST(ClassUtil, TimeStampCounterGrowsWithinOneMillisecond)
{
    const std::string a = util::GetTimeStamp();
    const std::string b = util::GetTimeStamp();
    const auto cut = [](const std::string& s) { return std::stoll(s.substr(s.find('_') + 1)); };
    EXPECT_EQ(cut(b), cut(a) + 1);
    // The bound has 13 digits, so a stamp in seconds would fail.
    EXPECT_GT(std::stoll(a.substr(0, a.find('_'))), 1600000000000LL);
}

TEST(ClassUtil, ParseUrlParam)
{
    const struct
    {
        const char* url;
        std::string key;
        const char* value;
    } cases[] = {
        { "a=1&uid=42&b=2", "uid", "42" },
        { "a=1&uid=42", "uid", "42" },
        { "xuid=7&uid=9", "uid", "9" },
        { "xuid=7", "uid", "" },
        { "https://h/r?uid=5&roomId=8", "uid", "5" },
        { "https://h/r?nickname=a&roomId=8", "roomId", "8" },
        { "a=1&uid", "uid", "" },
        { "a=1&uid=", "uid", "" },
        { "a=1", "uid", "" },
        { "nickname=%E5%B0%8F&x=1", "nickname", "%E5%B0%8F" },
        { "abc", "", "bc" },
        { "k=v", std::string("k\0zz", 4), "v" },
    };
    // A key must match a whole name: "xuid=7&uid=9" gives 9 for uid, and "xuid=7" alone gives
    // nothing. Values come back still percent-encoded. The key built with length 4 contains a zero
    // byte, and only the "k" before it counts.
    for (const auto& c : cases)
        EXPECT_EQ(util::ParseUrlParam(c.url, c.key), c.value) << c.url;
}
