/*
 * Passes the page's classroom calls to OrvaleProxy and brings the SDK's callbacks back to page
 * functions. A register call stores the page function in g_mapCoreId2Callback under its core id
 * and gives the SDK a matching C callback. Those callbacks run on SDK threads and only copy:
 * messages are posted singly to the renderer thread, while video and sound pass through bounded
 * queues. On the renderer thread the record is looked up again and its function is called inside
 * its context. initCore sets that context and lifts the destroyed mark; destroyCore sets the mark,
 * which holds back media but not messages.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "FrameQueue.h"
#include "OrvaleProxy.h"
#include "RendererGlobals.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "Util.h"
#include "include/wrapper/cef_closure_task.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

// Classroom SDK functions of the window object Orvale, and the SDK's callbacks on their way to the page.

namespace {

using Args = const CefV8ValueList&;

// One copied video frame or audio block; the bytes are the SDK thread's copy.
struct MediaData
{
    // Together with type and second this identifies the stream a queued record belongs to.
    int coreId = 0;
    std::string type;
    std::string second;
    // Owned by the record and released with free, so it must come from malloc. A plain copy of the
    // struct would free it twice, hence the references used throughout.
    char* bytes = nullptr;
    // Bytes valid in this frame; never more than capacity, which is what the block can hold.
    unsigned size = 0;
    unsigned capacity = 0;
    // width, height and last are set for video only, volume for sound only.
    int width = 0;
    int height = 0;
    int last = 0;
    unsigned volume = 0;
    ~MediaData() { std::free(bytes); }
};

// Null data gives an uninitialised block, which pushMedia uses to get a bare buffer. At least one
// byte is requested, because malloc(0) may return null and would look like a failed allocation. A
// null result means no memory.
char* copyData(const char* data, unsigned size)
{
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (copy && data && size)
        std::memcpy(copy, data, size);
    return copy;
}

// Constructing a std::string from a null pointer is undefined, so null becomes an empty text. The
// result is also the copy that a posted task keeps.
std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string joined(int a, const std::string& b)
{
    return std::to_string(a) + " " + b;
}

// Uses find, not operator[], so that a callback for an unknown core creates no record.
OrvaleCallback* recordOf(int coreId)
{
    auto it = g_mapCoreId2Callback.find(coreId);
    return it == g_mapCoreId2Callback.end() ? nullptr : &it->second;
}

// Cores the page destroyed (renderer thread): their frames still on the way or queued reach no page.
std::set<int> g_destroyedCores;

// For frames and sound only. Messages use recordOf, so those that arrive after destroyCore still
// reach the page.
OrvaleCallback* mediaRecordOf(int coreId)
{
    return g_destroyedCores.count(coreId) ? nullptr : recordOf(coreId);
}

// Calls the page function of a record inside the record's context, without a receiver.
void callPage(OrvaleCallback* record, CefRefPtr<CefV8Value> function, const std::function<CefV8ValueList()>& args)
{
    // A record may exist without this function, for example when the page registered only other
    // kinds.
    if (!record || !record->context || !function)
        return;
    if (!record->context->Enter())
        return;
    // The arguments come from a function so that they are built after Enter: creating an array
    // buffer needs a current context.
    function->ExecuteFunction(nullptr, args());
    record->context->Exit();
}

CefRefPtr<CefV8Value> arrayBufferOf(const char* bytes, unsigned size)
{
    return CefV8Value::CreateArrayBufferFromBuffer(bytes, size);
}

// Runs on the renderer thread for each frame the queue hands out. A core that is unknown or
// destroyed drops the frame before any engine value is made.
void videoDataCallbackOnMain(const MediaData& data)
{
    OrvaleCallback* record = mediaRecordOf(data.coreId);
    if (!record)
        return;
    callPage(record, record->video, [&] {
        return CefV8ValueList { CefV8Value::CreateString(data.type), CefV8Value::CreateString(data.second),
            arrayBufferOf(data.bytes, data.size), CefV8Value::CreateUInt(data.size), CefV8Value::CreateInt(data.width),
            CefV8Value::CreateInt(data.height), CefV8Value::CreateInt(data.last) };
    });
    const std::string size = std::to_string(data.width) + "x" + std::to_string(data.height);
    // Reported once per record, with a size such as "640x480". initCore changes only the context
    // of an existing record, so initialising the same core again does not repeat the report.
    if (!record->firstLocalVideo && data.type == "CAPTURE_VIDEO_PREVIEW_DATA") {
        util::sc("bridge_first_local_video", size);
        record->firstLocalVideo = true;
    }
    if (!record->firstRemoteVideo && data.type == "CAPTURE_VIDEO_REMOTE_DATA") {
        util::sc("bridge_first_remote_video", size);
        record->firstRemoteVideo = true;
    }
}

// The sound counterpart of videoDataCallbackOnMain, with the volume in place of the picture size.
void audioDataCallbackOnMain(const MediaData& data)
{
    OrvaleCallback* record = mediaRecordOf(data.coreId);
    if (!record)
        return;
    callPage(record, record->audio, [&] {
        return CefV8ValueList { CefV8Value::CreateString(data.type), CefV8Value::CreateString(data.second),
            arrayBufferOf(data.bytes, data.size), CefV8Value::CreateUInt(data.size),
            CefV8Value::CreateUInt(data.volume) };
    });
    // Block size in bytes, then volume: 1920 bytes at volume 35 read "1920 35".
    const std::string text = std::to_string(data.size) + " " + std::to_string(data.volume);
    if (!record->firstLocalAudio && data.type == "CAPTURE_AUDIO_PREVIEW_DATA") {
        util::sc("bridge_first_local_audio", text);
        record->firstLocalAudio = true;
    }
    if (!record->firstRemoteAudio && data.type == "CAPTURE_AUDIO_REMOTE_DATA") {
        util::sc("bridge_first_remote_audio", text);
        record->firstRemoteAudio = true;
    }
}

// Frames waiting for the renderer thread, per stream (core, type, user): video keeps its newest two (eight in all),
// sound goes in order with about a second's backlog. SDK threads may still call in at exit: never destroyed.
FrameQueue<MediaData>& frameQueue()
{
    // The static is initialised thread-safely, so whichever SDK thread comes first may create the
    // queue.
    static auto* queue = new FrameQueue<MediaData>(
        "video frames", FrameOrder::NewestFirst, kVideoFramesPerStream, kVideoFramesInAll, &videoDataCallbackOnMain);
    return *queue;
}

FrameQueue<MediaData>& soundQueue()
{
    // A queue of its own, so that video and sound do not compete for one limit.
    static auto* queue = new FrameQueue<MediaData>(
        "sound blocks", FrameOrder::InOrder, kSoundBlocksPerStream, kSoundBlocksInAll, &audioDataCallbackOnMain);
    return *queue;
}

// SDK threads: the frame's stream and bytes into a queue's record (its buffer reused when large enough).
template <typename Rest>
void pushMedia(FrameQueue<MediaData>& queue, int coreId, const char* type, const char* second, const char* data,
    unsigned size, Rest rest)
{
    // Null texts compare as empty, just as they are stored below; otherwise a stream with a null
    // second would never match its own waiting records.
    auto sameStream = [&](const MediaData& f) {
        return f.coreId == coreId && f.type == (type ? type : "") && f.second == (second ? second : "");
    };
    // Both lambdas hold references to this call's parameters and the SDK's pointers, so they are
    // valid only until push returns.
    queue.push(sameStream, [&](MediaData& frame) {
        frame.coreId = coreId;
        frame.type.assign(type ? type : "");
        frame.second.assign(second ? second : "");
        // With a capacity of 1000, a frame of 800 bytes reuses the buffer and one of 1200 gets a
        // new one. Free and allocate rather than realloc, as the old bytes are not needed.
        if (!frame.bytes || frame.capacity < size) {
            std::free(frame.bytes);
            frame.bytes = copyData(nullptr, size);
            frame.capacity = frame.bytes ? size : 0;
        }
        if (frame.bytes && data && size)
            std::memcpy(frame.bytes, data, size);
        // If the allocation failed, the frame goes on with size 0 and no bytes, so readers never
        // run past the buffer.
        frame.size = frame.bytes ? size : 0;
        // Sets the fields of one kind. A reused record still holds the values of its previous
        // frame, so rest must set each field that its kind reads.
        rest(frame);
    });
}

// The shared path of the message kinds: kind picks which function of the record is called with the
// error and the text. The record is looked up when the task runs, so a function registered in the
// meantime is the one used.
void messageOnMain(CefRefPtr<CefV8Value> OrvaleCallback::*kind, int coreId, int error, const std::string& text)
{
    OrvaleCallback* record = recordOf(coreId);
    if (!record)
        return;
    callPage(record, record->*kind, [&] {
        return CefV8ValueList { CefV8Value::CreateInt(error), CefV8Value::CreateString(text) };
    });
}

// One function for each kind fixes the record member, so the posted task carries just the core id,
// the error and the text.
void appSignalCommonCallbackOnMain(int coreId, int error, const std::string& text)
{
    messageOnMain(&OrvaleCallback::signal, coreId, error, text);
}

void deviceCommonCallbackOnMain(int coreId, int error, const std::string& text)
{
    messageOnMain(&OrvaleCallback::device, coreId, error, text);
}

void appNetworkCommonCallbackOnMain(int coreId, int error, const std::string& text)
{
    messageOnMain(&OrvaleCallback::network, coreId, error, text);
}

// The text is parsed only to report its "type"; the page gets it unchanged. A text that is no JSON
// object is reported with an empty type and still delivered.
void appCoreCommonCallbackOnMainThread(int coreId, int error, const std::string& text)
{
    if (!recordOf(coreId))
        return;
    std::string type;
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (util::json::IsValid(value) && value->GetType() == VTYPE_DICTIONARY) {
        CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
        if (dict->GetType("type") == VTYPE_STRING)
            type = dict->GetString("type").ToString();
    }
    util::sc("bridge_appCoreCommonCallback", type);
    messageOnMain(&OrvaleCallback::core, coreId, error, text);
}

// data.msg of a log text, or false.
bool logMessage(const std::string& text, std::string& msg)
{
    // Expects the shape {"data":{"msg":"..."}} and checks each level before reading it. On false,
    // msg is left as it was.
    CefRefPtr<CefDictionaryValue> root;
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!util::json::IsValid(value) || value->GetType() != VTYPE_DICTIONARY)
        return false;
    root = value->GetDictionary();
    if (root->GetType("data") != VTYPE_DICTIONARY)
        return false;
    CefRefPtr<CefDictionaryValue> data = root->GetDictionary("data");
    if (data->GetType("msg") != VTYPE_STRING)
        return false;
    msg = data->GetString("msg").ToString();
    return true;
}

void appLogCommonCallbackOnMain(int coreId, int error, const std::string& text)
{
    if (!recordOf(coreId))
        return;
    // The page is called first, so the early returns below concern only the reports and never hold
    // a log text back.
    messageOnMain(&OrvaleCallback::log, coreId, error, text);
    std::string msg;
    if (text.find("[info]:bz_fp|") != std::string::npos || text.find("[info]:chk_bz_fp|") != std::string::npos) {
        if (!logMessage(text, msg))
            return;
        const size_t colon = msg.find(':');
        const size_t bar = msg.find('|');
        // A bar before the colon is refused because the length bar - colon - 1 would wrap around
        // as an unsigned number.
        if (colon == std::string::npos || bar == std::string::npos || bar < colon)
            return;
        // For the msg "[info]:bz_fp|abc" colon is 6 and bar is 12, so the event is the 5
        // characters "bz_fp" and its text is "abc".
        util::sc(msg.substr(colon + 1, bar - colon - 1), msg.substr(bar + 1));
    } else if (text.find("[info]:SC_SDK|") != std::string::npos) {
        if (!logMessage(text, msg))
            return;
        const size_t bar = msg.find('|');
        if (bar == std::string::npos)
            return;
        // Here the part after the first bar is JSON itself: {"event_id":"join","sender":"7"} is
        // reported as event "join" with text "7".
        CefRefPtr<CefValue> value = CefParseJSON(msg.substr(bar + 1), JSON_PARSER_ALLOW_TRAILING_COMMAS);
        if (!util::json::IsValid(value) || value->GetType() != VTYPE_DICTIONARY)
            return;
        CefRefPtr<CefDictionaryValue> event = value->GetDictionary();
        util::sc(event->GetString("event_id").ToString(), event->GetString("sender").ToString());
    }
}

// SDK threads: copy, queue, touch nothing else.
void videoDataCallback(
    int coreId, const char* type, const char* second, char* data, unsigned size, int width, int height, int last)
{
    // The bytes are copied before this returns, so the SDK's buffer is not used afterwards.
    pushMedia(frameQueue(), coreId, type, second, data, size, [&](MediaData& frame) {
        frame.width = width;
        frame.height = height;
        frame.last = last;
    });
}

void audioDataCallback(int coreId, const char* type, const char* second, char* data, unsigned size, unsigned volume)
{
    pushMedia(soundQueue(), coreId, type, second, data, size, [&](MediaData& block) { block.volume = volume; });
}

// The text is copied into the task here, because the SDK's pointer need not outlive this call.
// Unlike media, each message gets its own task; none is merged or dropped for a newer one.
void appSignalCommonCallback(int coreId, int error, const char* text)
{
    CefPostTask(TID_RENDERER, base::Bind(&appSignalCommonCallbackOnMain, coreId, error, textOf(text)));
}

void deviceCommonCallback(int coreId, int error, const char* text)
{
    CefPostTask(TID_RENDERER, base::Bind(&deviceCommonCallbackOnMain, coreId, error, textOf(text)));
}

void appNetworkCommonCallback(int coreId, int error, const char* text)
{
    CefPostTask(TID_RENDERER, base::Bind(&appNetworkCommonCallbackOnMain, coreId, error, textOf(text)));
}

// Searching and parsing the log text is left to the renderer thread, which keeps this callback
// short for the SDK.
void appLogCommonCallback(int coreId, int error, const char* text)
{
    CefPostTask(TID_RENDERER, base::Bind(&appLogCommonCallbackOnMain, coreId, error, textOf(text)));
}

void appCoreCommonCallback(int coreId, int error, const char* text)
{
    CefPostTask(TID_RENDERER, base::Bind(&appCoreCommonCallbackOnMainThread, coreId, error, textOf(text)));
}

// Callers index arguments directly afterwards, so they must return when this is false. The log
// names the number needed, then the number given.
bool enough(const char* name, Args arguments, size_t needed)
{
    if (arguments.size() >= needed)
        return true;
    pelto::Util::error("%s args_count < %d %d", name, static_cast<int>(needed), static_cast<int>(arguments.size()));
    return false;
}

// Stores the page function of one kind for the core id and registers the matching C callback.
template <typename Callback>
void registerFunction(const char* name, Args arguments, CefRefPtr<CefV8Value> OrvaleCallback::*kind,
    void (OrvaleProxy::*registration)(int, Callback), Callback callback)
{
    if (!enough(name, arguments, 2))
        return;
    // A value that is no function is refused before the record is touched, so an earlier
    // registration stays in force.
    if (!arguments[1] || !arguments[1]->IsFunction()) {
        pelto::Util::error("%s !arguments[1]->IsFunction()", name);
        return;
    }
    const int coreId = intArgument(arguments, 0);
    // operator[] creates the record when missing: the page may register its functions before it
    // calls initCore.
    OrvaleCallback& record = g_mapCoreId2Callback[coreId];
    // Stored before the SDK is given the callback, so the first callback finds its function.
    // Registering again replaces the earlier one.
    record.*kind = arguments[1];
    // The registering page owns the record until initCore names the page of the core.
    if (!record.context)
        record.context = CefV8Context::GetCurrentContext();
    (OrvaleProxy::getInstance()->*registration)(coreId, callback);
}

} // namespace

// Makes this handler's page the owner of the core's record and starts the core. Like the other SDK
// calls here it returns false on each path and leaves retval unset.
bool MyV8Handler::onCallInitCore(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.size() < 3) {
        pelto::Util::error("createCore args_count < 3  %d", static_cast<int>(arguments.size()));
        return false;
    }
    const int coreId = intArgument(arguments, 0);
    const int type = intArgument(arguments, 1);
    const std::string text = stringArgument(arguments, 2);
    // Only the log and the report get the masked text; the SDK receives the original.
    const std::string shown = util::json::MaskSecrets(text);
    pelto::Util::log("initCore %d %d %s", coreId, type, shown.c_str());
    util::sc("bridge_initCore", std::to_string(coreId) + " " + std::to_string(type) + " " + shown);
    // Replaces the context that registerFunction may have filled in, and keeps the functions
    // already registered.
    g_mapCoreId2Callback[coreId].context = context_;
    // Lifted before the SDK starts the core, so the first frames of a reused core id are not
    // dropped.
    g_destroyedCores.erase(coreId);
    OrvaleProxy::getInstance()->initCore(coreId, type, text.c_str());
    s_is1V1room = true;
    return false;
}

bool MyV8Handler::onCallDestroyCore(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("destroyCore", arguments, 1))
        return false;
    const int coreId = intArgument(arguments, 0);
    pelto::Util::log("destroyCore %d", coreId);
    util::sc("bridge_destroyCore", std::to_string(coreId));
    // Marked before the SDK call, so frames still queued or arriving during the shutdown are
    // dropped. The record itself stays in the map.
    g_destroyedCores.insert(coreId);
    OrvaleProxy::getInstance()->destroyCore(coreId);
    s_is1V1room = false;
    return false;
}

bool MyV8Handler::onCallStartRoom(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("startRoom", arguments, 2))
        return false;
    const int coreId = intArgument(arguments, 0);
    const std::string text = stringArgument(arguments, 1);
    // The settings text is masked for the report only and goes to the SDK unmasked.
    util::sc("bridge_startRoom", joined(coreId, util::json::MaskSecrets(text)));
    OrvaleProxy::getInstance()->startRoom(coreId, text.c_str());
    return false;
}

bool MyV8Handler::onCallStopRoom(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("stopRoom", arguments, 1))
        return false;
    const int coreId = intArgument(arguments, 0);
    util::sc("bridge_stopRoom", std::to_string(coreId));
    OrvaleProxy::getInstance()->stopRoom(coreId);
    return false;
}

bool MyV8Handler::onCallSendSignalMessage(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("sendSignalMessage", arguments, 2))
        return false;
    // The temporary text lives until the end of this statement, so its pointer is valid only
    // during the call. The message itself is not logged here.
    OrvaleProxy::getInstance()->sendSignalMessage(intArgument(arguments, 0), stringArgument(arguments, 1).c_str());
    return false;
}

bool MyV8Handler::onCallSendAudioData(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("sendAudioData", arguments, 4))
        return false;
    if (!arguments[1] || !arguments[1]->IsArrayBuffer()) {
        pelto::Util::error("sendAudioData arguments[1] is not arrayBuffer");
        return false;
    }
    const int coreId = intArgument(arguments, 0);
    const int count = intArgument(arguments, 2);
    // Must precede the conversion below: a negative count cast to size_t would become huge and
    // select the whole buffer.
    if (count < 0) {
        pelto::Util::error("sendAudioData byte count < 0 %d", count);
        return false;
    }
    // The page's count, but never beyond the ArrayBuffer's own bytes.
    const size_t wanted = std::min(static_cast<size_t>(count), arguments[1]->GetArrayBufferByteLength());
    // audio_ is a member, so its memory can serve the next call too. For a count of 4096 and an
    // ArrayBuffer of 1920 bytes, wanted is 1920.
    audio_.reserve(wanted);
    // Stays 0 when there is no buffer to copy into; the SDK then gets a size of 0.
    size_t copied = 0;
    if (audio_.data())
        arguments[1]->GetArrayBufferData(audio_.data(), wanted, copied);
    // Passes the number of bytes really copied, not the count the page asked for.
    OrvaleProxy::getInstance()->sendAudioData(
        coreId, audio_.data(), static_cast<unsigned>(copied), intArgument(arguments, 3));
    return false;
}

bool MyV8Handler::onCallSendVideoData(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("sendVideoData", arguments, 5))
        return false;
    if (!arguments[1] || !arguments[1]->IsArrayBuffer()) {
        pelto::Util::error("sendVideoData arguments[1] is not arrayBuffer");
        return false;
    }
    // The core id may come as text here: "12" gives 12, and a text that does not begin with a
    // number gives 0.
    const int coreId = arguments[0] && arguments[0]->IsString()
        ? static_cast<int>(std::strtol(arguments[0]->GetStringValue().ToString().c_str(), nullptr, 10))
        : intArgument(arguments, 0);
    // Makes room for the whole ArrayBuffer; the page's count is applied only after the copy.
    video_.reserve(arguments[1]->GetArrayBufferByteLength());
    size_t copied = 0;
    if (video_.data())
        arguments[1]->GetArrayBufferData(video_.data(), video_.capacity(), copied);
    // The page's count, but never beyond the bytes copied.
    const int count = intArgument(arguments, 2);
    // A count of 500 with 300 bytes copied gives 300. A negative count gives 0 and the call still
    // goes out, whereas sendAudioData refuses it.
    const unsigned size = count < 0 ? 0u : static_cast<unsigned>(std::min(static_cast<size_t>(count), copied));
    OrvaleProxy::getInstance()->sendVideoData(coreId, video_.data(), size,
        static_cast<unsigned>(intArgument(arguments, 3)), static_cast<unsigned>(intArgument(arguments, 4)));
    return false;
}

bool MyV8Handler::onCallSetCameraCtrl(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("setCameraCtrl", arguments, 2))
        return false;
    const int coreId = intArgument(arguments, 0);
    const std::string text = stringArgument(arguments, 1);
    // Masked for the report, as in startRoom; the SDK gets the text as the page wrote it.
    util::sc("bridge_setCameraCtrl", joined(coreId, util::json::MaskSecrets(text)));
    OrvaleProxy::getInstance()->setCameraCtrl(coreId, text.c_str());
    return false;
}

bool MyV8Handler::onCallSetMicphoneCtrl(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("setMicphoneCtrl", arguments, 2))
        return false;
    const int coreId = intArgument(arguments, 0);
    const std::string text = stringArgument(arguments, 1);
    // Same split as for the camera: masked text to the report, original to the SDK.
    util::sc("bridge_setMicphoneCtrl", joined(coreId, util::json::MaskSecrets(text)));
    OrvaleProxy::getInstance()->setMicphoneCtrl(coreId, text.c_str());
    return false;
}

bool MyV8Handler::onCallSetSpeakerCtrl(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("setSpeakerCtrl", arguments, 2))
        return false;
    // Goes straight to the SDK without a report, unlike the camera and microphone settings.
    OrvaleProxy::getInstance()->setSpeakerCtrl(intArgument(arguments, 0), stringArgument(arguments, 1).c_str());
    return false;
}

bool MyV8Handler::onCallSetLogLevel(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (!enough("setLogLevel", arguments, 2))
        return false;
    OrvaleProxy::getInstance()->setLogLevel(intArgument(arguments, 0), intArgument(arguments, 1));
    return false;
}

bool MyV8Handler::onCallRegisterSignalCommonCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // The signal, device, core, network and log kinds share one callback type, so the compiler
    // cannot catch a mix-up: the record member, the registration and the C callback must name the
    // same kind, or texts reach the wrong page function.
    registerFunction<OrvaleCommonCallBack>("registerSignalCommonCallBack", arguments, &OrvaleCallback::signal,
        &OrvaleProxy::registerSignalCommonCallBack, &appSignalCommonCallback);
    return false;
}

bool MyV8Handler::onCallRegisterAudioDataCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // Blocks then arrive through soundQueue, in order.
    registerFunction<OrvaleAudioDataCallBack>("registerAudioDataCallBack", arguments, &OrvaleCallback::audio,
        &OrvaleProxy::registerAudioDataCallBack, &audioDataCallback);
    return false;
}

bool MyV8Handler::onCallRegisterVideoDataCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // Frames then arrive through frameQueue, so a slow page sees the newest frames rather than
    // each one.
    registerFunction<OrvaleVideoDataCallBack>("registerVideoDataCallBack", arguments, &OrvaleCallback::video,
        &OrvaleProxy::registerVideoDataCallBack, &videoDataCallback);
    return false;
}

bool MyV8Handler::onCallRegisterDeviceCommonCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    registerFunction<OrvaleCommonCallBack>("registerDeviceCommonCallBack", arguments, &OrvaleCallback::device,
        &OrvaleProxy::registerDeviceCommonCallBack, &deviceCommonCallback);
    return false;
}

bool MyV8Handler::onCallRegisterCoreCommonCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // Its callback also reports the "type" of each message, besides calling the page.
    registerFunction<OrvaleCommonCallBack>("registerCoreCommonCallBack", arguments, &OrvaleCallback::core,
        &OrvaleProxy::registerCoreCommonCallBack, &appCoreCommonCallback);
    return false;
}

bool MyV8Handler::onCallRegisterNetworkCommonCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    registerFunction<OrvaleCommonCallBack>("registerNetworkCommonCallBack", arguments, &OrvaleCallback::network,
        &OrvaleProxy::registerNetworkCommonCallBack, &appNetworkCommonCallback);
    return false;
}

bool MyV8Handler::onCallRegisterLogCommonCallBack(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // The reports drawn from log texts depend on this registration, since they are made in the
    // callback installed here.
    registerFunction<OrvaleCommonCallBack>("registerLogCommonCallBack", arguments, &OrvaleCallback::log,
        &OrvaleProxy::registerLogCommonCallBack, &appLogCommonCallback);
    return false;
}
