/*
 * Finds out whether a sound file can be read and how long it lasts, without decoding any sound.
 * The path is checked first, then the chunk headers are walked for a WAV duration; a file the walk
 * can't time is no error and gets the caller's fallback.
 */
#include "NimbraSoundFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace nimbra {

namespace {

// Shifts make the result independent of the host's byte order and of p's alignment: bytes 10 27 00
// 00 (hex) give 10000.
uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

// Milliseconds of a RIFF/WAVE file, or -1 when it is none.
long long wavDurationMs(std::ifstream& in)
{
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "RIFF", 4) != 0
        || std::memcmp(head + 8, "WAVE", 4) != 0)
        return -1;
    uint32_t byteRate = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
            return -1;
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), sizeof fmt))
                return -1;
            byteRate = le32(fmt + 8);
            // 16 bytes are already read, so only the rest is skipped, plus the pad byte after an
            // odd-sized chunk: size 18 skips 2.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // "fmt " has to come before "data", or the byte rate is still 0. 88200 bytes at 44100
            // per second give 2000 ms; widening first avoids 32-bit overflow.
            return byteRate ? static_cast<long long>(size) * 1000 / byteRate : -1;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return -1;
}

} // namespace

NimbraSoundFile NimbraSoundFile::open(const std::string& path, int fallbackMs)
{
    NimbraSoundFile file;
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        file.error = kMissing;
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    if (!S_ISREG(st.st_mode) || !in) {
        file.error = kUnreadable;
        return file;
    }
    const long long ms = wavDurationMs(in);
    file.durationMs = ms >= 0 ? static_cast<int>(ms) : fallbackMs;
    return file;
}

} // namespace nimbra
