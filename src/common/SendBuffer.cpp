/*
 * Manages the malloc'd block behind the buffer; growing it discards the old bytes.
 */
#include "SendBuffer.h"

#include <cstdlib>

SendBuffer::~SendBuffer()
{
    std::free(data_);
}

void SendBuffer::reserve(size_t size)
{
    if (size <= capacity_)
        return;
    std::free(data_);
    data_ = static_cast<char*>(std::malloc(size));
    // After a failed malloc the capacity is 0, so a later reserve tries again.
    capacity_ = data_ ? size : 0;
    ++allocations_;
}
