/*
 * Follows one page in the web process, from its first document to its end, and tells the handlers
 * about it. Frame wrappers are kept by identifier in a map, with a list beside it that holds their
 * order of creation; both must change together. A cleared window object releases the frame's old
 * context and builds the new one. Releasing a context always goes through one routine, which calls
 * the handler while the context is still valid.
 */
#include "WebBrowser.h"

#include <algorithm>

#include "GVariantCodec.h"
#include "WebContext.h"
#include "WebFrame.h"
#include "WebRuntime.h"

namespace cefwebkit {

WebBrowser::WebBrowser(WebKitWebPage* page)
    : page_(page)
    , id_(webkit_web_page_get_id(page))
{ }

WebBrowser::~WebBrowser() = default;

CefRefPtr<WebFrame> WebBrowser::frameFor(WebKitFrame* frame)
{
    const guint64 id = webkit_frame_get_id(frame);
    auto it = frames_.find(id);
    // The native pointer is compared as well as the identifier, so an entry left by another native
    // frame is replaced and not reused.
    if (it != frames_.end() && it->second->frame() == frame)
        return it->second;
    CefRefPtr<WebFrame> f = new WebFrame(frame, this);
    frames_[id] = f;
    // Removed before being added, so a replaced frame is listed once, as the newest.
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    order_.push_back(id);
    return f;
}

void WebBrowser::releaseContext(CefRefPtr<WebFrame> frame)
{
    CefRefPtr<WebContext> context = frame->context();
    if (!context)
        return;
    // Taken off the frame before the callback, so a nested release finds nothing and the handler
    // is told once.
    frame->setContext(nullptr);
    WebRuntime* rt = WebRuntime::instance();
    if (rt->handler()) {
        rt->pushContext(context);
        rt->handler()->OnContextReleased(this, frame.get(), context.get());
        rt->popContext(context.get());
    }
    // Comes after the callback because it makes the context invalid and drops the handlers of its
    // functions.
    context->release();
}

void WebBrowser::windowObjectCleared(WebKitFrame* frame)
{
    WebRuntime* rt = WebRuntime::instance();
    CefRefPtr<WebFrame> f = frameFor(frame);
    if (f->IsMain()) {
        // A new main document: the sub-frames of the old one go first (latest first), then its own context.
        std::vector<guint64> others(order_.rbegin(), order_.rend());
        // Walks a copy of the identifiers, because releasing runs handlers.
        for (guint64 id : others) {
            CefRefPtr<WebFrame> other = frames_[id];
            if (other == f)
                continue;
            releaseContext(other);
            other->detach();
            frames_.erase(id);
        }
        // Matches the map again, in which the main frame alone is left.
        order_.assign(1, f->GetIdentifier());
        // The start of loading is reported once; the flag stays set until documentLoaded clears
        // it.
        if (!loading_) {
            loading_ = true;
            if (rt->loadHandler())
                rt->loadHandler()->OnLoadingStateChange(this, true, false, false);
        }
    }
    releaseContext(f);
    if (rt->loadHandler())
        rt->loadHandler()->OnLoadStart(this, f.get(), f->IsMain() ? TT_EXPLICIT : TT_AUTO_SUBFRAME);
    CefRefPtr<WebContext> context = new WebContext(webkit_frame_get_js_context(frame), this, f);
    f->setContext(context);
    // Runs before OnContextCreated, so the context has its own helpers in place before a handler
    // can work in it.
    context->prepare();
    if (rt->handler()) {
        // The new context is the current one during the callback, so objects can be made in it.
        rt->pushContext(context);
        rt->handler()->OnContextCreated(this, f.get(), context.get());
        rt->popContext(context.get());
    }
}

void WebBrowser::documentLoaded()
{
    WebRuntime* rt = WebRuntime::instance();
    CefRefPtr<CefFrame> main = GetMainFrame();
    if (rt->loadHandler() && main)
        rt->loadHandler()->OnLoadEnd(this, main, 200);
    if (loading_) {
        // Cleared before the callback, so IsLoading already answers false inside it.
        loading_ = false;
        if (rt->loadHandler())
            rt->loadHandler()->OnLoadingStateChange(this, false, false, false);
    }
}

void WebBrowser::frameGone(guint64 id)
{
    auto it = frames_.find(id);
    if (it == frames_.end())
        return;
    CefRefPtr<WebFrame> f = it->second;
    // The frame is released while it is still attached and listed, so the handler can look it up
    // during the callback. The local reference keeps it alive past the erase.
    releaseContext(f);
    f->detach();
    frames_.erase(id);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

void WebBrowser::destroy()
{
    // The page pointer is cleared at the very end, so a second call does nothing, while handlers
    // called below still see a valid browser.
    if (!page_)
        return;
    std::vector<guint64> all(order_.rbegin(), order_.rend());
    for (guint64 id : all) {
        // Looked up afresh for each identifier, since a handler called in the loop may have
        // changed the map.
        auto it = frames_.find(id);
        if (it != frames_.end())
            releaseContext(it->second);
    }
    WebRuntime* rt = WebRuntime::instance();
    if (rt->handler())
        rt->handler()->OnBrowserDestroyed(this);
    for (auto& entry : frames_)
        entry.second->detach();
    frames_.clear();
    order_.clear();
    page_ = nullptr;
}

void WebBrowser::Reload()
{
    CefRefPtr<CefFrame> main = GetMainFrame();
    if (main)
        main->ExecuteJavaScript("location.reload()", "", 1);
}

bool WebBrowser::HasDocument()
{
    CefRefPtr<CefFrame> main = GetMainFrame();
    // A document counts as present once the main frame has a script context.
    return main && main->GetV8Context();
}

CefRefPtr<CefFrame> WebBrowser::GetMainFrame()
{
    if (!page_ || !WebRuntime::onRendererThread())
        return nullptr;
        // Still the way to the main frame of a page in the web process (marked for removal with site isolation).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    WebKitFrame* main = webkit_web_page_get_main_frame(page_);
#pragma GCC diagnostic pop
    // Asks for the wrapper and makes one if the frame has not been seen yet, so this lookup can
    // add to the list of frames.
    return main ? frameFor(main).get() : nullptr;
}

CefRefPtr<CefFrame> WebBrowser::GetFrame(int64 identifier)
{
    // Reverses the cast made in GetFrameIdentifiers, so identifiers survive the trip through the
    // signed type.
    auto it = frames_.find(static_cast<guint64>(identifier));
    return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> WebBrowser::GetFrame(const CefString& name)
{
    // Goes by age, so the oldest frame wins when several share a name.
    for (guint64 id : order_) {
        CefRefPtr<WebFrame> f = frames_[id];
        if (f->GetName() == name)
            return f.get();
    }
    return nullptr;
}

void WebBrowser::GetFrameIdentifiers(std::vector<int64>& identifiers)
{
    for (guint64 id : order_)
        identifiers.push_back(static_cast<int64>(id));
}

void WebBrowser::GetFrameNames(std::vector<CefString>& names)
{
    for (guint64 id : order_)
        names.push_back(frames_[id]->GetName());
}

bool WebBrowser::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message)
{
    if (target_process != PID_BROWSER || !message || !page_ || !WebRuntime::onRendererThread())
        return false;
    // No reply callback is given, so true means that the message was handed over, not that it was
    // received.
    webkit_web_page_send_message_to_view(page_,
        webkit_user_message_new(WebRuntime::kProcessMessage, GVariantCodec::fromMessage(message)), nullptr, nullptr,
        nullptr);
    return true;
}

} // namespace cefwebkit
