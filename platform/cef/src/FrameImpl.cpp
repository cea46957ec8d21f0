/*
 * Forwards calls on a frame handle to the PageFrame behind it. The methods here first ask live()
 * for a strong reference, which keeps the frame alive for the length of the call. Without one,
 * actions do nothing and getters return an empty string or null.
 */
#include "FrameImpl.h"

#include "ContextState.h"
#include "PageBrowser.h"
#include "PageFrame.h"
#include "Runtime.h"

namespace cefhost {

FrameImpl::FrameImpl(const std::shared_ptr<PageFrame>& frame, int64 id, bool main)
    : frame_(frame)
    , id_(id)
    , main_(main)
{ }

std::shared_ptr<PageFrame> FrameImpl::live() const
{
    // Off the renderer thread this gives null even for a living frame, so frame state is not
    // touched from there.
    return Runtime::onRendererThread() ? frame_.lock() : nullptr;
}

void FrameImpl::LoadURL(const CefString& url)
{
    if (auto frame = live())
        frame->loadLater(frame->resolve(QString::fromStdString(url.ToString())), TT_EXPLICIT);
}

void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line)
{
    if (auto frame = live())
        frame->executeJavaScript(
            QString::fromStdString(code.ToString()), QString::fromStdString(script_url.ToString()), start_line);
}

CefString FrameImpl::GetName()
{
    auto frame = live();
    return frame ? frame->name().toStdString() : std::string();
}

CefRefPtr<CefFrame> FrameImpl::GetParent()
{
    auto frame = live();
    // Null means either a frame without a parent or a handle whose frame is gone.
    return frame && frame->parentFrame() ? frame->parentFrame()->wrapper() : nullptr;
}

CefString FrameImpl::GetURL()
{
    auto frame = live();
    return frame ? frame->url().toStdString() : std::string();
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser()
{
    auto frame = live();
    return frame ? frame->browser()->wrapper() : nullptr;
}

CefRefPtr<CefV8Context> FrameImpl::GetV8Context()
{
    auto frame = live();
    return frame && frame->context() ? frame->context()->wrapper() : nullptr;
}

} // namespace cefhost
