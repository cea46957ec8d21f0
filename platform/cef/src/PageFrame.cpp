/*
 * Loads one frame's document and runs its scripts in order. load() starts a fetch, onDocument()
 * scans the result and creates the context, and runItems() works through the items, pausing for
 * each external script, until finish() reports the end. The shared guard is generation_: it rises
 * with each load that starts, and late callbacks carrying an older number give up. Frames must be
 * owned by a shared_ptr, because callbacks hold weak references.
 */
#include "PageFrame.h"

#include <QTimer>

#include "ContextState.h"
#include "DocumentFetcher.h"
#include "FrameImpl.h"
#include "PageBrowser.h"
#include "Runtime.h"
#include "include/cef_request.h"

namespace cefhost {

namespace {

CefRefPtr<CefListValue> frameArgs(PageFrame* frame)
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    // The id is 64 bits wide and the list holds plain ints, so it travels as text. Slots 0 and 1
    // are taken here; callers add their own from slot 2.
    args->SetString(0, std::to_string(frame->id()));
    args->SetBool(1, frame->isMain());
    return args;
}

} // namespace

PageFrame::PageFrame(PageBrowser* browser, PageFrame* parent, int64 id, const QString& name)
    : browser_(browser)
    , parent_(parent)
    , id_(id)
    , name_(name)
{ }

PageFrame::~PageFrame()
{
    releaseDocument();
}

CefRefPtr<CefFrame> PageFrame::wrapper()
{
    if (!wrapper_)
        wrapper_ = new FrameImpl(shared_from_this(), id_, isMain());
    return wrapper_;
}

QString PageFrame::resolve(const QString& relative) const
{
    const QUrl base(url_);
    const QUrl target(relative);
    return (base.isValid() && !base.isRelative() ? base.resolved(target) : target).toString();
}

bool PageFrame::mayLoad(const QUrl& url) const
{
    // Documents from the network may not reach local files.
    const QString own = QUrl(url_).scheme().toLower();
    const bool remote = own == QLatin1String("http") || own == QLatin1String("https");
    return !(remote && url.scheme().toLower() == QLatin1String("file"));
}

void PageFrame::loadLater(const QString& url, cef_transition_type_t transition)
{
    std::weak_ptr<PageFrame> weak = shared_from_this();
    // The call may come from a script of this frame, and load() releases that script's context, so
    // loading waits for the event loop. The strong reference taken in the lambda keeps the frame
    // alive throughout load().
    QTimer::singleShot(0, this, [weak, url, transition] {
        if (auto frame = weak.lock())
            frame->load(url, transition);
    });
}

void PageFrame::load(const QString& url, cef_transition_type_t transition)
{
    Runtime* rt = Runtime::current();
    CefRefPtr<CefBrowser> browser = browser_->wrapper();
    wrapper();
    if (rt->handler()) {
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(url.toStdString());
        const auto type = transition == TT_RELOAD ? NAVIGATION_RELOAD
            : transition == TT_LINK               ? NAVIGATION_LINK_CLICKED
                                                  : NAVIGATION_OTHER;
        // A true result cancels the navigation. Nothing has been changed yet, so the current
        // document and its pending work go on.
        if (rt->handler()->OnBeforeNavigation(browser, wrapper(), request, type, false))
            return;
    }
    // Outdates the callbacks of earlier loads. If load 3 starts while the fetch of load 2 is
    // pending, a result carrying 2 no longer matches and is dropped.
    const int generation = ++generation_;
    if (isMain())
        browser_->setLoading(true);
    loading_ = true;
    releaseDocument();
    url_ = url;
    // The item list and its position belong together; a position left from the old document would
    // skip items of the new one.
    items_.clear();
    nextItem_ = 0;
    if (fetcher_)
        fetcher_->deleteLater();
    fetcher_ = new DocumentFetcher([rt] { return rt->network(); }, rt->options().fetchTimeoutMs, this);
    std::weak_ptr<PageFrame> weak = shared_from_this();
    fetcher_->fetch(QUrl(url), [weak, generation, transition](const FetchResult& result) {
        if (auto frame = weak.lock())
            frame->onDocument(result, generation, transition);
    });
}

void PageFrame::onDocument(const FetchResult& result, int generation, cef_transition_type_t transition)
{
    if (generation != generation_)
        return;
    Runtime* rt = Runtime::current();
    CefRefPtr<CefBrowser> browser = browser_->wrapper();
    CefRefPtr<CefLoadHandler> load = rt->loadHandler();
    if (!result.ok) {
        // A failed load ends here without a context, so finish() is not reached and the loading
        // state has to be reset in this branch.
        loading_ = false;
        if (load)
            load->OnLoadError(browser, wrapper(), static_cast<cef_errorcode_t>(result.errorCode),
                result.errorText.toStdString(), url_.toStdString());
        CefRefPtr<CefListValue> args = frameArgs(this);
        args->SetInt(2, result.errorCode);
        args->SetString(3, result.errorText.toStdString());
        args->SetString(4, url_.toStdString());
        rt->sendControl(browser_->id(), "LoadError", args);
        if (isMain())
            browser_->setLoading(false);
        return;
    }
    // After a redirect the final address becomes the base, so relative script and iframe addresses
    // resolve against the place the document came from.
    if (result.finalUrl.isValid() && result.finalUrl.toString() != url_)
        url_ = result.finalUrl.toString();
    httpStatus_ = result.httpStatus;
    if (load)
        load->OnLoadStart(browser, wrapper(), transition);
    CefRefPtr<CefListValue> startArgs = frameArgs(this);
    startArgs->SetString(2, url_.toStdString());
    rt->sendControl(browser_->id(), "LoadStart", startArgs);

    const ScannedDocument doc = HtmlScanner::scan(QString::fromUtf8(result.body));
    items_ = doc.items;
    // Cleared so that setTitle() sees a change even if the new document has the same title as the
    // last one; otherwise it would return early and send no TitleChange.
    title_.clear();
    context_ = std::make_shared<ContextState>(this);
    context_->init();
    if (rt->handler()) {
        // The new context is the current one during the callback, so objects can be made in it.
        CefRefPtr<CefV8Context> context = context_->wrapper();
        rt->pushContext(context);
        // Runs before the page's own scripts, so objects the handler adds to the context are there
        // when the first script starts.
        rt->handler()->OnContextCreated(browser, wrapper(), context);
        rt->popContext(context.get());
    }
    if (doc.hasTitle)
        setTitle(doc.title);
    runItems(generation);
}

void PageFrame::runItems(int generation)
{
    Runtime* rt = Runtime::current();
    // Checked on each pass, because a script or a callback may have started another load or
    // released the context in the meantime.
    while (generation == generation_ && context_ && nextItem_ < items_.size()) {
        // The item is copied and the position advanced before it is used: a new load may clear
        // items_, and a later call has to resume with the item after this one.
        const DocumentItem item = items_[nextItem_++];
        if (item.kind == DocumentItem::InlineScript) {
            context_->runScript(item.text, url_, item.line);
            continue;
        }
        // An iframe without a src gets about:blank, so it still has a document and a context.
        const QUrl target(resolve(
            item.text.isEmpty() && item.kind == DocumentItem::Frame ? QStringLiteral("about:blank") : item.text));
        if (!mayLoad(target)) {
            rt->log(QStringLiteral("console.error"),
                QStringLiteral("Not allowed to load local resource: ") + target.toString());
            continue;
        }
        if (item.kind == DocumentItem::Frame) {
            auto child = std::make_shared<PageFrame>(browser_, this, rt->nextFrameId(), item.name);
            // Added to the tree before it loads, so that findFrame() can find it during the
            // callbacks of its own load. The parent goes on with its next item without waiting for
            // the child's fetch.
            children_.push_back(child);
            child->load(target.toString(), TT_AUTO_SUBFRAME);
            continue;
        }
        // A script source: fetch it, run it, then go on with the next item.
        if (fetcher_)
            fetcher_->deleteLater();
        // The previous fetcher may be the one whose callback is calling this method, which is why
        // it was only scheduled for deletion.
        fetcher_ = new DocumentFetcher([rt] { return rt->network(); }, rt->options().fetchTimeoutMs, this);
        std::weak_ptr<PageFrame> weak = shared_from_this();
        const QString src = target.toString();
        fetcher_->fetch(target, [weak, generation, src](const FetchResult& result) {
            auto frame = weak.lock();
            if (!frame || generation != frame->generation_ || !frame->context_)
                return;
            // An HTTP error page arrives with ok true, so the status is tested as well; otherwise
            // the HTML of a 404 page would run as script. A failed script is logged and the
            // following items still run.
            if (result.ok && result.httpStatus < 400)
                frame->context_->runScript(QString::fromUtf8(result.body), src, 1);
            else
                Runtime::current()->log(
                    QStringLiteral("console.error"), QStringLiteral("Failed to load script ") + src);
            frame->runItems(generation);
        });
        // Leaves the loop with the load unfinished; the fetch callback calls runItems() again and
        // so keeps scripts in document order.
        return;
    }
    // loading_ keeps the end from being reported twice for one load.
    if (generation == generation_ && loading_)
        finish(generation);
}

void PageFrame::finish(int generation)
{
    loading_ = false;
    Runtime* rt = Runtime::current();
    if (CefRefPtr<CefLoadHandler> load = rt->loadHandler())
        load->OnLoadEnd(browser_->wrapper(), wrapper(), httpStatus_);
    CefRefPtr<CefListValue> args = frameArgs(this);
    args->SetString(2, url_.toStdString());
    args->SetInt(3, httpStatus_);
    rt->sendControl(browser_->id(), "LoadEnd", args);
    // OnLoadEnd may have started a new load, which has set the browser to loading again; the
    // generation test keeps this older load from clearing that.
    if (isMain() && generation == generation_)
        browser_->setLoading(false);
}

void PageFrame::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    // A subframe keeps its title for its own scripts but does not report it, since the message
    // carries no frame id.
    if (!isMain())
        return;
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, title.toStdString());
    Runtime::current()->sendControl(browser_->id(), "TitleChange", args);
}

void PageFrame::executeJavaScript(const QString& code, const QString& url, int line)
{
    // Without a context, as during a fetch or after a failed load, the code is dropped. An empty
    // url is replaced by the document's, so errors still name a source.
    if (context_)
        context_->runScript(code, url.isEmpty() ? url_ : url, line);
}

void PageFrame::releaseDocument()
{
    // Subframes go first, last created first, so their contexts are released before this one.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        (*it)->releaseDocument();
    children_.clear();
    if (!context_)
        return;
    // Taken out of the member before the callback, so a nested call finds no context and does not
    // report the release twice. The local reference keeps the engine alive until the handler has
    // returned.
    std::shared_ptr<ContextState> context = std::move(context_);
    context_.reset();
    Runtime* rt = Runtime::current();
    // The runtime may already be gone; the context is then dropped without a callback.
    if (rt && rt->handler()) {
        CefRefPtr<CefV8Context> wrapped = context->wrapper();
        rt->pushContext(wrapped);
        rt->handler()->OnContextReleased(browser_->wrapper(), wrapper(), wrapped);
        rt->popContext(wrapped.get());
    }
    context.reset();
}

} // namespace cefhost
