#include "VideoDataCBEvent.h"

#include <cstdlib>
#include <cstring>

VideoDataCBEvent::~VideoDataCBEvent()
{
    if (data)
        std::free(data);
}

bool VideoDataCBEvent::copyFrame(const char* source, unsigned size)
{
    if (data) {
        std::free(data);
        data = nullptr;
    }
    if (!source || size == 0)
        return false;
    data = static_cast<char*>(std::malloc(size));
    if (!data)
        return false;
    std::memcpy(data, source, size);
    return true;
}
