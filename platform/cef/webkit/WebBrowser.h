#pragma once

#include <map>
#include <vector>
#include <webkit2/webkit-web-extension.h>

#include "include/cef_browser.h"

namespace cefwebkit {

class WebContext;
class WebFrame;

// A page (browser) in the web process: its frames and their contexts. Renderer thread; outlives the page.
class WebBrowser : public CefBrowser
{
public:
    explicit WebBrowser(WebKitWebPage* page);
    ~WebBrowser() override;

    WebKitWebPage* page() const { return page_; }
    // A frame's window object was cleared: the old document's contexts go, the new one comes.
    void windowObjectCleared(WebKitFrame* frame);
    void documentLoaded();
    void frameGone(guint64 id);
    // The page went away: every context is released and OnBrowserDestroyed told.
    void destroy();
    CefRefPtr<WebFrame> frameFor(WebKitFrame* frame);

    bool IsValid() override { return page_ != nullptr; }
    bool CanGoBack() override { return false; }
    void GoBack() override { }
    bool CanGoForward() override { return false; }
    void GoForward() override { }
    bool IsLoading() override { return loading_; }
    void Reload() override;
    void ReloadIgnoreCache() override { Reload(); }
    void StopLoad() override { }
    int GetIdentifier() override { return static_cast<int>(id_); }
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == GetIdentifier(); }
    bool IsPopup() override { return false; }
    bool HasDocument() override;
    CefRefPtr<CefFrame> GetMainFrame() override;
    CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
    CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
    CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
    size_t GetFrameCount() override { return order_.size(); }
    void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
    void GetFrameNames(std::vector<CefString>& names) override;
    bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

private:
    void releaseContext(CefRefPtr<WebFrame> frame);

    WebKitWebPage* page_;
    guint64 id_;
    bool loading_ = false;
    std::map<guint64, CefRefPtr<WebFrame>> frames_;
    std::vector<guint64> order_;
    IMPLEMENT_REFCOUNTING(WebBrowser);
};

} // namespace cefwebkit
