/*
 * Turns a UTC time into a fixed-width local stamp written straight into the caller's buffer.
 * format() asks offsetAt() for the zone's offset, adds it and works out date and time by integer
 * arithmetic, so localtime_r runs only when the cached offset no longer fits. refresh() rewrites
 * the one atomic word of that cache under m_refreshLock, and zoneChanged() takes the same lock to
 * compare the zone's identity with the last one seen.
 */
#include "LocalTimeStamp.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr const char* kZoneFile = "/etc/localtime";

void two(char*& p, int v)
{
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
}

// Floor division for times before the epoch.
int64_t floorDiv(int64_t a, int64_t b)
{
    // Division in C++ rounds toward zero, so one is taken off when there is a remainder and the
    // signs differ: -1 / 900 gives 0 and becomes -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

LocalTimeStamp& LocalTimeStamp::instance()
{
    static LocalTimeStamp stamp;
    return stamp;
}

void LocalTimeStamp::format(char* out)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    format(now.tv_sec, static_cast<int>(now.tv_nsec / 1000000), out);
}

int LocalTimeStamp::offsetAt(int64_t utcSeconds)
{
    const int64_t window = floorDiv(utcSeconds, kWindowSeconds);
    int64_t lastCheck = m_lastZoneCheck.load(std::memory_order_relaxed);
    // Of the threads that read the same last second, the exchange lets one through to look at the
    // zone; the others go on with the cached offset.
    if (utcSeconds != lastCheck && m_lastZoneCheck.compare_exchange_strong(lastCheck, utcSeconds) && zoneChanged()) {
        m_cache.store(~uint64_t(0));
    }
    uint64_t cache = m_cache.load(std::memory_order_acquire);
    // The high half is widened with its sign, so window -1, stored as 0xFFFFFFFF, compares equal
    // again.
    if (cache == ~uint64_t(0) || static_cast<int64_t>(static_cast<int32_t>(cache >> 32)) != window) {
        refresh(utcSeconds);
        cache = m_cache.load(std::memory_order_acquire);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(cache));
}

void LocalTimeStamp::format(int64_t utcSeconds, int milliseconds, char* out)
{
    const int64_t local = utcSeconds + offsetAt(utcSeconds);
    // Civil date from days since the epoch (proleptic Gregorian calendar).
    const int64_t days = floorDiv(local, 86400);
    const int64_t secondOfDay = local - days * 86400;
    // Counts days from 1 March of year 0, which puts the leap day last in each year. For day 0, z
    // = 719468, era = 4, doe = 135080, yoe = 369, doy = 306 and mp = 10, giving 01/01.
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);

    char* p = out;
    two(p, month);
    *p++ = '/';
    two(p, day);
    *p++ = ' ';
    two(p, static_cast<int>(secondOfDay / 3600));
    *p++ = ':';
    two(p, static_cast<int>(secondOfDay / 60 % 60));
    *p++ = ':';
    two(p, static_cast<int>(secondOfDay % 60));
    *p++ = '_';
    *p++ = char('0' + milliseconds / 100);
    two(p, milliseconds % 100);
    *p = ' ';
}

void LocalTimeStamp::refresh(int64_t utcSeconds)
{
    std::lock_guard<std::mutex> lock(m_refreshLock);
    tzset(); // the zone may have changed; localtime_r alone would not read it again
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm tm;
    // Without an answer from localtime_r the stamp shows UTC.
    const int offset = localtime_r(&t, &tm) ? static_cast<int>(tm.tm_gmtoff) : 0;
    const uint64_t window = static_cast<uint32_t>(static_cast<int32_t>(floorDiv(utcSeconds, kWindowSeconds)));
    m_cache.store((window << 32) | static_cast<uint32_t>(offset), std::memory_order_release);
}

bool LocalTimeStamp::zoneChanged()
{
    std::lock_guard<std::mutex> lock(m_refreshLock);
    const char* tz = std::getenv("TZ");
    struct stat st = {};
    if (stat(kZoneFile, &st) != 0)
        st = {};
    // A zone file that stat cannot find has an all-zero identity, so its removal counts as a
    // change too.
    const bool changed = (tz != nullptr) != m_tzSet || (tz && m_tz != tz) || st.st_dev != m_zoneDev
        || st.st_ino != m_zoneIno || st.st_mtime != m_zoneMtime || st.st_size != m_zoneSize;
    m_tzSet = tz != nullptr;
    m_tz = tz ? tz : "";
    m_zoneDev = st.st_dev;
    m_zoneIno = st.st_ino;
    m_zoneMtime = st.st_mtime;
    m_zoneSize = st.st_size;
    return changed;
}
