#pragma once

#include "include/cef_v8.h"
#include "include/cef_values.h"

#include <string>

// NaBridge.LumoVx: window services of the main program (screenshot, open a URL, marker image) and the two page
// functions that receive the system-load report and the raw marker image. No state of its own: the registered
// functions live in m_lmJsCallBack.
class LumoVxHandler
{
public:
    struct CallBackData
    {
        std::string name;
        std::string json;
    };
    struct CallBackRawData
    {
        std::string name;
        std::string path;
        int values[5] = { 0, 0, 0, 0, 0 }; // byte count first
    };

    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool callAppNative(const std::string& action, const std::string& parameter);
    bool LumoSnapShot(const std::string& parameter);
    bool OpenUrl(const std::string& parameter);
    bool MakeMarker(const std::string& parameter);
    void OnSystemInfoCallBack(const std::string& name, const std::string& text);
    void OnImageDataCallBack(const std::string& name, CefRefPtr<CefListValue> list);

    // Renderer-thread tasks that call the registered page functions.
    static void RunJsCallBack(const CallBackData& record);
    static void RunJsRawDataCallBack(const CallBackRawData& record);

private:
    bool onCallAppNative(const CefV8ValueList& arguments);
    bool onRegisterCallBack(const CefV8ValueList& arguments);
};
