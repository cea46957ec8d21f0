/*
 * A CefBrowser handle that can be held longer than the page browser behind it. History, stop and
 * popup calls get fixed answers or do nothing, while queries about state and frames go through
 * live() and so depend on the browser still existing.
 */
#pragma once

#include <memory>

#include "include/cef_browser.h"

namespace cefhost {

class PageBrowser;

// Handle of a browser; one per browser. Outlives the browser.
class BrowserImpl : public CefBrowser
{
public:
    BrowserImpl(const std::shared_ptr<PageBrowser>& browser, int id);

    bool IsValid() override;
    bool CanGoBack() override { return false; }
    void GoBack() override { }
    bool CanGoForward() override { return false; }
    void GoForward() override { }
    bool IsLoading() override;
    void Reload() override;
    // No separate cache handling exists here, so both kinds of reload behave the same.
    void ReloadIgnoreCache() override { Reload(); }
    void StopLoad() override { }
    int GetIdentifier() override { return id_; }
    // Compares identifiers, not pointers, so it still works after the browser is gone. A null
    // handle is never the same.
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
    bool IsPopup() override { return false; }
    bool HasDocument() override;
    CefRefPtr<CefFrame> GetMainFrame() override;
    CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
    CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
    CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
    size_t GetFrameCount() override;
    void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
    void GetFrameNames(std::vector<CefString>& names) override;
    bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

private:
    std::shared_ptr<PageBrowser> live() const;

    // Weak, so that a handle kept by a caller does not keep the browser alive. Use it through
    // live(), which also checks the thread.
    std::weak_ptr<PageBrowser> browser_;
    int id_;
    IMPLEMENT_REFCOUNTING(BrowserImpl);
};

} // namespace cefhost
