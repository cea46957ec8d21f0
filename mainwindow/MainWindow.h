#pragma once
#include "CefTopLevelWidgetBase.h"
#include "LMSystemInfo.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>

#include <functional>

class AlphaLayoutMaskWidget;
class CCheckEnvWrapper;
class CUpdateWndManager;
class CefView;
class ClassRoom;
class DialogBeginnerGuide;
class DialogCloseEyeProtection;
class DialogEyeProtection;
class DialogEyeProtectionClose;
class DialogEyeProtectionOpen;
class DialogUrgentMode;
class EyeProtectionBackground;
class FrameEnteringNARoom;
class FrameNARoomCrashed;
class MVPClassWidget;
class QDialog;
class QStackedWidget;
class QTimer;
class QUrl;
class SettingPanelDialog;
class WindowHandler;

namespace Ui {
class MainWindow;
}

// The one top-level window: the caption bar and the stack of sub-views (main browser view, entering-class
// frame, native classroom, classroom-crashed frame), class entry and leave, the close protocol with the
// browser views, the dimming masks and the 5000 ms system-load report to the page.
class MainWindow : public QMainWindow, public CefTopLevelWidgetBase
{
    Q_OBJECT
public:
    enum SubViewType { SubView_CefView = 0, SubView_EnteringClass = 1, SubView_NaClass = 2, SubView_NACrashed = 3 };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void show();
    void initViews();
    void initWindowSize();
    void initWindowMinSize();
    void setWindowPos(QRect rect);
    void initSystemMenu();

    void showNAClassUI(QString type, const QString& classID, const QString& studentID, const QString& authorization);

    // Dimming masks: a dialog holds or releases the dark mask, or holds the fading one.
    static void showAlphaLayoutMask(QDialog* dialog, bool show);
    static void showAlphaLayoutMaskClosedImpl(QDialog* dialog);
    static void showFadeOutAlphaLayoutMask(QDialog* dialog);
    // The entry dialogs of the core library call by name (they cannot see this class).
    Q_INVOKABLE void showAlphaLayoutMask(QWidget* dialog, bool show);
    Q_INVOKABLE void showFadeOutAlphaLayoutMask(QWidget* dialog);

    // CefTopLevelWidgetBase
    QWidget* getWidget() override;
    void connectCefViewSignals(CefView* view) override;
    void disconnectCefViewSiganls(CefView* view) override;

    // The end step of the close protocol: leaves the classroom and ends the loop once no view is left.
    void DestoryWindowIfDone();

    // Test seams: the refresh wait and the clock (seconds since the epoch) of the close time-out.
    void setRefreshWaitMs(int ms) { mRefreshWaitMs = ms; }
    int refreshWaitMs() const { return mRefreshWaitMs; }
    void setCloseClock(std::function<qint64()> clock) { mCloseClock = std::move(clock); }
    // Ends the framework's loop; tests count the calls instead.
    void setLoopQuitter(std::function<void()> quit) { mLoopQuitter = std::move(quit); }

    // Observations.
    CefView* mainCefView() const { return mCefView; }
    ClassRoom* classRoom() const { return mClassRoom; }
    FrameEnteringNARoom* enteringClassView() const { return mEnteringClassView; }
    FrameNARoomCrashed* crashedView() const { return mNACrashedView; }
    QStackedWidget* subViewStack() const;
    AlphaLayoutMaskWidget* alphaLayoutMask() const { return mAlphaLayoutMask; }
    AlphaLayoutMaskWidget* fadeAlphaLayoutMask() const { return mFadeAlphaLayoutMask; }
    QPropertyAnimation* fadeAnimation() { return &mFadeAnimation; }
    QTimer* systemInfoTimer() const { return mSystemInfoTimer; }
    const LMSystemInfo::Figures& systemInfoFigures() const { return mSystemInfo.figures(); }
    bool windowWantClose() const { return mWindowWantClose; }
    bool quitWhenAllClosed() const { return mQuitWhenAllClosed; }
    Ui::MainWindow* form() const { return ui; }
    SettingPanelDialog* settingPanel() const { return mSettingPanel; }

    // Eye protection and the beginner guide.
    void showEyeProtectionBackground();
    void showEyeProtectionDialogs(bool show);
    void setEyeProtectionDialogsPosition();
    void placeEyeProtectionTip(QWidget* tip, QPoint at);
    void onEyeProtectionButton();
    DialogBeginnerGuide* beginnerGuide() const { return mBeginnerGuide; }
    DialogEyeProtection* dialogEyeProtection() const { return mDialogEyeProtection; }
    DialogCloseEyeProtection* dialogCloseEyeProtection() const { return mDialogCloseEyeProtection; }
    EyeProtectionBackground* eyeProtectionBackground() const { return mEyeProtectionBackground; }
    DialogEyeProtectionOpen* eyeProtectionOpenTips() const { return mEyeProtectionOpenTips; }
    DialogEyeProtectionClose* eyeProtectionCloseTips() const { return mEyeProtectionCloseTips; }
    bool eyeProtectionClosedByUser() const { return mEyeProtectionClosedByUser; }
    bool beginnerGuideDue() const { return mShowBeginnerGuide; }
    // Emergency entry.
    DialogUrgentMode* dialogNotice() const { return mDialogNotice; }
    MVPClassWidget* mvpClassWidget() const { return mMVPClassWidget; }

    // Snapshot and marker: the cut of the screen grab over the window, the marker's raw RGB rows, the addresses
    // handed to the system handler, and the marker file's path.
    static QRect captureRect(const QPoint& windowPos, qreal ratio, const QSize& size);
    static QByteArray markerBytes(const QImage& image);
    static bool isOpenableUrl(const QString& url);
    static QString markerFilePath();
    static QString snapshotFolder();
    // Test seams: the picture of the window area in place of the screen grab, and the system URL handler.
    void setCaptureSource(std::function<QImage()> source) { mCaptureSource = std::move(source); }
    void setUrlOpener(std::function<void(const QUrl&)> opener) { mUrlOpener = std::move(opener); }

signals:
    void signal_exitClass();
    void signal_browserOnNewTab(QString url);
    void signal_ShowWebClassUI(QString url, QString type, QString classID, QString studentID, QString authorization,
        QString parentId, QString token);
    void signal_ShowNAClassUI(
        QString type, QString classID, QString studentID, QString _authorization, QString parentId, QString token);
    void signal_naClassCoreDestorySuccess();

public slots:
    void slot_browserOnNewTab(QString url);
    void slot_ShowWebClassUI(QString url, QString type, QString classID, QString studentID, QString authorization);
    void slot_ShowNAClassUI(QString type, QString classID, QString studentID, QString _authorization);
    void slot_swtichUIForLeaveClassRoom();
    void slot_na_enterClassResult(QString classid, bool bSuccess, int errCode, QString msg);
    void slot_na_leaveClassResult(bool bSuccess, QString msg);
    void slot_naSwitchFlash_leaveClassResult(bool bSuccess, QString classid);
    void slot_na_leaveClassResultForSwitchLine(
        QString userId, QString classid, QString Authorization, QString lineCode);
    void slot_na_leaveClassResultForRefresh(QString userId, QString classid, QString Authorization);
    void slot_na_leaveClassResultForOrvaleSDKCrash(QString userId, QString classid, QString Authorization);
    void slot_na_signalLinkNotice(bool shown);

    void OnBrowserOnBeforeClose(CefView* view);

    void slot_showAlphaLayoutMask(bool bShow, QColor colorMask);
    void slot_showAlphaLayoutMaskClosed(QObject* obj);
    void slot_showFadeOutAlphaLayoutMask(bool bShow, QColor colorMask);
    void slot_showFadeOutAlphaLayoutMaskClosed(QObject* obj);
    void slot_AdjustSubFloatViewPos();

    void slot_swtichToSubView(int type, QString classID);
    void slot_swtichToSubView(int type);
    void slot_btnPrewClick();
    void slot_btnNextClick();
    void slot_btnRefreshClick();
    void onSystemInfoTimer();
    void slot_update();
    void slot_SnapShot();
    void slot_MakeMarker();
    void slot_OpenUrl(QString strUrl);
    // The caption's settings button: at most one panel at a time.
    void openSettingPanel();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void connectOwnSignals();
    void connectClassRoomSignals();
    void _createSubView_CefView(QString url);
    void _destorySubView_CefView();
    void _createSubView_NaClass(bool show);
    void _destorySubView_NaClass();
    void _createSubView_EnteringClass();
    void _destorySubView_EnteringClass();
    void _createSubView_NACrashed();
    void _destorySubView_NACrashed();
    void onCheckEnvResult();
    void onReEnterNAClassRoom(QString type, QString userId, QString classid, QString authorization);
    void onClearCacheClicked();
    void onBrowserLoadEnd(CefView* view);
    void onBrowserFullscreen(bool fullscreen);
    void closeTail();
    void sweepViewsWithoutBrowser();
    void closeFinish(QCloseEvent* e);
    qint64 closeClockNow() const;
    void quitLoop();
    QRect subViewArea() const;
    QImage captureWindowArea() const;

    // Emergency entry and eye protection on the main window arrive with their own change; these are the places
    // the main window calls them from.
    void _destroyDialogNotice();
    void _updateDialogMvpNoticeStatus();
    void _moveDialogMvpNotice();
    void _destoryEyeProtectionBackground();
    void initEyeProtection();
    void initMvpEntry();
    void _createSubView_MVPClass();
    void _destorySubView_MVPClass();
    void _createDialogNotice();
    void _showDialogNotice(bool show);
    void _updateMvpStatusWhenEnterClass();
    void onMvpEnterClicked(const char* event);
    void onMvpEnterClassRoom(QString classId);
    void onMvpExitClass();
    void _createEyeProtectionBackground();
    void onEyeProtectionTryOpen();
    void onEyeProtectionDefaultOpen();
    void onEyeProtectionSwitchOff();

    Ui::MainWindow* ui = nullptr;
    CefView* mCefView = nullptr;
    FrameEnteringNARoom* mEnteringClassView = nullptr;
    FrameNARoomCrashed* mNACrashedView = nullptr;
    ClassRoom* mClassRoom = nullptr;
    AlphaLayoutMaskWidget* mAlphaLayoutMask = nullptr;
    QHash<void*, bool> mAlphaLayoutMaskDialogs;
    AlphaLayoutMaskWidget* mFadeAlphaLayoutMask = nullptr;
    QHash<void*, bool> mFadeAlphaLayoutMaskDialogs;
    QPropertyAnimation mFadeAnimation;
    bool mFadeAnimationConnected = false;
    CUpdateWndManager* mUpdateWndManager = nullptr;
    CCheckEnvWrapper* mCheckEnvWrapper = nullptr;
    WindowHandler* mWindowHandler = nullptr;
    DialogUrgentMode* mDialogNotice = nullptr;
    MVPClassWidget* mMVPClassWidget = nullptr;
    bool mIsUrgent = false;
    bool mInClass = false;
    bool mIsNormal = false;
    bool mDialogShowing = false;
    bool mEnterFromMvp = false;
    QString mUrgentNote;
    SettingPanelDialog* mSettingPanel = nullptr;
    DialogBeginnerGuide* mBeginnerGuide = nullptr;
    DialogEyeProtection* mDialogEyeProtection = nullptr;
    EyeProtectionBackground* mEyeProtectionBackground = nullptr;
    DialogCloseEyeProtection* mDialogCloseEyeProtection = nullptr;
    DialogEyeProtectionClose* mEyeProtectionCloseTips = nullptr;
    DialogEyeProtectionOpen* mEyeProtectionOpenTips = nullptr;
    bool mEyeProtectionClosedByUser = false;
    bool mShowBeginnerGuide = false;
    bool mShowCloseTips = false;
    bool mShowOpenTips = false;
    QTimer* mSystemInfoTimer = nullptr;
    LMSystemInfo mSystemInfo;

    int mRefreshWaitMs = 2000;
    quint64 mEntrySerial = 0; // one more per native entry; tells a refresh that another entry came first
    qint64 mFirstCloseAttempt = 0; // seconds since the epoch; 0 until a close finds views still closing
    std::function<qint64()> mCloseClock;
    std::function<void()> mLoopQuitter;
    std::function<QImage()> mCaptureSource;
    std::function<void(const QUrl&)> mUrlOpener;
};
