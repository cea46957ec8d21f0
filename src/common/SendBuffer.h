#pragma once

#include <cstddef>

// A byte buffer that only grows: a stream of frames of one size allocates once.
class SendBuffer
{
public:
    SendBuffer() = default;
    SendBuffer(const SendBuffer&) = delete;
    SendBuffer& operator=(const SendBuffer&) = delete;
    ~SendBuffer();

    // Makes room for size bytes; a larger size replaces the buffer with one of exactly that size.
    void reserve(size_t size);
    char* data() const { return data_; }
    size_t capacity() const { return capacity_; }
    // How often the buffer was allocated.
    int allocations() const { return allocations_; }

private:
    char* data_ = nullptr;
    size_t capacity_ = 0;
    int allocations_ = 0;
};
