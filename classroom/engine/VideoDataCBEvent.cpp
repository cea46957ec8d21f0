/*
 * Manages the event's frame buffer: copyFrame returns the old one to FrameBuffers before taking
 * another, and the destructor returns the last.
 */
#include "VideoDataCBEvent.h"

#include "FrameBuffers.h"

#include <cstring>

VideoDataCBEvent::~VideoDataCBEvent()
{
    FrameBuffers::give(data, size);
}

bool VideoDataCBEvent::copyFrame(const char* source, unsigned bytes)
{
    // The old buffer goes back first, so source must not point into it.
    FrameBuffers::give(data, size);
    data = nullptr;
    size = 0;
    if (!source || bytes == 0)
        return false;
    data = FrameBuffers::take(bytes);
    if (!data)
        return false;
    std::memcpy(data, source, bytes);
    size = bytes;
    return true;
}
