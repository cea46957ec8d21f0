#include "NimbraKestra.h"

#include "NimbJsCtxGuard.h"
#include "SdkFrame.h"
#include "util/RenderUtil.h"

#include <vector>

// Video and audio frames of the room for the page's frame functions. The SDK's threads copy each frame into a
// bounded queue (FrameQueue.h; video keeps its newest frames, sound goes in order, both below the engine's own
// work); the renderer thread hands it to the page as an object with its own ArrayBuffer. A stream is a user's
// stream id (the teacher's video and the own camera's preview are two, the teacher's sound another).

namespace {

enum Kind {
    Video,
    Sound,
};

void deliver(const SdkFrame& t)
{
    const int* v = t.values;
    if (t.kind == Sound)
        AudioCallBackOnUI(t.uid, t.streamId, v[0], v[1], v[2], v[3], t.bytes);
    else
        VideoCallBackOnUI(t.uid, t.streamId, v[0], v[1], v[2], v[3], t.bytes);
}

void post(int kind, NimbraText uid, NimbraText streamId, int a, int b, int c, int d, const void* bytes, int length)
{
    static auto* queues = new SdkFrameQueues("AI course frames", "AI course sound blocks", &deliver);
    pushSdkFrame(kind == Sound ? queues->sound : queues->video, kind, uid, streamId, a, b, c, d, bytes, length);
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
    post(Video, userId, streamId, width, height, rotation, faces, bytes, length);
}

void onPreviewVideoDataCallback(NimbraText userId, int& width, int& height, int& rotation, int& faces,
    const void* bytes, int& length, NimbraText streamId)
{
    post(Video, userId, streamId, width, height, rotation, faces, bytes, length);
}

// onPreviewsPreProcessCallback, the face engine's stickers in the preview picture, is in NimbraKestraFace.cpp.

void onRemoteAudioDataCallback(NimbraText userId, int sampleRate, int& channels, int& bytesPerSample, int& volume,
    const void* bytes, int& length, NimbraText streamId)
{
    post(Sound, userId, streamId, sampleRate, channels, bytesPerSample, volume, bytes, length);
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
