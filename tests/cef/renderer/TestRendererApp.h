#pragma once

#include <vector>

#include "include/cef_app.h"

// Renderer application of the engine-layer tests. Written like the helper program's code: engine names only.
// Every context gets window.native with the functions of NativeHandler; what the renderer sees is reported to
// the browser side as process messages.
class TestRendererApp : public CefApp, public CefRenderProcessHandler, public CefLoadHandler
{
public:
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

    void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
    void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
    void OnContextCreated(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context,
        CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stackTrace) override;
    bool OnProcessMessageReceived(
        CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
        const CefString& errorText, const CefString& failedUrl) override;

    // Enter() of every context seen so far, in creation order (each successful Enter is left again).
    std::vector<bool> enterAll();

private:
    void postFromThreads(CefRefPtr<CefBrowser> browser, int threads, int perThread);

    CefRefPtr<CefListValue> extraInfo_;
    std::vector<CefRefPtr<CefV8Context>> contexts_;
    IMPLEMENT_REFCOUNTING(TestRendererApp);
};
