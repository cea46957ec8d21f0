#include "FrameBuffers.h"

#include <cstdlib>
#include <mutex>

namespace FrameBuffers {

namespace {

// Enough for the frames on their way and on show of the three video streams.
constexpr int kKept = 6;

struct Store
{
    std::mutex mutex;
    char* buffers[kKept] = {};
    int count = 0;
    unsigned bytes = 0; // the size of every kept buffer
};

Store& store()
{
    static Store* s = new Store; // never destroyed: frames may still be given back at exit
    return *s;
}

} // namespace

char* take(unsigned bytes)
{
    if (bytes == 0)
        return nullptr;
    Store& s = store();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.count > 0 && s.bytes == bytes)
            return s.buffers[--s.count];
    }
    return static_cast<char*>(std::malloc(bytes));
}

void give(char* data, unsigned bytes)
{
    if (!data)
        return;
    Store& s = store();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.count == 0)
            s.bytes = bytes;
        if (s.bytes == bytes && s.count < kKept) {
            s.buffers[s.count++] = data;
            return;
        }
    }
    std::free(data);
}

int kept()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count;
}

} // namespace FrameBuffers
