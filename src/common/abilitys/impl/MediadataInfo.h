#pragma once

#include <cstring>
#include <memory>

// One media frame's bytes copied off the SDK's thread, on its way to the renderer thread.
struct MediadataInfo
{
    MediadataInfo(const void* bytes, int length)
        : size(bytes && length > 0 ? length : 0)
        , data(new unsigned char[static_cast<size_t>(size)])
    {
        if (size > 0)
            std::memcpy(data.get(), bytes, static_cast<size_t>(size));
    }

    int size;
    std::unique_ptr<unsigned char[]> data;
};
