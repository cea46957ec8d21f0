/*
 * Answers browser queries by looking up the PageBrowser afresh through live() on each call, then
 * asking it or its frames. A browser that is gone, or a call from another thread, gives false,
 * null or an empty result. Messages take another path: they go to the Runtime with the stored id.
 */
#include "BrowserImpl.h"

#include "PageBrowser.h"
#include "PageFrame.h"
#include "Runtime.h"

namespace cefhost {

BrowserImpl::BrowserImpl(const std::shared_ptr<PageBrowser>& browser, int id)
    : browser_(browser)
    , id_(id)
{ }

std::shared_ptr<PageBrowser> BrowserImpl::live() const
{
    // Off the renderer thread the result is null, just as for a destroyed browser, so callers need
    // one null test for both. The returned shared_ptr keeps the browser alive until the calling
    // method ends.
    return Runtime::onRendererThread() ? browser_.lock() : nullptr;
}

bool BrowserImpl::IsValid()
{
    auto browser = live();
    return browser && browser->isOpen();
}

bool BrowserImpl::IsLoading()
{
    auto browser = live();
    return browser && browser->isLoading();
}

void BrowserImpl::Reload()
{
    auto browser = live();
    // Loads the main frame's present URL again, marked as a reload. Without a browser or a main
    // frame nothing happens.
    if (browser && browser->mainFrame())
        browser->mainFrame()->loadLater(browser->mainFrame()->url(), TT_RELOAD);
}

bool BrowserImpl::HasDocument()
{
    auto browser = live();
    return browser && browser->mainFrame() && browser->mainFrame()->context();
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame()
{
    auto browser = live();
    return browser && browser->mainFrame() ? browser->mainFrame()->wrapper() : nullptr;
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64 identifier)
{
    auto browser = live();
    PageFrame* frame = browser ? browser->findFrame(identifier) : nullptr;
    return frame ? frame->wrapper() : nullptr;
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(const CefString& name)
{
    auto browser = live();
    if (!browser)
        return nullptr;
    std::vector<PageFrame*> frames;
    browser->frames(frames);
    const QString wanted = QString::fromStdString(name.ToString());
    for (PageFrame* frame : frames) {
        // When several frames share a name, the first in the order filled in by frames() wins.
        if (frame->name() == wanted)
            return frame->wrapper();
    }
    return nullptr;
}

size_t BrowserImpl::GetFrameCount()
{
    auto browser = live();
    std::vector<PageFrame*> frames;
    if (browser)
        browser->frames(frames);
    return frames.size();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64>& identifiers)
{
    auto browser = live();
    std::vector<PageFrame*> frames;
    if (browser)
        browser->frames(frames);
    // Identifiers are appended, so entries already in the caller's vector stay in front.
    for (PageFrame* frame : frames)
        identifiers.push_back(frame->id());
}

void BrowserImpl::GetFrameNames(std::vector<CefString>& names)
{
    auto browser = live();
    std::vector<PageFrame*> frames;
    if (browser)
        browser->frames(frames);
    for (PageFrame* frame : frames)
        names.push_back(frame->name().toStdString());
}

bool BrowserImpl::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message)
{
    Runtime* rt = Runtime::current();
    // Only the browser process can be addressed from here. The check does not consult browser_, so
    // a destroyed browser is not detected at this point and the id is passed on as it is.
    if (target_process != PID_BROWSER || !message || !rt || !Runtime::onRendererThread())
        return false;
    return rt->sendProcessMessage(id_, message);
}

} // namespace cefhost
