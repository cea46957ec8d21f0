#pragma once

#include "include/cef_app.h"

// Renderer application of the helper program: the browser process's calls reach the page functions by name.
// The renderer JavaScript bridge arrives here (it replaces this forwarding with its own handlers).
class HelperApp : public CefApp, public CefRenderProcessHandler
{
public:
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

    bool OnProcessMessageReceived(
        CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

private:
    IMPLEMENT_REFCOUNTING(HelperApp);
};
