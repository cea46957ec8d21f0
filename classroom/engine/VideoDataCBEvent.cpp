#include "VideoDataCBEvent.h"

#include <cstdlib>
#include <cstring>

VideoDataCBEvent::~VideoDataCBEvent()
{
    if (data)
        std::free(data);
}

bool VideoDataCBEvent::copyFrame(const char* source, unsigned bytes)
{
    if (data) {
        std::free(data);
        data = nullptr;
    }
    size = 0;
    if (!source || bytes == 0)
        return false;
    data = static_cast<char*>(std::malloc(bytes));
    if (!data)
        return false;
    std::memcpy(data, source, bytes);
    size = bytes;
    return true;
}
