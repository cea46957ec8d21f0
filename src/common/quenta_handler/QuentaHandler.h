#pragma once

#include "IQuentaHandler.h"

#include <string>

// NaBridge.Quenta, the AI-course classroom's page functions: checks the page's call, files its callback in the
// room's registry and hands the call to NimbraKestra. Nothing is returned to the page; answers arrive later at
// the filed callbacks, and a call that fails at once calls its callback at once with false. Renderer thread only.
class QuentaHandler : public IQuentaHandler
{
public:
    QuentaHandler() = default;
    ~QuentaHandler() override = default;

    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception) override;
    void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;

    bool CallNative(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool RegisterCallBack(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool RegisterVideoDataCallBack(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);
    bool RegisterAudioDataCallBack(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception);

    // The parameter text as an object; null (with the analytics event under method) when it is none.
    static CefRefPtr<CefDictionaryValue> CheckDict(const std::string& method, const std::string& text);
    // A text for analytics with the value of every "token" emptied, at any depth and inside "info" texts.
    static std::string WithoutToken(const std::string& text);
    static void maskTokens(CefRefPtr<CefDictionaryValue> dict);
    static void maskTokens(CefRefPtr<CefListValue> list);

    void AICourseConfig(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback);
    void AICourseZOV(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback);
    void AICourseMagicFace(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback);
    void AICourseSignal(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback);
    void AICourseRemixplay(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback);
    void AICourseDevice(const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback);

    // Calls the callback at once with false and reports text under method.
    static void FailAtOnce(const std::string& method, CefRefPtr<CefV8Value> callback, const std::string& text);
};

// Calls a page function now, in the context already entered or else in the given one; the result is ignored.
void RunJsFunction(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> function, const CefV8ValueList& arguments);
