/*
 * Builds time stamps that differ within one process and picks single parameter values, undecoded,
 * out of URL text.
 */
#include "ClassUtil.h"

#include <QDateTime>

#include <atomic>
#include <cstring>

namespace util {

std::string GetTimeStamp()
{
    static std::atomic<int> counter { 0 };
    // The atomic increment gives concurrent callers different numbers, so stamps from the same
    // millisecond still differ.
    const int n = counter.fetch_add(1);
    return std::to_string(QDateTime::currentMSecsSinceEpoch()) + "_" + std::to_string(n);
}

std::string ParseUrlParam(const std::string& url, const std::string& key)
{
    const std::size_t keyLength = std::strlen(key.c_str());
    std::size_t keyPos = 0;
    if (keyLength != 0) {
        // Whole names only: the key starts the text or follows "?" or "&".
        keyPos = url.find(key.c_str(), 0, keyLength);
        while (keyPos != std::string::npos && keyPos != 0 && url[keyPos - 1] != '?' && url[keyPos - 1] != '&')
            keyPos = url.find(key.c_str(), keyPos + 1, keyLength);
    }
    if (keyPos == std::string::npos)
        return std::string();
    // For "a=1&b=22" and key "b", keyPos is 4, begin 6 and end 8, giving "22".
    const std::size_t begin = keyPos + keyLength + 1;
    if (begin >= url.size())
        return std::string();
    std::size_t end = url.find('&', keyPos);
    if (end == std::string::npos)
        end = url.size();
    // For "b&c=1" and key "b", end is 1 and begin 2; the unsigned length below would wrap.
    if (end <= begin)
        return std::string();
    return url.substr(begin, end - begin);
}

} // namespace util
