#pragma once
#include <string>

// Small helpers of the classroom messages.
namespace util {

// Milliseconds since the epoch, "_", and a process-wide counter (0 on the first call, one more on each call).
std::string GetTimeStamp();

// The value of the first parameter named key (a whole name: at the start, after "?" or after "&"): the text after
// the name and one further character (the "="), up to the next "&" or the end.
std::string ParseUrlParam(const std::string& url, const std::string& key);

} // namespace util
