#pragma once

#include "include/cef_v8.h"

#include <map>
#include <string>

// The page functions of the AI-course page that registered last, and the context they run in. Touched on the
// renderer thread only.
struct JsBridgeCallback
{
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> nativeCallback; // the page's event function ("NativeCallBack")
    CefRefPtr<CefV8Value> videoCallback;
    CefRefPtr<CefV8Value> audioCallback;
    // "<method>/action_<n>" -> the page function answering that action; a new one replaces the old.
    std::map<std::string, CefRefPtr<CefV8Value>> actionCallbacks;
    // User ids whose first video or audio frame has been reported.
    std::map<std::string, int> firstVideoFrames;
    std::map<std::string, int> firstAudioFrames;
};
