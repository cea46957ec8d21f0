#pragma once

#include "include/cef_v8.h"
#include "include/cef_values.h"

#include <string>
#include <vector>

// Appends the fields of text between any of the separator characters (empty fields kept).
void split_impl(std::vector<std::string>& list, const std::string& text, const std::string& separators);
// The text after the URL's last "/" (query kept); empty without a "/" or after a trailing one.
std::string GetFileNameViaUrl(const std::string& url);

// NaBridge.Marnix: application methods by name. Results go to the page function of g_jsCallBack, on the
// renderer thread. No state of its own.
class MarnixHandler
{
public:
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool callAppNative(const std::string& method, const std::string& parameter);
    bool getAppFunctionList(const std::string& parameter);
    bool desktopSharing(const std::string& parameter);
    bool setWindowPos(const std::string& parameter);
    bool downloadFile(const std::string& parameter);

    // Delivers one result object to g_jsCallBack (renderer thread only).
    static void RunJsCallBack(CefRefPtr<CefDictionaryValue> dictionary);
    // Posts RunJsCallBack to the renderer thread; callable from any thread.
    static void JsCallback(CefRefPtr<CefDictionaryValue> dictionary);
    static void getAppFunctionListCallbackToJs();

private:
    bool onCallAppNative(const CefV8ValueList& arguments);
};

// The page function that receives Marnix's results. No function of the bridge fills it yet.
struct jsCallBackInfo
{
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> function;
};
extern jsCallBackInfo g_jsCallBack;
