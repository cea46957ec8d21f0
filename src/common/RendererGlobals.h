#pragma once

#include "include/cef_frame.h"
#include "include/cef_v8.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// Renderer-wide state that the bridge's handlers share. Renderer thread only, unless said otherwise.

// Page functions waiting for the browser process's answer: (message name, request id) -> (context, function).
using CallbackKey = std::pair<std::string, int>;
using CallbackEntry = std::pair<CefRefPtr<CefV8Context>, CefRefPtr<CefV8Value>>;
extern std::map<CallbackKey, CallbackEntry> callback_map_;

// Callbacks registered through the cmd function "setCallback", with the context that registered each.
extern std::map<std::string, CallbackEntry> g_jsCallbackMap;

// The classroom-SDK core of the last successful initCore, and whether a core runs in this renderer.
extern int g_coreId;
extern bool s_is1V1room;

// The page functions of one classroom-SDK core: the context of the page that called initCore for it, one function
// per kind of SDK callback, and whether the first remote/local frame and audio block were reported.
struct OrvaleCallback
{
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> video;
    CefRefPtr<CefV8Value> audio;
    CefRefPtr<CefV8Value> signal;
    CefRefPtr<CefV8Value> device;
    CefRefPtr<CefV8Value> network;
    CefRefPtr<CefV8Value> log;
    CefRefPtr<CefV8Value> core;
    bool firstRemoteVideo = false;
    bool firstRemoteAudio = false;
    bool firstLocalVideo = false;
    bool firstLocalAudio = false;
};
// Core id -> its record; created at the core id's first use, never removed.
extern std::map<int, OrvaleCallback> g_mapCoreId2Callback;

// The frames of the outside vendor's and of the maker's own courseware container.
extern CefRefPtr<CefFrame> g_dwcframe;
extern CefRefPtr<CefFrame> g_dwcframe_bz;

// The page functions registered through NaBridge.LumoVx; the last registration of either kind sets the context.
struct LMJsCallback
{
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> systemInfo;
    CefRefPtr<CefV8Value> imageData;
};
extern LMJsCallback m_lmJsCallBack;

// The next request id of a process message (from 0).
int genMsgId();

// What the page download table keeps for one URL.
struct DownloadCallBackParam
{
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Value> progress;
    bool stop = false;
    unsigned long call = 0; // the downloadFile call that stored it
};
// URL -> the page that waits for its download; any thread, always under g_mutex_download.
extern std::map<std::string, DownloadCallBackParam> g_download_map;
extern std::mutex g_mutex_download;

// Runs the task at once on the renderer thread, else posts it there.
void runOnUI(std::function<void()> task);

// The target of a page download: the download folder, "/" and the path (the URL's last part for an empty path,
// appended to a path ending in "/"); its folder is created. Empty for a path with a ".." part (nothing created)
// or one that passes a link below the download folder or ends in one.
std::string getUrlpath(const std::string& url, const std::string& path);

// Runs the task on the renderer's pool of eight transfer threads (homework and Marnix downloads); false when
// the pool cannot be made, the task then never runs.
bool runOnTransferPool(std::function<void()> task);

// One mutex per key (a file's path), for work on one file that must run one after the other; any thread.
std::shared_ptr<std::mutex> serialMutex(const std::string& key);
