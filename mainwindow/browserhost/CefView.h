#pragma once
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QStackedWidget;
class ClassroomCrashWidget;
class NetworkErrorWidget;
class CefWindow;
class CefSimplehandler;

// The widget that shows one browser of the framework. The browser draws into a native CefWindow embedded
// through a window container; beside it the view keeps the crash page and the error page in a stack. The
// framework's events arrive on its threads and leave the view as queued signals.
class CefView : public QWidget
{
    Q_OBJECT
public:
    class Implementation;

    CefView(const QString& url, const QRect& rect, QWidget* parent);
    ~CefView() override;

    int V8HandlerExecute(const QString& name, std::vector<std::string> args);
    int V8HandlerExecute(const QString& name, const char* data, int a, int b, int c, int d, int e);
    void navigateToUrl(const QString& url);
    void browserGoBack();
    void browserGoForward();
    void browserReload();
    QString browserCurrentUrl();
    void setBrowserFocus();
    void RenderExitSignal();
    // Deferred close: the browser is asked to close on the next event-loop turn.
    void closeBrowserSiangl();
    // Immediate close.
    void closeBrowsers(bool force);
    bool IsBrowserClosed();
    bool IsBrowserClosing();

    virtual void showBrowserAlphaLayoutMask(bool show);
    virtual void showBrowserOpacityAlphaLayoutMask(double opacity);

    Implementation* implementation() const { return mImpl; }
    CefWindow* cefWindow() const;
    QStackedWidget* pageStack() const { return mStack; }
    ClassroomCrashWidget* crashPage() const { return mCrashPage; }
    NetworkErrorWidget* errorPage() const { return mErrorPage; }

signals:
    void signal_browserNavigatedToEmptyUrl();
    void setWindowTitle(QString title);
    void setFullscreen(bool fullscreen);
    void browserSnapShot();
    void browserCreated(CefView* view);
    void browserOnBeforeClose(CefView* view);
    void browserLoadEnd(CefView* view);
    void signal_DCWContainerReady(CefView* view);
    void signal_DBContainerCMDToOrvale(QString cmd);
    void signal_BZDCWContainerReady();
    void signal_BZDCWLoadReady();
    void signal_BZDCWLoadError();
    void signal_BZContainerCMDToOrvale(QString data);
    void signal_LoginSuccess(QString url, int delay = 0);
    void signal_networkError();
    void signal_WebSetCookie(QString url, int delay = 0);
    void signal_SnapShot();
    void signal_OpenUrl(QString strUrl);
    void signal_MakeMarker();

public slots:
    void clearCache();
    void slotsResize();
    void slot_browserShowLoadError(QString url);
    void slot_browserRenderCrashed(QString url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reloadFromPage(QWidget* page);

    Implementation* mImpl = nullptr;
    QStackedWidget* mStack = nullptr;
    ClassroomCrashWidget* mCrashPage = nullptr;
    NetworkErrorWidget* mErrorPage = nullptr;
    QWidget* mContainer = nullptr;
};

Q_DECLARE_METATYPE(CefView*)
