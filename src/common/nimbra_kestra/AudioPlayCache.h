#pragma once
#include "include/internal/cef_string.h"

#include <map>
#include <mutex>
#include <queue>
#include <string>

// How the page asks for a group of effects or the background track: 1 play or start, 2 pause, 3 resume, 4 stop.
using play_status = int;
// The kind of a cached item: 1 a short effect; only items of a non-zero kind are started.
using audio_type = int;

// One cached item of a group: a local file with an id unique in the process (the first is 1). Copies keep the id.
struct Status
{
    Status();
    Status(const CefString& path, const CefString& url, audio_type type);

    int callId;
    audio_type type = 0;
    CefString path;
};

// The groups of effects the page asked for, who owns which effect, and the effects the SDK reports as playing.
// Owners are never pruned.
class AudioPlayCache
{
public:
    std::map<int, std::queue<Status>> groups; // by group id; guarded by groupMutex
    std::map<int, int> owners; // callId -> group id; guarded by groupMutex
    std::map<int, std::string> playing; // callId -> file path; guarded by playingMutex
    std::mutex playingMutex;
    std::mutex groupMutex;
};

// The one cache of the process, never destroyed: the loops may still use it while the process ends.
extern AudioPlayCache& cache_audios;

void BegineAudioCache(int gid); // the group's queue becomes a new empty queue
void StopAudioCache(int gid); // the group is removed
bool AudioCacheExist(int gid);
void AddCacheMedia(const Status& item, int gid); // appends, creating the group; records the item's owner
// The front item of the group (of the callId's owner when gid is negative), taken out; false when there is none.
bool PopCacheMedia(Status& out, int gid, int callId);
void CacheEffectPlaying(int callId, const std::string& path, bool playing);
// Stops every effect of the group that the SDK reports as playing.
void StopEffectPlaying(int gid);
// Starts the group's next item (see PopCacheMedia); whether there was one.
bool PlayNext(int gid, int callId);

// The download folder and the URL's last path segment (with its "/"); the fallback name for a URL without "/" or
// whose last segment is empty, "." or "..", which would name the folder itself or its parent.
std::string GetDownloadFilePath(const std::string& url, const std::string& fallback);
std::string win2unix(std::string path);
