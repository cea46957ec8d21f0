// Class entry and leave of the main window: new main pages, web classes after the silent device check, native
// classes through the classroom and every result the classroom reports.
#include "MainWindow.h"

#include "AppGlobals.h"
#include "CCheckEnvWrapper.h"
#include "CLocalLog.h"
#include "CefView.h"
#include "ClassRoom.h"
#include "FrameEnteringNARoom.h"
#include "FrameNARoomCrashed.h"
#include "Util.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

// Replaces the main page with a fresh one on url. The old view goes before the new one is made,
// and the raised mEntrySerial tells a refresh still waiting in slot_na_leaveClassResultForRefresh
// that another entry has taken the window.
void MainWindow::slot_browserOnNewTab(QString url)
{
    reportLog::qos(QStringLiteral("app_new_maincef_from"), QStringLiteral("newTab"));
    ++mEntrySerial;
    _destorySubView_CefView();
    _createSubView_CefView(url);
    slot_swtichToSubView(SubView_CefView);
}

// The page opens by one of two routes. With the check enabled in g_enableSliceCheck, the url is
// parked in the "class_url" property and onCheckEnvResult opens the page later; with the check
// disabled or not started, the page opens at the end of this method.
void MainWindow::slot_ShowWebClassUI(
    QString url, QString type, QString classID, QString studentID, QString authorization)
{
    Q_UNUSED(type);
    reportLog::qos(QStringLiteral("app_new_maincef_from"), QStringLiteral("enterWebClass"));
    ++mEntrySerial;
    if (g_enableSliceCheck.load().enable) {
        setProperty("class_url", url);
        if (!mCheckEnvWrapper) {
            // Made on first use and kept for later classes, so the result signal is connected only
            // when the wrapper is created and not again for each class.
            mCheckEnvWrapper = new CCheckEnvWrapper(this);
            connect(mCheckEnvWrapper, &CCheckEnvWrapper::signal_slinceCheckEnvResult, this,
                &MainWindow::onCheckEnvResult, Qt::QueuedConnection);
        }
        // True leaves the opening of the page to onCheckEnvResult; false falls through to the
        // immediate opening below.
        if (mCheckEnvWrapper->slinceCheckEnv(studentID, classID, authorization))
            return;
    } else {
        reportLog::appLog(QStringLiteral("cloud disable sCheck"));
    }
    _destorySubView_CefView();
    _createSubView_CefView(url);
    slot_swtichToSubView(SubView_CefView);
}

// The slot receives no verdict, so the page opens whatever the check found. The url comes from the
// property, which holds the one from the latest request.
void MainWindow::onCheckEnvResult()
{
    const QString url = property("class_url").toString();
    _destorySubView_CefView();
    _createSubView_CefView(url);
    slot_swtichToSubView(SubView_CefView);
}

void MainWindow::slot_ShowNAClassUI(QString type, QString classID, QString studentID, QString _authorization)
{
    showNAClassUI(type, classID, studentID, _authorization);
}

// Starts a native class, for a first entry as well as for a refresh and a re-entry from the crash
// page. The class view is built and the classroom's signals are connected before the entry begins;
// the outcome arrives later in slot_na_enterClassResult. mClassRoom is used unchecked, so it must
// exist once the class view has been created.
void MainWindow::showNAClassUI(
    QString type, const QString& classID, const QString& studentID, const QString& authorization)
{
    qDebug() << "-classID:" << classID << ", -studentID:" << studentID;
    ++mEntrySerial;
    if (mEnteringClassView)
        mEnteringClassView->enterNARoomFailed(0, QString());
    slot_swtichToSubView(SubView_EnteringClass);
    // Kept on the window because the classroom's leave results carry user, class and authorization
    // but no type; the refresh and the crash page read it back from here.
    setProperty("classType", type);
    _destorySubView_CefView();
    setFocus(Qt::OtherFocusReason);
    _createSubView_NaClass(false);
    connectClassRoomSignals();
    mClassRoom->BeginEnterClassRoom(type, studentID, classID, authorization);
    slot_swtichToSubView(SubView_EnteringClass);
}

// Runs at every entry, so each connect is preceded by a disconnect that keeps it single. Without
// that, a ClassRoom object serving its third class would run slot_na_enterClassResult three times
// for one result. The results are queued because several of these slots destroy the class view,
// which must not happen inside the classroom's own emit.
void MainWindow::connectClassRoomSignals()
{
    ClassRoom* room = mClassRoom;
    disconnect(room, &ClassRoom::signal_enterClassResult, this, &MainWindow::slot_na_enterClassResult);
    connect(
        room, &ClassRoom::signal_enterClassResult, this, &MainWindow::slot_na_enterClassResult, Qt::QueuedConnection);
    disconnect(room, &ClassRoom::signal_leaveClassResultForSwitchFlash, this,
        &MainWindow::slot_naSwitchFlash_leaveClassResult);
    connect(room, &ClassRoom::signal_leaveClassResultForSwitchFlash, this,
        &MainWindow::slot_naSwitchFlash_leaveClassResult, Qt::QueuedConnection);
    disconnect(room, &ClassRoom::signal_leaveClassResult, this, &MainWindow::slot_na_leaveClassResult);
    connect(
        room, &ClassRoom::signal_leaveClassResult, this, &MainWindow::slot_na_leaveClassResult, Qt::QueuedConnection);
    disconnect(room, &ClassRoom::signal_leaveClassResultForSwitchLine, this,
        &MainWindow::slot_na_leaveClassResultForSwitchLine);
    connect(room, &ClassRoom::signal_leaveClassResultForSwitchLine, this,
        &MainWindow::slot_na_leaveClassResultForSwitchLine, Qt::QueuedConnection);
    disconnect(
        room, &ClassRoom::signal_leaveClassResultForRefresh, this, &MainWindow::slot_na_leaveClassResultForRefresh);
    connect(room, &ClassRoom::signal_leaveClassResultForRefresh, this, &MainWindow::slot_na_leaveClassResultForRefresh,
        Qt::QueuedConnection);
    disconnect(room, &ClassRoom::signal_leaveClassResultForOrvaleSDKCrash, this,
        &MainWindow::slot_na_leaveClassResultForOrvaleSDKCrash);
    connect(room, &ClassRoom::signal_leaveClassResultForOrvaleSDKCrash, this,
        &MainWindow::slot_na_leaveClassResultForOrvaleSDKCrash, Qt::QueuedConnection);
    disconnect(room, &ClassRoom::signal_signalLinkNotice, this, &MainWindow::slot_na_signalLinkNotice);
    // Left on the default connection type, unlike the results above: the slot just passes a flag
    // to the entering page and tears nothing down.
    connect(room, &ClassRoom::signal_signalLinkNotice, this, &MainWindow::slot_na_signalLinkNotice);
}

void MainWindow::slot_na_signalLinkNotice(bool shown)
{
    // In class the notice is the classroom's own; the entering page shows it while the entry goes on.
    if (mEnteringClassView)
        mEnteringClassView->showLinkNotice(shown);
}

// Success brings the class view to the front; failure keeps or brings back the entering page,
// which shows the error code and text.
void MainWindow::slot_na_enterClassResult(QString classid, bool bSuccess, int errCode, QString msg)
{
    Q_UNUSED(classid);
    reportLog::slotHit(QStringLiteral("slot_na_enterClassResult: %1").arg(bSuccess ? 1 : 0));
    if (bSuccess) {
        CLocalLog::ShareInstance()->log(QStringLiteral("--进入NA教室成功"));
        slot_swtichToSubView(SubView_NaClass);
        // Runs while the class lasts: each of the leave slots below stops it again.
        mSystemInfoTimer->start();
        return;
    }
    CLocalLog::ShareInstance()->log(QStringLiteral("--进入NA教室失败:(%1)%2").arg(QString::number(errCode), msg));
    if (!mEnteringClassView)
        slot_swtichToSubView(SubView_EnteringClass);
    // Used without a null check: the switch above is relied on to have set mEnteringClassView
    // again if it was gone.
    mEnteringClassView->enterNARoomFailed(errCode, msg);
}

// Builds the home page and shows it before the class view is destroyed. While the window is
// closing no page is made, since a new browser view would also have to report its end before the
// loop may stop; the class view is destroyed either way.
void MainWindow::slot_swtichUIForLeaveClassRoom()
{
    reportLog::qos(QStringLiteral("app_new_maincef_from"), QStringLiteral("leaveClassRoom"));
    if (!mWindowWantClose && !Util_IsAppWillBeForceTerminated()) {
        _createSubView_CefView(QString());
        slot_swtichToSubView(SubView_CefView);
        // Back on the home page: the class is left for the emergency entry too (its button and notice return).
        emit signal_exitClass();
    }
    _destorySubView_NaClass();
}

// Only a successful leave changes what is shown; after a failed one the class view stays in place.
void MainWindow::slot_na_leaveClassResult(bool bSuccess, QString msg)
{
    Q_UNUSED(msg);
    mSystemInfoTimer->stop();
    reportLog::slotHit(QStringLiteral("slot_na_leaveClassResult: %1").arg(bSuccess ? 1 : 0));
    if (bSuccess)
        slot_swtichUIForLeaveClassRoom();
}

void MainWindow::slot_naSwitchFlash_leaveClassResult(bool bSuccess, QString classid)
{
    mSystemInfoTimer->stop();
    reportLog::slotHit(QStringLiteral("slot_naSwitchFlash_leaveClassResult: %1").arg(bSuccess ? 1 : 0));
    reportLog::qos(QStringLiteral("app_new_maincef_from"), QStringLiteral("switchFlash"));
    // The byte array from toLatin1 lives until the end of this statement, so the pointer is good
    // only during the call.
    Browla_SwitchClassToFlash(classid.toLatin1().constData());
    _destorySubView_NaClass();
}

void MainWindow::slot_na_leaveClassResultForSwitchLine(
    QString userId, QString classid, QString Authorization, QString lineCode)
{
    mSystemInfoTimer->stop();
    reportLog::slotHit(
        QStringLiteral("slot_na_leaveClassResultForSwitchLine, classid:%1, line:%2").arg(classid, lineCode));
    reportLog::qos(QStringLiteral("app_new_maincef_from"), QStringLiteral("switchLine"));
    bool ok = false;
    int line = lineCode.toInt(&ok, 10);
    if (!ok)
        line = 0;
    Browla_SwitchClassToNewLine(classid.toLatin1().constData(), userId.toLatin1().constData(), "", "",
        Authorization.toLatin1().constData(), line);
    _destorySubView_NaClass();
}

// Leaves the class and enters the same one again after a pause of mRefreshWaitMs. The entering
// page is up during the pause, and the entry is dropped if the window was closed or used for
// something else meanwhile.
void MainWindow::slot_na_leaveClassResultForRefresh(QString userId, QString classid, QString Authorization)
{
    mSystemInfoTimer->stop();
    reportLog::slotHit(QStringLiteral("slot_na_leaveClassResultForRefresh"));
    slot_swtichToSubView(SubView_EnteringClass);
    const QString classType = property("classType").toString();
    _destorySubView_NaClass();
    // Taken before the wait to be compared after it. If it is 5 here and a web class is opened
    // during the wait, mEntrySerial becomes 6 and the refresh gives way.
    const quint64 serial = mEntrySerial;
    reportLog::appLog(QStringLiteral("begin waiting leaving room!"));
    // The window can be deleted while the loop below handles events; the pointer then turns null
    // and no member may be touched any more.
    QPointer<MainWindow> self(this);
    {
        // A local loop instead of a sleep: events go on being handled, which is also why a close
        // or another entry can slip in here.
        QEventLoop loop;
        QTimer::singleShot(mRefreshWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!self)
        return;
    reportLog::appLog(QStringLiteral("end waiting leaving room!"));
    // A close or another entry that began during the wait owns the window now: the old class stays left.
    if (mWindowWantClose || Util_IsAppWillBeForceTerminated() || serial != mEntrySerial) {
        reportLog::appLog(QStringLiteral("refresh skipped: close or another entry began while waiting"));
        return;
    }
    // The class comes before the user in this call, the reverse of this slot's own parameters.
    showNAClassUI(classType, classid, userId, Authorization);
}

// Replaces the class view with the crash page and gives that page all that onReEnterNAClassRoom
// needs, in the same order of type, user, class and authorization.
void MainWindow::slot_na_leaveClassResultForOrvaleSDKCrash(QString userId, QString classid, QString Authorization)
{
    mSystemInfoTimer->stop();
    reportLog::slotHit(QStringLiteral("slot_na_leaveClassResultForOrvaleSDKCrash"));
    const QString classType = property("classType").toString();
    _destorySubView_NaClass();
    slot_swtichToSubView(SubView_NACrashed);
    if (mNACrashedView)
        mNACrashedView->setClassRoomInfo(classType, userId, classid, Authorization);
}

void MainWindow::onReEnterNAClassRoom(QString type, QString userId, QString classid, QString authorization)
{
    reportLog::localUIClicked(QStringLiteral("reload_crashed_room"));
    // Without user, class or authorization no entry can be started, so the home page is shown
    // instead. An empty type does not prevent the entry.
    if (!userId.isEmpty() && !classid.isEmpty() && !authorization.isEmpty()) {
        _destorySubView_NaClass();
        showNAClassUI(type, classid, userId, authorization);
    } else {
        slot_swtichUIForLeaveClassRoom();
    }
}
