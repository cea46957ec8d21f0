#include "NimbraKestra.h"

#include "FrameQueue.h"
#include "NimbJsCtxGuard.h"
#include "util/RenderUtil.h"

#include <vector>

// Video and audio frames of the room for the page's frame functions. The SDK's threads copy each frame into a
// bounded queue (FrameQueue.h; video keeps its newest frames, sound goes in order, both below the engine's own
// work); the renderer thread hands it to the page as an object with its own ArrayBuffer. A stream is a user's
// stream id (the teacher's video and the own camera's preview are two, the teacher's sound another).

namespace {

struct FrameTask
{
    bool audio = false;
    std::string uid, streamId;
    int values[4]; // video: width, height, rotation, faces; audio: rate, channels, bytes per sample, volume
    std::vector<unsigned char> bytes;
};

void deliver(const FrameTask& t)
{
    if (t.audio)
        AudioCallBackOnUI(t.uid, t.streamId, t.values[0], t.values[1], t.values[2], t.values[3], t.bytes);
    else
        VideoCallBackOnUI(t.uid, t.streamId, t.values[0], t.values[1], t.values[2], t.values[3], t.bytes);
}

// SDK threads may still call in at exit: the queues are never destroyed.
FrameQueue<FrameTask>& frameQueue(bool audio)
{
    static auto* video = new FrameQueue<FrameTask>(
        "AI course frames", FrameOrder::NewestFirst, kVideoFramesPerStream, kVideoFramesInAll, &deliver);
    static auto* sound = new FrameQueue<FrameTask>(
        "AI course sound blocks", FrameOrder::InOrder, kSoundBlocksPerStream, kSoundBlocksInAll, &deliver);
    return audio ? *sound : *video;
}

void post(bool audio, NimbraText uid, NimbraText streamId, int a, int b, int c, int d, const void* bytes, int length)
{
    const char* user = uid ? reinterpret_cast<const char*>(uid) : "";
    const char* stream = streamId ? reinterpret_cast<const char*>(streamId) : "";
    frameQueue(audio).push([&](const FrameTask& t) { return t.uid == user && t.streamId == stream; },
        [&](FrameTask& task) {
            task.audio = audio;
            task.uid.assign(user);
            task.streamId.assign(stream);
            task.values[0] = a;
            task.values[1] = b;
            task.values[2] = c;
            task.values[3] = d;
            if (bytes && length > 0) {
                const auto* p = static_cast<const unsigned char*>(bytes);
                task.bytes.assign(p, p + length);
            } else {
                task.bytes.clear();
            }
        });
}

void set(CefRefPtr<CefV8Value> object, const char* key, CefRefPtr<CefV8Value> value)
{
    object->SetValue(key, value, V8_PROPERTY_ATTRIBUTE_NONE);
}

// The frame object's members both kinds share; the page function runs inside the guard of the caller.
CefRefPtr<CefV8Value> frameObject(
    const std::string& uid, const std::string& streamId, const std::vector<unsigned char>& bytes)
{
    CefRefPtr<CefV8Value> frame = CefV8Value::CreateObject(nullptr, nullptr);
    set(frame, "uid", CefV8Value::CreateString(uid));
    set(frame, "streamId", CefV8Value::CreateString(streamId));
    set(frame, "buffer", CefV8Value::CreateArrayBufferFromBuffer(bytes.data(), bytes.size()));
    return frame;
}

} // namespace

void onRemoteVideoDataCallback(NimbraText userId, int& width, int& height, int& rotation, int& faces, const void* bytes,
    int& length, NimbraText streamId)
{
    post(false, userId, streamId, width, height, rotation, faces, bytes, length);
}

void onPreviewVideoDataCallback(NimbraText userId, int& width, int& height, int& rotation, int& faces,
    const void* bytes, int& length, NimbraText streamId)
{
    post(false, userId, streamId, width, height, rotation, faces, bytes, length);
}

// onPreviewsPreProcessCallback, the face engine's stickers in the preview picture, is in NimbraKestraFace.cpp.

void onRemoteAudioDataCallback(NimbraText userId, int sampleRate, int& channels, int& bytesPerSample, int& volume,
    const void* bytes, int& length, NimbraText streamId)
{
    post(true, userId, streamId, sampleRate, channels, bytesPerSample, volume, bytes, length);
}

void VideoCallBackOnUI(const std::string& uid, const std::string& streamId, int width, int height, int rotation,
    int faces, const std::vector<unsigned char>& bytes)
{
    (void)faces; // carried along, not given to the page
    JsBridgeCallback& registry = NimbraKestra::jsBridgeCallBack;
    if (!registry.videoCallback || !registry.context)
        return;
    NimbJsCtxGuard guard;
    if (!guard.IsValid())
        return;
    CefRefPtr<CefV8Value> frame = frameObject(uid, streamId, bytes);
    set(frame, "width", CefV8Value::CreateInt(width));
    set(frame, "height", CefV8Value::CreateInt(height));
    set(frame, "rotation", CefV8Value::CreateInt(rotation));
    CefRefPtr<CefV8Value> function = registry.videoCallback;
    function->ExecuteFunction(nullptr, { frame });
    if (registry.firstVideoFrames.count(uid) == 0) {
        util::sc(NimbraKestra::kEventId,
            "first_video_frame uid: " + uid + "size: " + std::to_string(width) + "x" + std::to_string(height));
        registry.firstVideoFrames[uid] = 1;
    }
}

void AudioCallBackOnUI(const std::string& uid, const std::string& streamId, int sampleRate, int channels,
    int bytesPerSample, int volume, const std::vector<unsigned char>& bytes)
{
    JsBridgeCallback& registry = NimbraKestra::jsBridgeCallBack;
    if (!registry.audioCallback || !registry.context)
        return;
    NimbJsCtxGuard guard;
    if (!guard.IsValid())
        return;
    CefRefPtr<CefV8Value> frame = frameObject(uid, streamId, bytes);
    set(frame, "sampleRate", CefV8Value::CreateInt(sampleRate));
    set(frame, "channelCount", CefV8Value::CreateInt(channels));
    set(frame, "bytesPerSample", CefV8Value::CreateInt(bytesPerSample));
    set(frame, "volum", CefV8Value::CreateInt(volume));
    CefRefPtr<CefV8Value> function = registry.audioCallback;
    function->ExecuteFunction(nullptr, { frame });
    if (registry.firstAudioFrames.count(uid) == 0) {
        util::sc(NimbraKestra::kEventId,
            "first_audio_frame uid: " + uid + "rates: " + std::to_string(sampleRate)
                + " channel: " + std::to_string(channels) + "bytespersample: " + std::to_string(bytesPerSample)
                + "volum: " + std::to_string(volume));
        registry.firstAudioFrames[uid] = 1;
    }
}
