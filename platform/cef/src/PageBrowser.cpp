/*
 * Owns the frame tree of one browser and reports its life and loading state to the render process
 * handler and, as control messages, through the runtime. open() creates the main frame and
 * announces the browser before loading, so the handler knows the browser before its first
 * navigation. close() undoes this, and the destructor calls it too.
 */
#include "PageBrowser.h"

#include "BrowserImpl.h"
#include "PageFrame.h"
#include "Runtime.h"

namespace cefhost {

PageBrowser::PageBrowser(int id)
    : id_(id)
{ }

PageBrowser::~PageBrowser()
{
    close();
}

CefRefPtr<CefBrowser> PageBrowser::wrapper()
{
    // shared_from_this() needs a shared_ptr owner, so this must not run from the constructor.
    if (!wrapper_)
        wrapper_ = new BrowserImpl(shared_from_this(), id_);
    return wrapper_;
}

PageFrame* PageBrowser::findFrame(int64 id) const
{
    std::vector<PageFrame*> all;
    frames(all);
    for (PageFrame* frame : all) {
        if (frame->id() == id)
            return frame;
    }
    return nullptr;
}

void PageBrowser::frames(std::vector<PageFrame*>& out) const
{
    if (!main_)
        return;
    std::vector<PageFrame*> stack { main_.get() };
    while (!stack.empty()) {
        PageFrame* frame = stack.back();
        stack.pop_back();
        out.push_back(frame);
        // Children are pushed in reverse so that the first is popped first. A main frame with
        // children A and B, where A holds A1, gives main, A, A1, B.
        for (auto it = frame->children().rbegin(); it != frame->children().rend(); ++it)
            stack.push_back(it->get());
    }
}

void PageBrowser::open(const QString& url)
{
    Runtime* rt = Runtime::current();
    main_ = std::make_shared<PageFrame>(this, nullptr, rt->nextFrameId(), QString());
    wrapper();
    if (rt->handler())
        rt->handler()->OnBrowserCreated(wrapper());
    rt->sendControl(id_, "BrowserCreated", CefListValue::Create());
    main_->load(url.isEmpty() ? QStringLiteral("about:blank") : url, TT_EXPLICIT);
}

void PageBrowser::close()
{
    // A second close() stops here, so the destruction is reported once.
    if (!main_)
        return;
    Runtime* rt = Runtime::current();
    // Contexts are released first, while the browser has not yet been reported as destroyed.
    main_->releaseDocument();
    if (rt && rt->handler() && wrapper_)
        rt->handler()->OnBrowserDestroyed(wrapper_);
    main_.reset();
    if (rt)
        rt->sendControl(id_, "BrowserDestroyed", CefListValue::Create());
}

void PageBrowser::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    Runtime* rt = Runtime::current();
    if (CefRefPtr<CefLoadHandler> load = rt->loadHandler())
        load->OnLoadingStateChange(wrapper(), loading, false, false);
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetBool(0, loading);
    rt->sendControl(id_, "LoadingStateChange", args);
}

} // namespace cefhost
