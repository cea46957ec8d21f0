/*
 * Exchanges cookies between the shared CookieStore and callers that use fixed-size C records and
 * buffers. Queries copy the store's answer into memory the caller provides or allocates, while
 * setting turns each record back into a Cookie. Times cross the boundary as UTC calendar fields on
 * one side and epoch seconds on the other. The store does its own locking, so no state is kept
 * here.
 */
#include "browla/Cookies.h"

#include "CookieStore.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Copies text into a field of size bytes, cut on a UTF-8 character boundary, always NUL-terminated.
void copyField(char* field, size_t size, const std::string& text)
{
    // Steps back while the first byte left out is a UTF-8 continuation byte. For size 4 and "abé"
    // (4 bytes) n starts at 3, meets the second byte of "é" and ends at 2, giving "ab".
    size_t n = std::min(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A field filled to its last byte may lack a NUL, so the length is bounded by size.
std::string fieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

void toTime(long long seconds, __tagBrowserCookieInfo::__tagTime& out)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    gmtime_r(&t, &tm);
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day_of_week = tm.tm_wday;
    out.day_of_month = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.millisecond = 0;
}

// The inverse of toTime: timegm reads the fields as UTC, where mktime would apply the local zone.
// Weekday and milliseconds are not used.
long long fromTime(const __tagBrowserCookieInfo::__tagTime& in)
{
    struct tm tm {};
    tm.tm_year = in.year - 1900;
    tm.tm_mon = in.month - 1;
    tm.tm_mday = in.day_of_month;
    tm.tm_hour = in.hour;
    tm.tm_min = in.minute;
    tm.tm_sec = in.second;
    return static_cast<long long>(timegm(&tm));
}

} // namespace

bool Util_QueryAllCache(__tagBrowserCookieInfo*& list, BrowserCookieListAllocator allocate, int& count, const char* url)
{
    list = nullptr;
    count = 0;
    if (!allocate || !url)
        return false;
    const auto cookies = browla::CookieStore::shared().forUrl(url);
    // The cookies are already a copy, so the jar is not locked while the caller's allocator runs.
    // It is called for zero cookies too; list is needed only when there is something to write.
    allocate(list, static_cast<int>(cookies.size()));
    if (cookies.empty())
        return true;
    if (!list)
        return false;
    for (size_t i = 0; i < cookies.size(); ++i) {
        const auto& c = cookies[i];
        __tagBrowserCookieInfo& r = list[i];
        copyField(r.key, sizeof r.key, c.name);
        copyField(r.value, sizeof r.value, c.value);
        copyField(r.domain, sizeof r.domain, c.domain);
        copyField(r.path, sizeof r.path, c.path);
        r.secure = c.secure;
        r.httponly = c.httponly;
        toTime(c.creation, r.creation);
        // The store keeps no access time, so the creation time stands in for it.
        toTime(c.creation, r.last_access);
        r.has_expires = c.expires != 0;
        // Without an expiry this field is not written; readers must look at has_expires first.
        if (c.expires != 0)
            toTime(c.expires, r.expires);
    }
    count = static_cast<int>(cookies.size());
    return true;
}

bool Util_QueryCacheValue(const char* url, const char* name, char* buf, int size)
{
    if (!url || !name || !buf || size <= 0)
        return false;
    std::string value;
    // A value that does not fit is not cut: a shortened sign-in would be a wrong one.
    if (!browla::CookieStore::shared().value(url, name, value) || value.size() >= static_cast<size_t>(size))
        return false;
    // The NUL is copied too, hence the >= above: a value of 7 bytes needs a size of at least 8.
    std::memcpy(buf, value.c_str(), value.size() + 1);
    return true;
}

bool Util_SetCacheValue(const __tagBrowserCookieInfo* list, int count, const char* url)
{
    if (!url || count < 0 || (count > 0 && !list))
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const __tagBrowserCookieInfo& r = list[i];
        browla::CookieStore::Cookie c;
        c.name = fieldText(r.key, sizeof r.key);
        c.value = fieldText(r.value, sizeof r.value);
        c.domain = fieldText(r.domain, sizeof r.domain);
        c.path = fieldText(r.path, sizeof r.path);
        c.secure = r.secure != 0;
        c.httponly = r.httponly != 0;
        if (r.has_expires) {
            c.expires = fromTime(r.expires);
            if (c.expires == 0)
                c.expires = -1; // the epoch itself: long past
        }
        // The call stands before && ok so that it runs for every record; one refused record, such
        // as one without a name, makes the result false but does not stop the rest.
        ok = browla::CookieStore::shared().set(url, std::move(c)) && ok;
    }
    return ok;
}
