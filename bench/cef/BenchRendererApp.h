#pragma once

#include "include/cef_app.h"

// Renderer side of bench_cef: window.native.call3 for the page, and timed loops run on request.
class BenchRendererApp : public CefApp, public CefRenderProcessHandler
{
public:
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
    void OnContextCreated(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    bool OnProcessMessageReceived(
        CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

private:
    IMPLEMENT_REFCOUNTING(BenchRendererApp);
};
