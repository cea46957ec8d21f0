#include "LocalTimeStamp.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ (nullptr: unset) for one test and puts the old value back.
class ScopedTz
{
public:
    explicit ScopedTz(const char* tz)
    {
        if (const char* old = std::getenv("TZ")) {
            m_had = true;
            m_old = old;
        }
        set(tz);
    }
    ~ScopedTz() { set(m_had ? m_old.c_str() : nullptr); }
    static void set(const char* tz)
    {
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

std::string stampOf(int64_t utcSeconds, int ms)
{
    char out[LocalTimeStamp::kLength];
    LocalTimeStamp::instance().format(utcSeconds, ms, out);
    return std::string(out, LocalTimeStamp::kLength);
}

std::string qtStampOf(int64_t utcSeconds, int ms)
{
    return QDateTime::fromMSecsSinceEpoch(utcSeconds * 1000 + ms)
        .toString(QStringLiteral("MM/dd hh:mm:ss_zzz "))
        .toStdString();
}

} // namespace

// The cached offset gives the same text as a full conversion, also across daylight-saving changes, in zones
// with half and quarter hours and on the edges of a day, a month and a leap day.
TEST(LocalTimeStamp, MatchesFullConversionAcrossZonesAndTransitions)
{
    struct Case
    {
        const char* tz;
        int64_t utc;
        int ms;
    };
    const Case cases[] = {
        { "UTC", 0, 0 }, { "UTC", 951782399, 999 }, // 2000-02-28 23:59:59.999
        { "UTC", 951782400, 7 }, // 2000-02-29, a leap day
        { "Europe/Berlin", 1711846799, 500 }, // 01:59:59 CET, the second before summer time
        { "Europe/Berlin", 1711846800, 1 }, // 03:00:00 CEST
        { "Europe/Berlin", 1729990799, 42 }, // 02:59:59 CEST, before winter time
        { "Europe/Berlin", 1729990800, 42 }, // 02:00:00 CET again
        { "Asia/Kolkata", 1735669799, 123 }, // 23:59:59 on new year's eve, +05:30
        { "Asia/Kolkata", 1735669800, 123 }, // 00:00:00 on new year's day
        { "Australia/Lord_Howe", 1743872399, 10 }, // 02:00 summer time (+11), ending at a half hour
        { "Australia/Lord_Howe", 1743872400, 10 }, // 01:30 standard time (+10:30)
        { "America/St_Johns", 1700000000, 999 }, // -03:30
        { "Asia/Kathmandu", 1700000001, 0 }, // +05:45
    };
    for (const Case& c : cases) {
        ScopedTz tz(c.tz);
        EXPECT_EQ(stampOf(c.utc, c.ms), qtStampOf(c.utc, c.ms)) << c.tz << " at " << c.utc;
    }
}

// A change of TZ within one quarter of an hour is seen from the next second on.
TEST(LocalTimeStamp, ZoneChangeIsSeenWithinASecond)
{
    const int64_t t = 1700000400; // the start of a quarter hour
    ScopedTz tz("UTC");
    EXPECT_EQ(stampOf(t, 0).substr(6, 5), "22:20");
    ScopedTz::set("Asia/Tokyo");
    EXPECT_EQ(stampOf(t + 1, 0).substr(6, 5), "07:20");
    ScopedTz::set(nullptr);
    EXPECT_EQ(stampOf(t + 2, 0), qtStampOf(t + 2, 0)) << "TZ unset: the system's zone";
}

TEST(LocalTimeStamp, CurrentTimeHasTheLineFormat)
{
    char out[LocalTimeStamp::kLength];
    LocalTimeStamp::instance().format(out);
    const QString text = QString::fromLatin1(out, LocalTimeStamp::kLength);
    EXPECT_TRUE(QDateTime::fromString(text.left(18), QStringLiteral("MM/dd hh:mm:ss_zzz")).isValid())
        << qPrintable(text);
    EXPECT_EQ(text.at(18), QLatin1Char(' '));
}
