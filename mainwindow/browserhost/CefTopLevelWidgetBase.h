#pragma once
#include <QHash>
#include <QRect>
#include <QString>

class CefView;
class QWidget;

// Base of a top-level widget that owns browser views: creates them, keeps the table of live views, closes them
// all at once and deletes a view only after its browser has reported before-close. GUI thread only.
class CefTopLevelWidgetBase
{
public:
    CefTopLevelWidgetBase();
    virtual ~CefTopLevelWidgetBase();
    CefTopLevelWidgetBase(const CefTopLevelWidgetBase&) = delete;
    CefTopLevelWidgetBase& operator=(const CefTopLevelWidgetBase&) = delete;

    virtual void connectCefViewSignals(CefView* view) = 0;
    virtual void disconnectCefViewSiganls(CefView* view) = 0;
    virtual QWidget* getWidget() = 0;
    virtual void handleCefFocusForTouchScreen();
    virtual void showBrowserAlphaLayoutMask(bool show);
    virtual void showBrowserOpacityAlphaLayoutMask(double opacity);

    // Creates a view on parent that loads url at rect, stores it in view and adds it to the table.
    void createCefView(QWidget* parent, QString url, QRect rect, CefView*& view);
    void addCefView(CefView* view);
    // Hides every view and closes its browser; the views stay in the table.
    void CloseAllCefView();
    bool isAllBrowserClosing();
    bool isAllBrowserClosed();
    // Takes the view out and deletes it later once its browser is gone; false while it is still closing.
    bool delCefView(CefView* view);

    // Views in the table (for tests and the close protocol's logs).
    QList<CefView*> cefViews() const { return mCefViews.keys(); }

protected:
    bool mQuitWhenAllClosed = false;
    bool mWindowWantClose = false;

private:
    QHash<CefView*, bool> mCefViews;
};
