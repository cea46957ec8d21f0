#pragma once

#include "FrameQueue.h"
#include "nimbra/NimbraApi.h"

#include <string>
#include <vector>

// One video frame or sound block of the real-time SDK copied off its thread: its kind, user, stream id, four
// numbers (video: width, height, rotation, faces; sound: rate, channels, bytes per sample, volume) and bytes.
struct SdkFrame
{
    int kind = 0;
    std::string uid, streamId;
    int values[4] = {};
    std::vector<unsigned char> bytes;
};

// A page's two queues of the real-time SDK's frames: video keeps its newest, sound goes in order with its backlog.
// SDK threads may still call in at exit: make them once, never destroy them.
struct SdkFrameQueues
{
    SdkFrameQueues(const char* videoKind, const char* soundKind, FrameQueue<SdkFrame>::Deliver deliver)
        : video(videoKind, FrameOrder::NewestFirst, kVideoFramesPerStream, kVideoFramesInAll, deliver)
        , sound(soundKind, FrameOrder::InOrder, kSoundBlocksPerStream, kSoundBlocksInAll, deliver)
    { }
    FrameQueue<SdkFrame> video, sound;
};

// SDK threads: the frame into the queue, a stream being a user's stream id; the record's buffer is reused.
inline void pushSdkFrame(FrameQueue<SdkFrame>& queue, int kind, NimbraText uid, NimbraText streamId, int a, int b,
    int c, int d, const void* bytes, int length)
{
    const char* user = uid ? reinterpret_cast<const char*>(uid) : "";
    const char* stream = streamId ? reinterpret_cast<const char*>(streamId) : "";
    queue.push([&](const SdkFrame& f) { return f.uid == user && f.streamId == stream; },
        [&](SdkFrame& frame) {
            frame.kind = kind;
            frame.uid.assign(user);
            frame.streamId.assign(stream);
            frame.values[0] = a;
            frame.values[1] = b;
            frame.values[2] = c;
            frame.values[3] = d;
            if (bytes && length > 0) {
                const auto* p = static_cast<const unsigned char*>(bytes);
                frame.bytes.assign(p, p + length);
            } else {
                frame.bytes.clear();
            }
        });
}
