// NimbraKestra: groups of short effects and the background track, cached in the download folder.
#include "NimbraKestra.h"

#include "AudioPlayCache.h"
#include "MixingCache.h"
#include "NimbJsCtxGuard.h"
#include "NimbraProxy.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include "IDownloader.h"
#include "Util.h"
#include "include/cef_parser.h"
#include "include/cef_v8.h"

#include <vector>

namespace {

void report(const std::string& text)
{
    util::sc("nimbra_kestra", text);
}

// Downloads url to path; false after a failure that ends the whole request (no downloader).
bool fetch(const std::string& url, const std::string& path, pelto::IDownloader::ProgressFunc progress, int& result)
{
    pelto::IDownloader* downloader = pelto::IDownloader::createDownloader();
    if (!downloader) {
        report("downloader nullptr return");
        return false;
    }
    result = downloader->download(url, path, std::move(progress));
    pelto::IDownloader::releaseDownloader(downloader);
    return true;
}

} // namespace

// Status 4 stops the group at once on the calling thread and leaves medias unparsed. Any other
// status is taken as a request to load and play the list. The return value is 0 on every path, so
// it tells the caller nothing about success.
int NimbraKestra::AudioCacheAndPlay(CefString medias, play_status status, int gid)
{
    if (status == 4) {
        StopAudioCache(gid);
        StopEffectPlaying(gid);
        report("stop audio playing gid:" + std::to_string(gid));
        return 0;
    }
    CefRefPtr<CefValue> parsed = CefParseJSON(medias, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!parsed || !parsed->IsValid()) {
        report("AudioCacheAndPlay: json parse failed " + medias.ToString());
        return 0;
    }
    // JSON that is valid but not a list, such as {"a":1}, ends up as a null list and is handled
    // like an empty one.
    CefRefPtr<CefListValue> list = parsed->GetType() == VTYPE_LIST ? parsed->GetList() : nullptr;
    if (!list || list->GetSize() == 0) {
        report("audio playing list empty gid:" + std::to_string(gid));
        return 0;
    }
    // The URLs are copied out as plain strings so that the posted task owns its data and does not
    // depend on the parsed CEF value.
    std::vector<std::string> urls;
    for (size_t i = 0; i < list->GetSize(); ++i)
        urls.push_back(list->GetString(i).ToString());
    PostDownloadLoop(
        [gid, urls] {
            // The group has to be begun before the loop, because the loop gives up as soon as
            // AudioCacheExist(gid) is false.
            BegineAudioCache(gid);
            for (size_t i = 0; i < urls.size(); ++i) {
                // Asked again before each file, so a group that disappears between two downloads
                // ends the task without reaching PlayNext.
                if (!AudioCacheExist(gid)) {
                    report("play stop and stop downloading");
                    return;
                }
                const std::string& url = urls[i];
                // The position in the list goes into the second argument: the third URL passes
                // "/medias_2".
                const std::string path = GetDownloadFilePath(url, "/medias_" + std::to_string(i));
                if (pelto::Util::isFileExist(path)) {
                    AddCacheMedia(Status(path, url, 1), gid);
                    continue;
                }
                int result = 0;
                // The progress function turns false once the group is gone, which tells the
                // downloader to give up in the middle of a file. Only a missing downloader makes
                // fetch itself return false, and then nothing is played.
                if (!fetch(
                        url, path, [gid](double, double) { return AudioCacheExist(gid); }, result))
                    return;
                // A failed file is left out and the loop goes on: if the second of three downloads
                // fails, the first and third are still added.
                if (result == 0) {
                    AddCacheMedia(Status(path, url, 1), gid);
                    report("download success: " + url);
                } else {
                    report("download failed: " + std::to_string(result) + url);
                }
            }
            // Playback is requested only after the whole list has been walked, so a slow last file
            // delays the first sound. This call names the group and passes 0 as the call id, while
            // the speaker answers pass -1 and the id of the effect concerned.
            PlayNext(gid, 0);
            report("audio playing size: " + std::to_string(urls.size()));
        },
        0);
    return 0;
}

// The status is handled entirely inside the download loop task, so the caller gets 0 before
// anything has happened to the track.
int NimbraKestra::MixingCacheAndPlay(CefString url, play_status status)
{
    const std::string link = url.ToString();
    PostDownloadLoop(
        [link, status] {
            MixingCache& m = mixing_audio_;
            const bool ready = m.state == MixingCache::kReady;
            if (status == 4) {
                m.stop = true;
                if (ready)
                    mixLongBackgroudAudio(4, m.path.ToString());
                report("stop mixing");
                return;
            }
            // The status is passed on as the action, since both use the same numbers: 2 pauses and
            // 3 resumes. Without a ready track no command is sent and only the report is written.
            if (status == 3 || status == 2) {
                if (ready)
                    mixLongBackgroudAudio(status, m.path.ToString());
                report(status == 3 ? "resume mixing" : "pause mixing");
                return;
            }
            const std::string file = GetDownloadFilePath(link, "/medias_mixing");
            // A file already on disk is played without a download. State and path are still set,
            // because later pause, resume and stop requests read them.
            if (pelto::Util::isFileExist(file)) {
                m.state = MixingCache::kReady;
                m.path = file;
                mixLongBackgroudAudio(1, file);
                report("start mixing");
                return;
            }
            // Cleared before the download starts, since a value left over from an earlier stop
            // would make the progress function return false on its first call.
            m.stop = false;
            int result = 0;
            if (!fetch(
                    link, file, [](double, double) { return !mixing_audio_.stop; }, result)) {
                m.state = MixingCache::kFailed;
                return;
            }
            if (result != 0) {
                report("mixing download failed: " + std::to_string(result) + link);
                m.state = MixingCache::kFailed;
                return;
            }
            report("mixing download success: " + link);
            // Ready is set only after a result of 0, so a failed download leaves no track for
            // pause or resume to act on.
            m.state = MixingCache::kReady;
            m.path = file;
            report("mixing play begin");
            mixLongBackgroudAudio(1, file);
        },
        0);
    return 0;
}

int NimbraKestra::mixShortAudioEffect(int action, const std::string& path, int callId)
{
    PostNimbLoop(
        [action, path, callId] {
            // Indexed directly by action, with entry 0 as a filler. Actions 1 and 4 share a name,
            // and a number outside 1 to 4 sends an empty action.
            static const char* const actions[]
                = { "", "playAudioEffect", "pauseAudioEffect", "resumeAudioEffect", "playAudioEffect" };
            CefRefPtr<CefDictionaryValue> cmd = CefDictionaryValue::Create();
            cmd->SetString("action", action >= 1 && action <= 4 ? actions[action] : "");
            // This flag tells the two uses of "playAudioEffect" apart: true for action 1, false
            // for action 4. Pause and resume go out without it.
            if (action == 1 || action == 4)
                cmd->SetBool("status", action == 1);
            // The speaker answer handler reads a field of the same name to find the effect an
            // answer is about.
            cmd->SetInt("callId", callId);
            cmd->SetString("filePath", path);
            NimbraProxy::getInstance()->speakerCtrl(util::json::DictToString(cmd));
        },
        0);
    return 0;
}

int NimbraKestra::mixLongBackgroudAudio(int action, const std::string& path)
{
    const std::string file = win2unix(path);
    PostNimbLoop(
        [action, file] {
            // Stopping has a name of its own here, so no extra flag is needed as it is for the
            // short effects.
            static const char* const actions[] = { "", "startMixing", "pauseMixing", "resumeMixing", "stopMixing" };
            CefRefPtr<CefDictionaryValue> cmd = CefDictionaryValue::Create();
            cmd->SetString("action", action >= 1 && action <= 4 ? actions[action] : "");
            // These options go out with every action, pause and stop included; only the action
            // name and the path vary.
            cmd->SetBool("loopBack", true);
            cmd->SetString("filePath", file);
            cmd->SetBool("replace", true);
            cmd->SetInt("cycle", 1);
            cmd->SetInt("volume", 100);
            NimbraProxy::getInstance()->micCtrl(util::json::DictToString(cmd));
        },
        0);
    return 0;
}

void NimbraKestra::resetAudioCaches()
{
    {
        // Groups and owners are emptied under one lock, so code holding it never sees one cleared
        // and the other not. The playing map has its own mutex, taken after this one is released,
        // so the two are not nested here.
        std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
        cache_audios.groups.clear();
        cache_audios.owners.clear();
    }
    {
        std::lock_guard<std::mutex> lock(cache_audios.playingMutex);
        cache_audios.playing.clear();
    }
    // The track belongs to the download loop: a running download ends now, the state is reset after it there.
    mixing_audio_.stop = true;
    PostDownloadLoop([] { mixing_audio_.reset(); }, 0);
}

void NimbraKestra::runMixingCallBack(int status, int time, int duration)
{
    static int last_status = status;
    // The guard has to stay alive while the V8 values are built and the callback runs. If it is
    // not valid, nothing is sent and last_status keeps its value.
    NimbJsCtxGuard guard;
    if (!guard.IsValid())
        return;
    CefRefPtr<CefV8Value> callback = jsBridgeCallBack.nativeCallback;
    if (!callback || !callback->IsFunction()) {
        util::sc("AICOURSE_EFFECTBK", "runJsCallBack: failed callback function null or type error");
        return;
    }
    const auto send = [&callback](CefRefPtr<CefV8Value> message) {
        CefRefPtr<CefV8Value> event = CefV8Value::CreateObject(nullptr, nullptr);
        event->SetValue("method", CefV8Value::CreateString("aiCourse/remixPlayBackground"), V8_PROPERTY_ATTRIBUTE_NONE);
        event->SetValue("action", CefV8Value::CreateInt(0), V8_PROPERTY_ATTRIBUTE_NONE);
        event->SetValue("message", message, V8_PROPERTY_ATTRIBUTE_NONE);
        callback->ExecuteFunction(nullptr, { event });
    };
    const auto statusMessage = [](int value) {
        CefRefPtr<CefV8Value> message = CefV8Value::CreateObject(nullptr, nullptr);
        message->SetValue("status", CefV8Value::CreateInt(value), V8_PROPERTY_ATTRIBUTE_NONE);
        return message;
    };
    CefRefPtr<CefV8Value> message;
    // Status 6 is progress. Entering it sends one plain status event first, then each call sends a
    // progress event: the calls 1, 6, 6 produce status 1, status 6, progress, progress.
    if (status == 6) {
        if (last_status != 6)
            send(statusMessage(6));
        CefRefPtr<CefV8Value> progress = CefV8Value::CreateObject(nullptr, nullptr);
        // Dividing by 1000.0 keeps the fraction, so a time of 1500 reaches the page as 1.5.
        progress->SetValue("time", CefV8Value::CreateDouble(time / 1000.0), V8_PROPERTY_ATTRIBUTE_NONE);
        progress->SetValue("duration", CefV8Value::CreateDouble(duration / 1000.0), V8_PROPERTY_ATTRIBUTE_NONE);
        message = CefV8Value::CreateObject(nullptr, nullptr);
        message->SetValue("progress", progress, V8_PROPERTY_ATTRIBUTE_NONE);
    } else {
        message = statusMessage(status);
    }
    last_status = status;
    send(message);
}
