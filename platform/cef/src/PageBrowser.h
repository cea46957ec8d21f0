#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "include/cef_browser.h"

namespace cefhost {

class PageFrame;

// One browser on the renderer thread: its frame tree and its loading state.
class PageBrowser : public std::enable_shared_from_this<PageBrowser>
{
public:
    explicit PageBrowser(int id);
    ~PageBrowser();

    int id() const { return id_; }
    CefRefPtr<CefBrowser> wrapper();
    PageFrame* mainFrame() const { return main_.get(); }
    PageFrame* findFrame(int64 id) const;
    void frames(std::vector<PageFrame*>& out) const;
    bool isLoading() const { return loading_; }
    bool isOpen() const { return main_ != nullptr; }

    // OnBrowserCreated, then the main frame loads url.
    void open(const QString& url);
    void close();
    void setLoading(bool loading);

private:
    int id_;
    bool loading_ = false;
    std::shared_ptr<PageFrame> main_;
    CefRefPtr<CefBrowser> wrapper_;
};

} // namespace cefhost
