#pragma once
#include "include/internal/cef_string.h"

#include <atomic>

// The background track: read and written by the download loop only, except the stop flag, which a new engine
// sets from its own loop to end a running download at once.
class MixingCache
{
public:
    static constexpr int kNothing = 0;
    static constexpr int kReady = 2; // the file is local
    static constexpr int kFailed = 3;

    std::atomic<bool> stop { false }; // a stop was asked for; ends a running download
    int state = kNothing;
    int further = 1; // kept as the engine's start sets it; nothing reads it
    CefString path; // the local file
    CefString url;

    // As the engine's start leaves it: stopped, nothing yet.
    void reset();
};

// The one background track of the process, never destroyed (as the audio cache).
extern MixingCache& mixing_audio_;
