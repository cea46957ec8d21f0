#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <memory>
#include <vector>

#include "HtmlScanner.h"
#include "include/cef_frame.h"

namespace cefhost {

class ContextState;
class DocumentFetcher;
class PageBrowser;
struct FetchResult;

// One frame of a browser on the renderer thread: its document's URL and title, its context and its sub-frames.
// Loading fetches the document, releases the old document's contexts, creates the new context (OnContextCreated
// before any page script), then runs the document's scripts in order and creates its iframes.
class PageFrame : public QObject, public std::enable_shared_from_this<PageFrame>
{
    Q_OBJECT
public:
    PageFrame(PageBrowser* browser, PageFrame* parent, int64 id, const QString& name);
    ~PageFrame() override;

    int64 id() const { return id_; }
    bool isMain() const { return parent_ == nullptr; }
    QString name() const { return name_; }
    QString url() const { return url_; }
    QString title() const { return title_; }
    PageBrowser* browser() const { return browser_; }
    PageFrame* parentFrame() const { return parent_; }
    const std::vector<std::shared_ptr<PageFrame>>& children() const { return children_; }
    std::shared_ptr<ContextState> context() const { return context_; }
    CefRefPtr<CefFrame> wrapper();

    // Starts a navigation now; call it from the event loop, never from inside a script.
    void load(const QString& url, cef_transition_type_t transition);
    // Starts a navigation from the event loop (safe inside scripts and handlers).
    void loadLater(const QString& url, cef_transition_type_t transition);
    QString resolve(const QString& relative) const;
    void setTitle(const QString& title);
    void executeJavaScript(const QString& code, const QString& url, int line);
    // Releases the contexts of the sub-frames, then this frame's own, and drops the sub-frames.
    void releaseDocument();

private:
    void onDocument(const FetchResult& result, int generation, cef_transition_type_t transition);
    void runItems(int generation);
    void finish(int generation);
    bool mayLoad(const QUrl& url) const;

    PageBrowser* browser_;
    PageFrame* parent_;
    int64 id_;
    QString name_;
    QString url_;
    QString title_;
    int generation_ = 0;
    int httpStatus_ = 0;
    bool loading_ = false;
    std::shared_ptr<ContextState> context_;
    std::vector<std::shared_ptr<PageFrame>> children_;
    QVector<DocumentItem> items_;
    int nextItem_ = 0;
    DocumentFetcher* fetcher_ = nullptr;
    CefRefPtr<CefFrame> wrapper_;
};

} // namespace cefhost
