/*
 * Keeps a queue of effects for each group and plays them one after another. PlayNext takes the
 * front item through PopCacheMedia and issues its play command. The item's callId leads back to
 * its group through the owners map, so a caller that knows only the callId can still continue the
 * right queue. Queues and owners share groupMutex, the playing map has playingMutex, and the two
 * are never held together.
 */
#include "AudioPlayCache.h"

#include "NimbraKestra.h"
#include "util/RenderUtil.h"

#include <algorithm>
#include <atomic>
#include <vector>

AudioPlayCache& cache_audios = *new AudioPlayCache;

namespace {

std::atomic<int> s_callid { 0 };

} // namespace

Status::Status()
    : callId(++s_callid)
{ }

Status::Status(const CefString& path, const CefString&, audio_type type)
    : callId(++s_callid)
    , type(type)
    , path(path)
{ }

void BegineAudioCache(int gid)
{
    std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
    cache_audios.groups[gid] = std::queue<Status>();
}

void StopAudioCache(int gid)
{
    std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
    // Only the queue goes: the owner entries stay, so StopEffectPlaying can still find the group's
    // effects afterwards.
    cache_audios.groups.erase(gid);
}

bool AudioCacheExist(int gid)
{
    std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
    return cache_audios.groups.count(gid) != 0;
}

void AddCacheMedia(const Status& item, int gid)
{
    std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
    cache_audios.groups[gid].push(item);
    cache_audios.owners[item.callId] = gid;
}

bool PopCacheMedia(Status& out, int gid, int callId)
{
    std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
    // With item 7 added to group 3, a call with gid -1 and callId 7 takes the front of group 3,
    // which need not be item 7.
    if (gid < 0) {
        const auto owner = cache_audios.owners.find(callId);
        if (owner == cache_audios.owners.end())
            return false;
        gid = owner->second;
    }
    const auto group = cache_audios.groups.find(gid);
    if (group == cache_audios.groups.end() || group->second.empty())
        return false;
    out = group->second.front();
    group->second.pop();
    return true;
}

void CacheEffectPlaying(int callId, const std::string& path, bool playing)
{
    std::lock_guard<std::mutex> lock(cache_audios.playingMutex);
    if (playing)
        cache_audios.playing[callId] = path;
    else
        cache_audios.playing.erase(callId);
}

void StopEffectPlaying(int gid)
{
    // The ids are collected first so that groupMutex is released before playingMutex is taken.
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(cache_audios.groupMutex);
        for (const auto& owner : cache_audios.owners) {
            if (owner.second == gid)
                ids.push_back(owner.first);
        }
    }
    std::lock_guard<std::mutex> lock(cache_audios.playingMutex);
    for (int id : ids) {
        const auto it = cache_audios.playing.find(id);
        if (it != cache_audios.playing.end() && !it->second.empty())
            NimbraKestra::mixShortAudioEffect(4, it->second, id);
    }
}

bool PlayNext(int gid, int callId)
{
    // This placeholder uses up an id as well, so ids have gaps; a successful pop overwrites it
    // with the queued item's id.
    Status item;
    if (!PopCacheMedia(item, gid, callId))
        return false;
    const std::string path = item.path.ToString();
    util::sc("nimbra_kestra", "audio playing begin: " + std::to_string(item.type) + win2unix(path));
    if (item.type != 0)
        NimbraKestra::mixShortAudioEffect(1, path, item.callId);
    return true;
}

std::string GetDownloadFilePath(const std::string& url, const std::string& fallback)
{
    const auto slash = url.rfind('/');
    if (slash == std::string::npos)
        return util::getDownloadPath() + fallback;
    const std::string name = url.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return util::getDownloadPath() + fallback;
    // For "x/y/b.mp3" this appends "/b.mp3"; "x/y/" has an empty last segment and took the
    // fallback above.
    return util::getDownloadPath() + url.substr(slash);
}

std::string win2unix(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
