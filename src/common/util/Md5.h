#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// MD5 digest of a byte stream.
class Md5
{
public:
    Md5();
    void update(const void* data, size_t size);
    std::string hexDigest(); // finishes the digest: 32 lower-case hex digits

private:
    void block(const unsigned char* p);

    uint32_t state_[4];
    uint64_t length_ = 0; // bytes fed so far
    unsigned char buffer_[64];
    size_t used_ = 0;
};
