#pragma once
#include <string>

namespace nimbra {

// What the SDK learns of a sound file before it plays it: whether it can read it and how long it lasts.
struct NimbraSoundFile
{
    static constexpr int kMissing = 3; // no such file
    static constexpr int kUnreadable = 4; // no regular file, or it cannot be opened

    int error = 0;
    int durationMs = 0;

    // The duration comes from a WAV header (byte rate and data size); other files last fallbackMs.
    static NimbraSoundFile open(const std::string& path, int fallbackMs);
};

} // namespace nimbra
