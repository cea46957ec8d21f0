/*
 * Fetches a sticker archive ahead of use, applies stickers for a limited or open time, and reports
 * face events to the page. Downloads run on the download loop and most engine commands on the Nimb
 * loop, with sticker_cache_ carrying the state, path and cancel flag between them. Direct paths
 * and cached files both end in excuteSetSticker, where a generation number decides whether a timed
 * removal still applies. Preview frames take a separate path: onPreviewsPreProcessCallback runs
 * them through the engine and writes the result back into the same buffer.
 */
#include "AudioPlayCache.h"
#include "FaceCallBackImpl.h"
#include "IDownloader.h"
#include "LocLog.h"
#include "NimbJsCtxGuard.h"
#include "NimbraKestra.h"
#include "StickerCache.h"
#include "arsticker/faceEngine.h"
#include "util/RenderUtil.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

// Stickers and face detection of the AI course, over the shared face engine.

namespace {

std::mutex g_timingMutex;
NimbraKestra::FaceTiming g_timing;

// Returns a copy, so callers can use the values and call the seconds function without holding the
// lock.
NimbraKestra::FaceTiming timing()
{
    std::lock_guard<std::mutex> lock(g_timingMutex);
    return g_timing;
}

void report(const std::string& text)
{
    util::sc(NimbraKestra::kEventId, text);
}

// Every sticker request takes the next number; a removal task removes only the sticker of its own request, so
// an older request's timer never takes a newer sticker away.
std::atomic<uint64_t> g_stickerGeneration { 0 };

} // namespace

// Later reads see the new values; a delay that has already been posted keeps the old ones.
void NimbraKestra::setFaceTiming(FaceTiming value)
{
    std::lock_guard<std::mutex> lock(g_timingMutex);
    g_timing = std::move(value);
}

uint64_t NimbraKestra::faceEventSeconds()
{
    // A clock set through setFaceTiming comes first. Otherwise the system time is cut to whole
    // seconds, so 1999 ms gives 1.
    const FaceTiming t = timing();
    if (t.seconds)
        return t.seconds();
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void excuteSetSticker(const std::string& path, int durationMs)
{
    // Taken at the call and not inside the task, so an older removal timer loses its effect even
    // before the new sticker is applied.
    const uint64_t generation = ++g_stickerGeneration;
    pelto::LocLog::Info("excuteSetSticker %s for %d ms", path.c_str(), durationMs);
    NimbraKestra::PostNimbLoop([path] {
        arsticker::IFaceEngine* engine = arsticker::getEngine(&face_callback_, true);
        arsticker::ConfigAction(engine, "sticker", path);
    });
    // Without a positive duration the sticker stays until another request. The generation has
    // still moved on, so an earlier timer cannot remove it.
    if (durationMs <= 0)
        return;
    // Rounded to whole milliseconds and at least 1: with a scale of 0.5, 3000 ms becomes 1500, and
    // with a scale of 0.2, 1 ms rounds to 0 and is raised to 1.
    const double delay = std::max(1.0, std::round(durationMs * timing().removalScale));
    NimbraKestra::PostNimbLoop(
        [generation] {
            // If request 1 runs for 5000 ms and request 2 arrives after 2000 ms, the first timer
            // compares 1 with 2 and leaves the sticker alone.
            if (generation != g_stickerGeneration)
                return; // a later request decides
            arsticker::IFaceEngine* engine = arsticker::getEngine(&face_callback_, false);
            arsticker::ConfigAction(engine, "sticker", "");
        },
        static_cast<int>(delay));
}

void NimbraKestra::PreConfigSticker(CefString url)
{
    PostDownloadLoop([url = url.ToString()] {
        const std::string file = GetDownloadFilePath(url, "/sticker.zip");
        // Stored before the outcome is known, because setStickerWithFilePath reads this URL to
        // start another attempt.
        sticker_cache_.setUrl(url);
        if (util::fileExist(file)) {
            sticker_cache_.setStateAndPath(StickerCache::Ready, file);
            return;
        }
        // A cancel flag left from an earlier request would end the new download at its first
        // progress call.
        sticker_cache_.setCancel(false);
        pelto::IDownloader* downloader = pelto::IDownloader::createDownloader();
        if (!downloader) {
            report("downloader nullptr");
            sticker_cache_.setStateAndPath(StickerCache::Failed, "");
            return;
        }
        sticker_cache_.setState(StickerCache::AboutToStart);
        const int r = downloader->download(url, file, [](double, double) {
            // The state moves to Downloading only when progress is first reported. That is the
            // state in which a sticker request waits for the file.
            sticker_cache_.setState(StickerCache::Downloading);
            return !sticker_cache_.cancel();
        });
        if (r != 0) {
            sticker_cache_.setStateAndPath(StickerCache::Failed, "");
            report("sticker download failed: " + std::to_string(r) + url);
        } else {
            sticker_cache_.setStateAndPath(StickerCache::Ready, file);
            report("sticker download success: " + url);
        }
        pelto::IDownloader::releaseDownloader(downloader);
    });
}

int NimbraKestra::setStickerWithFilePath(const std::string& name, int durationMs)
{
    // Set on the calling thread and not in the task, so a running download sees it at its next
    // progress call. An empty name cancels; any other name clears the flag.
    sticker_cache_.setCancel(name.empty());
    PostNimbLoop([name, durationMs] {
        // "from_cache" is a marker for the prefetched file. Any other name is handed on as a path
        // without a check.
        if (name != "from_cache") {
            excuteSetSticker(name, durationMs);
            return;
        }
        // The file is looked up again on disk, since it may have been deleted after its path was
        // cached.
        const std::string path = sticker_cache_.path();
        if (!path.empty() && util::fileExist(path)) {
            excuteSetSticker(path, durationMs);
            return;
        }
        const int state = sticker_cache_.state();
        if (state == StickerCache::Downloading) {
            // Still downloading: one more look later.
            PostNimbLoop(
                [durationMs] {
                    // There is no second wait: any state but Ready is logged and the request ends
                    // without a sticker.
                    const int now = sticker_cache_.state();
                    if (now == StickerCache::Ready) {
                        const std::string ready = sticker_cache_.path();
                        report("sticker open 1: " + ready);
                        excuteSetSticker(ready, durationMs);
                    } else {
                        report("sticker status is error 1: " + std::to_string(now));
                    }
                },
                timing().retryMs);
            return;
        }
        // Starts a new fetch but does not apply the sticker afterwards; a later request has to
        // pick the file up.
        PreConfigSticker(sticker_cache_.url());
        report("sticker status is error 2: " + std::to_string(state));
    });
    return 0;
}

// The open flag also goes to getEngine, where false is the value used to avoid creating an engine.
// The interval is sent as text, for closing too.
int NimbraKestra::openFaceDetect(bool open, int interval)
{
    PostNimbLoop([open, interval] {
        arsticker::IFaceEngine* engine = arsticker::getEngine(&face_callback_, open);
        arsticker::ConfigAction(engine, open ? "face_detect_open" : "face_detect_close", std::to_string(interval));
    });
    return 0;
}

// Runs directly on the calling thread, while the other sticker and detection commands here go
// through the Nimb loop.
void NimbraKestra::ResetFaceEngine()
{
    sticker_cache_.reset();
    arsticker::StopWorking();
    arsticker::IFaceEngine* engine = arsticker::getEngine(&face_callback_, false);
    arsticker::ConfigAction(engine, "reset_status", "");
}

void NimbraKestra::runFaceCallBack(int action, const std::string& text)
{
    NimbJsCtxGuard guard;
    if (!guard.IsValid())
        return;
    // A face count of 2 gives the message {"faceInCamera": "2"}, with the number as a string. An
    // action other than 0 or 1 sends the event without a message.
    CefRefPtr<CefV8Value> event = CefV8Value::CreateObject(nullptr, nullptr);
    event->SetValue("method", CefV8Value::CreateString("aiCourse/magicFace"), V8_PROPERTY_ATTRIBUTE_NONE);
    event->SetValue("action", CefV8Value::CreateInt(action), V8_PROPERTY_ATTRIBUTE_NONE);
    // Built as the page has always received it: the value goes in unescaped.
    if (action == 0)
        event->SetValue(
            "message", CefV8Value::CreateString("{\"faceInCamera\": \"" + text + "\"}"), V8_PROPERTY_ATTRIBUTE_NONE);
    else if (action == 1)
        event->SetValue(
            "message", CefV8Value::CreateString("{\"faceData\": \"" + text + "\"}"), V8_PROPERTY_ATTRIBUTE_NONE);
    runJsCallBack("NativeCallBack", action, { event });
}

// The count is used only for the first event and the data only for the second; other event names
// are dropped.
void RunUIThread(std::string event, int count, std::string data)
{
    if (event == "FACE_COUNT_CHANGE")
        NimbraKestra::runFaceCallBack(0, std::to_string(count));
    else if (event == "FACE_COUNT_DATA")
        NimbraKestra::runFaceCallBack(1, data);
}

bool onPreviewsPreProcessCallback(
    NimbraText, int& width, int& height, int&, int&, const void* bytes, int& length, NimbraText)
{
    // Only an engine that is there already, initialised and switched on; it is never created here.
    arsticker::IFaceEngine* engine = arsticker::getEngine(&face_callback_, false);
    if (!arsticker::FaceWorking(engine) || !bytes || length <= 0)
        return false;
    // The SDK hands its own writable buffer; the output buffer is kept per SDK thread.
    auto* frame = static_cast<unsigned char*>(const_cast<void*>(bytes));
    // Keeping the buffer between frames avoids an allocation for each one. It is resized every
    // time because the frame length can change.
    thread_local std::vector<unsigned char> out;
    out.resize(static_cast<size_t>(length));
    arsticker::detect_info info;
    // The engine writes to the separate buffer, so a nonzero result leaves the SDK's frame as it
    // was.
    if (engine->handleImage(width, height, frame, length, out.data(), length, info) != 0)
        return false;
    std::memcpy(frame, out.data(), static_cast<size_t>(length));
    return true;
}
