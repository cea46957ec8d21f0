#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/types.h>

// The local time of a log line, "MM/dd hh:mm:ss_zzz ", without asking the C library for the time zone on every
// call. The zone's offset from UTC is kept for the current quarter of an hour (every zone changes its offset only
// at such a boundary) and read again when that quarter ends or when the zone changes: TZ or the zone file
// (/etc/localtime), looked at no more than once a second. Any thread may call it.
class LocalTimeStamp
{
public:
    static constexpr int kLength = 19;

    static LocalTimeStamp& instance();

    // Writes the stamp of the current time (kLength characters, no terminating NUL).
    void format(char* out);
    // The stamp of a given UTC time in seconds and milliseconds.
    void format(int64_t utcSeconds, int milliseconds, char* out);

    // The offset of local time from UTC in seconds at utcSeconds, as the cache answers it.
    int offsetAt(int64_t utcSeconds);

private:
    LocalTimeStamp() = default;
    void refresh(int64_t utcSeconds);
    bool zoneChanged();

    static constexpr int64_t kWindowSeconds = 15 * 60;

    // The quarter-hour index (high 32 bits) and the offset in seconds (low 32 bits) of the cached answer;
    // one word, so readers never see the two halves of different answers.
    std::atomic<uint64_t> m_cache { ~uint64_t(0) };
    std::atomic<int64_t> m_lastZoneCheck { 0 };

    std::mutex m_refreshLock; // guards the zone identity below and the C library's zone state
    std::string m_tz;
    bool m_tzSet = false;
    dev_t m_zoneDev = 0;
    ino_t m_zoneIno = 0;
    time_t m_zoneMtime = 0;
    off_t m_zoneSize = 0;
};
