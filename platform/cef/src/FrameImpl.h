/*
 * Declares the reference-counted frame handle that client code holds. It keeps a weak reference to
 * the frame, so holding a handle does not prolong the frame's life. The id and the main flag are
 * copied at construction and stay readable after the frame is gone, while the other details go
 * through live().
 */
#pragma once

#include <memory>

#include "include/cef_frame.h"

namespace cefhost {

class PageFrame;

// Handle of a frame; one per frame, so references compare by identity. Outlives the frame.
class FrameImpl : public CefFrame
{
public:
    explicit FrameImpl(const std::shared_ptr<PageFrame>& frame, int64 id, bool main);

    bool IsValid() override { return !frame_.expired(); }
    void LoadURL(const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
    bool IsMain() override { return main_; }
    bool IsFocused() override { return main_; }
    CefString GetName() override;
    int64 GetIdentifier() override { return id_; }
    CefRefPtr<CefFrame> GetParent() override;
    CefString GetURL() override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefV8Context> GetV8Context() override;
    bool IsSame(CefRefPtr<CefFrame> that) override { return that && that->GetIdentifier() == id_; }

private:
    std::shared_ptr<PageFrame> live() const;

    std::weak_ptr<PageFrame> frame_;
    int64 id_;
    bool main_;
    IMPLEMENT_REFCOUNTING(FrameImpl);
};

} // namespace cefhost
