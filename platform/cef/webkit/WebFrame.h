#pragma once

#include <string>
#include <webkit2/webkit-web-extension.h>

#include "include/cef_frame.h"

namespace cefwebkit {

class WebBrowser;
class WebContext;

// A frame of a page in the web process. Outlives the frame itself (then IsValid() is false). Renderer thread.
class WebFrame : public CefFrame
{
public:
    WebFrame(WebKitFrame* frame, CefRefPtr<WebBrowser> browser);
    ~WebFrame() override;

    WebKitFrame* frame() const { return frame_; }
    CefRefPtr<WebContext> context() const { return context_; }
    void setContext(CefRefPtr<WebContext> context) { context_ = context; }
    // The frame went away: no frame, no browser.
    void detach();

    bool IsValid() override { return frame_ != nullptr; }
    void LoadURL(const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
    bool IsMain() override { return main_; }
    bool IsFocused() override { return main_; }
    CefString GetName() override;
    int64 GetIdentifier() override { return static_cast<int64>(id_); }
    CefRefPtr<CefFrame> GetParent() override;
    CefString GetURL() override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefV8Context> GetV8Context() override;
    bool IsSame(CefRefPtr<CefFrame> that) override { return that && that->GetIdentifier() == GetIdentifier(); }

private:
    static void gone(gpointer data, GObject* object);
    // Runs a script in the frame's context; an exception it leaves is reported as uncaught.
    void run(const std::string& code, const std::string& url, int line);

    WebKitFrame* frame_;
    guint64 id_;
    bool main_;
    std::string url_;
    CefRefPtr<WebBrowser> browser_;
    CefRefPtr<WebContext> context_;
    IMPLEMENT_REFCOUNTING(WebFrame);
};

} // namespace cefwebkit
