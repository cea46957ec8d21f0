/*
 * Delivers results to the page's callback function: dictionaries as one JSON string, audio and
 * video frames as an object with an ArrayBuffer. Context and callback live in one file-wide record
 * that must be set before a delivery can succeed. The free CallJs may be called from other threads
 * and moves to the renderer thread; the member functions run where they are called, so they belong
 * on that thread.
 */
#include "CallJsContext.h"

#include "ContextGuard.h"
#include "ContextInfo.h"

#include "LocLog.h"
#include "include/cef_parser.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

#include <utility>

namespace {

ContextInfo g_context_info;

// The full-width colon of the GBK code page.
const char kWideColon[] = "\xA3\xBA";

CefRefPtr<CefV8Value> text(const char* value)
{
    return CefV8Value::CreateString(value ? value : "");
}

// Runs as a posted task too, where nobody can receive a result, so a failed delivery is only
// logged.
void callJsOnRenderer(CefRefPtr<CefDictionaryValue> dictionary)
{
    if (!CallJsContext::Instance()->CallJs(dictionary))
        pelto::LocLog::Error("CallJs");
}

} // namespace

CallJsContext* CallJsContext::Instance()
{
    static CallJsContext* instance = new CallJsContext;
    return instance;
}

void CallJsContext::SetContext(CefRefPtr<CefV8Context> context)
{
    g_context_info.context = context;
}

void CallJsContext::SetCallback(CefRefPtr<CefV8Value> callback)
{
    g_context_info.callback = callback;
}

bool CallJsContext::CallJs(CefRefPtr<CefDictionaryValue> dictionary)
{
    if (!g_context_info.IsValid()) {
        pelto::LocLog::Info("CallJs g_context_info.IsValid()");
        return false;
    }
    CefRefPtr<CefValue> value = CefValue::Create();
    if (!value || !dictionary || !value->SetDictionary(dictionary)) {
        pelto::LocLog::Info("CallJs nullptr == value");
        return false;
    }
    const CefString json = CefWriteJSON(value, JSON_WRITER_DEFAULT);
    // The guard stays in scope until the callback has run, because V8 values and calls need an
    // entered context.
    ContextGuard guard(g_context_info.context);
    if (!guard.IsValid()) {
        pelto::LocLog::Info("CallJs cg.IsValid()");
        return false;
    }
    pelto::LocLog::Info("CallJs%s%s", kWideColon, json.c_str());
    // With a null object the function runs on the context's global object. Its result is not
    // looked at, so true means it was called, not that it succeeded.
    g_context_info.callback->ExecuteFunction(nullptr, { CefV8Value::CreateString(json) });
    return true;
}

bool CallJsContext::CallFrame(const char* method, const char* uid, const char* streamId,
    const std::pair<const char*, int> (&numbers)[4], const void* data, const int& size)
{
    if (!g_context_info.IsValid())
        return false;
    ContextGuard guard(g_context_info.context);
    if (!guard.IsValid())
        return false;
    CefRefPtr<CefV8Value> frame = CefV8Value::CreateObject(nullptr, nullptr);
    if (!frame)
        return false;
    frame->SetValue("method", text(method), V8_PROPERTY_ATTRIBUTE_NONE);
    frame->SetValue("uid", text(uid), V8_PROPERTY_ATTRIBUTE_NONE);
    frame->SetValue("streamId", text(streamId), V8_PROPERTY_ATTRIBUTE_NONE);
    // The array reference fixes the count at four, which lets audio and video share this code with
    // different keys.
    for (const auto& [key, number] : numbers)
        frame->SetValue(key, CefV8Value::CreateInt(number), V8_PROPERTY_ATTRIBUTE_NONE);
    // Null data or a size of zero or less gives an empty buffer; a negative size cast directly
    // would become a huge length.
    const size_t length = data && size > 0 ? static_cast<size_t>(size) : 0;
    frame->SetValue("data", CefV8Value::CreateArrayBufferFromBuffer(data, length), V8_PROPERTY_ATTRIBUTE_NONE);
    g_context_info.callback->ExecuteFunction(nullptr, { frame });
    return true;
}

bool CallJsContext::CallJsVideo(const char* method, const char* uid, const char* streamId, int width, int height,
    int rotation, int faceCount, const void* data, const int& size)
{
    return CallFrame(method, uid, streamId,
        { { "width", width }, { "height", height }, { "rotation", rotation }, { "faceCount", faceCount } }, data, size);
}

bool CallJsContext::CallJsAudio(const char* method, const char* uid, const char* streamId, int sampleRate,
    int channelCount, int bytesPerSample, int volume, const void* data, const int& size)
{
    // "volum" is the key pages read.
    return CallFrame(method, uid, streamId,
        { { "sampleRate", sampleRate }, { "channelCount", channelCount }, { "bytesPerSample", bytesPerSample },
            { "volum", volume } },
        data, size);
}

void CallJs(CefRefPtr<CefDictionaryValue> dictionary)
{
    // On the renderer thread the page function runs before this returns; from elsewhere the call
    // only queues it. The bound task keeps the dictionary alive, so callers should not change it
    // afterwards.
    if (CefCurrentlyOn(TID_RENDERER)) {
        callJsOnRenderer(dictionary);
        return;
    }
    CefPostTask(TID_RENDERER, base::Bind(&callJsOnRenderer, dictionary));
}
