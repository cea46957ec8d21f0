#pragma once

#include "include/cef_v8.h"
#include "include/cef_values.h"

// Calls the page function last registered through NaBridge.Corvel.callNative, in the context it came from:
// dictionaries as one JSON text, video and audio frames as one object with an ArrayBuffer. Renderer thread only;
// other threads go through the free CallJs.
class CallJsContext
{
public:
    static CallJsContext* Instance();

    void SetContext(CefRefPtr<CefV8Context> context);
    void SetCallback(CefRefPtr<CefV8Value> callback);

    bool CallJs(CefRefPtr<CefDictionaryValue> dictionary);
    bool CallJsVideo(const char* method, const char* uid, const char* streamId, int width, int height, int rotation,
        int faceCount, const void* data, const int& size);
    bool CallJsAudio(const char* method, const char* uid, const char* streamId, int sampleRate, int channelCount,
        int bytesPerSample, int volume, const void* data, const int& size);

private:
    CallJsContext() = default;
    bool CallFrame(const char* method, const char* uid, const char* streamId,
        const std::pair<const char*, int> (&numbers)[4], const void* data, const int& size);
};

// Hands the dictionary to the registered page function on the renderer thread, from any thread.
void CallJs(CefRefPtr<CefDictionaryValue> dictionary);
