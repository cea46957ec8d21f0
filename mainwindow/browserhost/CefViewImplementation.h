#pragma once
#include "CefView.h"

#include <browla/CefBrowserDelegate.h>

#include <QMap>
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QWindow;

// The private part of a CefView: the framework's delegate of its browser and owner of the browser's client.
// Delegate slots run on framework threads: they only emit the view's signals, queue the view's slots by name
// and change the closing table under its lock.
class CefView::Implementation : public CefBrowserDelegate
{
public:
    Implementation(const QString& url, QWindow* parentWindow, CefView* view, const QRect& rect);
    ~Implementation() override;
    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    CefSimplehandler* handler() const { return mHandler.get(); }
    CefWindow* window() const { return mWindow.load(); }
    bool closingTableEmpty();
    int closingEntries();

    void closeBrowsers(bool force);
    void closeBrowserSiangl();

    void OnBrowserCreated() override;
    void OnBrowserBeforeClose(int browserId) override;
    void OnBrowserLoadEnd(const char* url) override;
    void OnBrowserLoadError(int errorCode, const char* url) override;
    void OnBrowserRenderCrashed(const char* url) override;
    void OnBrowserTitleChange(int browserId, const char* title) override;
    void OnBrowserFullscreen(bool fullscreen) override;
    void OnDCWContainerReady() override;
    void OnDBContainerCMDToOrvale(int browserId, const char* command) override;
    void OnBZDCWContainerReady() override;
    void OnBZDCWLoadReady() override;
    void OnBZDCWLoadError() override;
    void OnBZContainerCMDToOrvale(int browserId, const char* data) override;
    void onMsgLoginSuccess(const char* url) override;
    void OnWebSetCookie(const char* name, const char* value, const char* url) override;
    void OnSnapShot() override;
    void OnOpenUrl(const char* url) override;
    void OnMakeMarker() override;

private:
    void recordClosing();
    void destroyWindow();

    std::shared_ptr<CefSimplehandler> mHandler;
    std::atomic<CefWindow*> mWindow { nullptr };
    CefView* mView;
    std::mutex mClosingLock;
    QMap<std::shared_ptr<CefSimplehandler>, int> mClosing;
    // Every handler given up while it may still call this object (a browser not yet created is in no closing
    // entry): detached when this object goes. Guarded by mClosingLock.
    std::vector<std::weak_ptr<CefSimplehandler>> mGivenUp;
};
