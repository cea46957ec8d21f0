#pragma once
#include <cstdint>

// A browser cookie as exchanged with the framework; records lie back to back in arrays. Texts are UTF-8 and
// always end with a zero byte inside their field.
struct __tagBrowserCookieInfo
{
    // The engine's time fields, carried unchanged.
    struct __tagTime
    {
        int32_t year;
        int32_t month;
        int32_t day_of_week;
        int32_t day_of_month;
        int32_t hour;
        int32_t minute;
        int32_t second;
        int32_t millisecond;
    };

    char key[256];
    char value[2048];
    char domain[512];
    char path[512];
    int32_t secure;
    int32_t httponly;
    __tagTime creation;
    __tagTime last_access;
    int32_t has_expires;
    __tagTime expires;
};
static_assert(sizeof(__tagBrowserCookieInfo) == 3436, "cookie record layout");

// The caller's allocator: sets list to null, and for count > 0 to count zeroed records the caller releases.
using BrowserCookieListAllocator = void (*)(__tagBrowserCookieInfo*& list, int count);

// All cookies the browser holds for url, in a list made by allocate; true on success.
bool Util_QueryAllCache(
    __tagBrowserCookieInfo*& list, BrowserCookieListAllocator allocate, int& count, const char* url);
// The value of the cookie name for url into buf (size bytes, NUL-terminated); true when found.
bool Util_QueryCacheValue(const char* url, const char* name, char* buf, int size);
// Writes count cookies into the browser for url; the records stay the caller's.
bool Util_SetCacheValue(const __tagBrowserCookieInfo* list, int count, const char* url);
