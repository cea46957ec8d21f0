/*
 * Takes an update from the updater's first answer to the closing of the program. Answers that need
 * action are queued as slots on the GUI thread, where the flags and dialogs are used. A new
 * version leads to a prompt, a background download or a notice about the system package. Accepting
 * the prompt starts the download and its progress dialog; accepting that dialog starts the
 * install, rejecting it cancels. init() must come before a check whose answers are wanted, and
 * replacement operations must be set before init().
 */
#include "CUpdateWndManager.h"

#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdated.h"
#include "DialogUpdating.h"

#include <AppGlobals.h>
#include <reportLog.h>

#include <QApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimerEvent>

// The dialogs delete themselves on close. A QPointer then turns null, so a progress or result slot
// that runs late finds null instead of a dangling pointer.
QPointer<DialogUpdating> g_updatingDialog;
QPointer<DialogUpdateCanceled> g_updateCanceledDialog;

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The window is also the QObject parent, from which mainWindow() gets it back for use as the
// dialogs' parent.
CUpdateWndManager::CUpdateWndManager(QMainWindow* mainWindow)
    : QObject(mainWindow)
{
    m_ops.init = Browla_UpdateInit;
    m_ops.checkNewVersion = Browla_UpdateCheckNewVersion;
    m_ops.downloadStart = Browla_UpdateDownloadStart;
    m_ops.install = Browla_UpdateInstall;
    m_ops.exit = Browla_UpdateExit;
    m_ops.release = Browla_UpdateRelease;
    m_ops.canInstall = Browla_UpdateCanInstall;
}

CUpdateWndManager::~CUpdateWndManager()
{
    // The updater's threads answer through the callback: it goes before this object, and an answer in
    // progress ends first.
    if (m_registered)
        m_ops.init(nullptr);
}

// Replaces the whole set. Calling an empty std::function throws, so each operation that will be
// used must be filled in; only canInstall is tested first and may stay empty.
void CUpdateWndManager::setUpdaterOps(UpdaterOps ops)
{
    m_ops = std::move(ops);
}

void CUpdateWndManager::setClock(std::function<time_t()> clock)
{
    m_clock = std::move(clock);
}

void CUpdateWndManager::setStallTimerInterval(int ms)
{
    m_stallIntervalMs = ms;
}

time_t CUpdateWndManager::now() const
{
    return m_clock ? m_clock() : time(nullptr);
}

QMainWindow* CUpdateWndManager::mainWindow() const
{
    return qobject_cast<QMainWindow*>(parent());
}

void CUpdateWndManager::init()
{
    m_ops.init(this);
    m_registered = true;
}

void CUpdateWndManager::checkUpdate(bool manual)
{
    reportLog::qos(QStringLiteral("qt_checkUpdate"), flag(manual));
    m_ops.checkNewVersion(manual);
}

// A background download does not set downloading, so the cancel is reported only for one started
// with the dialog. The release happens in either case.
void CUpdateWndManager::uinit()
{
    if (downloading) {
        reportLog::qos(QStringLiteral("ui_upgrade_download_cancel"), QString());
        downloading = false;
    }
    m_ops.release();
}

// Framework threads: report, then hand over to the GUI thread.

void CUpdateWndManager::onNewVersion(const char* version, const char* msg, const char* strategy)
{
    reportLog::qos(QStringLiteral("qt_onNewVersion"), QString());
    // The slot is found by name, and the strings are copied into the queued event, so the updater
    // may reuse its buffers once this returns.
    QMetaObject::invokeMethod(this, "slot_new_version", Qt::QueuedConnection, Q_ARG(QString, text(version)),
        Q_ARG(QString, text(msg)), Q_ARG(QString, text(strategy)));
}

void CUpdateWndManager::onVersionLatest(bool manual, const char* version, const char* msg)
{
    reportLog::qos(QStringLiteral("qt_onVersionLatest"), QString());
    QMetaObject::invokeMethod(this, "slot_version_latest", Qt::QueuedConnection, Q_ARG(bool, manual),
        Q_ARG(QString, text(version)), Q_ARG(QString, text(msg)));
}

// Only reported: no slot is queued and no flag or dialog changes.
void CUpdateWndManager::onUpdateError(const char* msg)
{
    reportLog::qos(QStringLiteral("qt_onUpdateError"), text(msg));
}

void CUpdateWndManager::onDownloadProgress(int64_t totalSize, int64_t transSize, int64_t speed)
{
    QMetaObject::invokeMethod(this, "slot_download_process", Qt::QueuedConnection, Q_ARG(qint64, totalSize),
        Q_ARG(qint64, transSize), Q_ARG(qint64, speed));
}

void CUpdateWndManager::onDownloadResult(const char* rst, const char* error)
{
    reportLog::qos(QStringLiteral("qt_onDownloadResult"), QString());
    QMetaObject::invokeMethod(
        this, "slot_download_result", Qt::QueuedConnection, Q_ARG(QString, text(rst)), Q_ARG(QString, text(error)));
}

void CUpdateWndManager::onExitApp(bool restart, bool reload)
{
    reportLog::qos(
        QStringLiteral("qt_onExitApp"), QStringLiteral("restart:%1 reload:%2").arg(flag(restart), flag(reload)));
    QMetaObject::invokeMethod(this, "slot_exit_app", Qt::QueuedConnection, Q_ARG(bool, restart), Q_ARG(bool, reload));
}

// GUI thread.

void CUpdateWndManager::slot_new_version(QString version, QString msg, QString strategy)
{
    reportLog::qos(QStringLiteral("slot_new_version"), strategy);
    // Both flags describe the current offer; without the reset, an earlier forced or background
    // offer would affect this one.
    forceUpdate = false;
    backgroundDownload = false;
    if (m_ops.canInstall && !m_ops.canInstall()) {
        // Installed by the system: the system's package manager updates it; nothing is downloaded.
        reportLog::qos(QStringLiteral("slot_new_version"), QStringLiteral("system package"));
        if (strategy == QLatin1String("background")) {
            // No dialog will be shown whose closing could end the session, so it ends here.
            m_ops.exit();
            return;
        }
        auto* dialog = new DialogUpdate(mainWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setSystemPackageMessage(version);
        dialog->CDialogBase::show();
        // finished comes after both acceptance and rejection, so the session ends whichever way
        // the notice is closed.
        connect(dialog, &QDialog::finished, this, [this] { m_ops.exit(); });
        return;
    }
    if (strategy == QLatin1String("force")) {
        forceUpdate = true;
        showPrompt(true, version, msg);
    } else if (strategy == QLatin1String("promot")) {
        // The strategy is compared exactly, in this spelling. Any other text falls through to the
        // last branch, which reports and starts nothing.
        showPrompt(false, version, msg);
    } else if (strategy == QLatin1String("background")) {
        reportLog::qos(QStringLiteral("ui_upgrade_download_begin"), QStringLiteral("background"));
        m_ops.downloadStart();
        // Setting this after the start is early enough: the results arrive as queued slots and
        // cannot run before this one returns.
        backgroundDownload = true;
    } else {
        reportLog::qos(QStringLiteral("slot_new_version"), QStringLiteral("unknown error"));
    }
}

// Shows the prompt and returns at once; the choice arrives later through the two connections. The
// forced variant differs in the message only.
void CUpdateWndManager::showPrompt(bool forced, const QString& version, const QString& msg)
{
    auto* dialog = new DialogUpdate(mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (forced)
        dialog->setForceUpdateMessage(version, msg);
    else
        dialog->setUpdateMessage(version, msg);
    dialog->CDialogBase::show();
    connect(dialog, &QDialog::accepted, this, &CUpdateWndManager::startDownloadWithDialog);
    connect(dialog, &QDialog::rejected, this, &CUpdateWndManager::declined);
}

void CUpdateWndManager::declined()
{
    cancelUpdate();
    downloading = false;
    installing = false;
}

// Runs when the prompt is accepted. It starts the transfer, opens the progress dialog and arms the
// stall watch.
void CUpdateWndManager::startDownloadWithDialog()
{
    reportLog::qos(QStringLiteral("ui_upgrade_download_begin"), QStringLiteral("start download"));
    m_ops.downloadStart();
    auto* dialog = new DialogUpdating(mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    g_updatingDialog = dialog;
    connect(dialog, &QObject::destroyed, this, [] { g_updatingDialog = nullptr; });
    dialog->setForceUpdate(forceUpdate);
    dialog->ResetUpdateProgress();
    downloading = true;
    // Ends a watch left from an earlier download, so that at most one timer runs and stallTimerId
    // names it.
    stopStallTimer();
    stallTimerId = startTimer(m_stallIntervalMs, Qt::CoarseTimer);
    // The watch counts from the start of the download. With the initial 0, the first tick would
    // see a gap of decades and cancel at once.
    lastProgressTime = now();
    dialog->CDialogBase::show();
    connect(dialog, &QDialog::accepted, this, &CUpdateWndManager::startInstall);
    connect(dialog, &QDialog::rejected, this, &CUpdateWndManager::canceledFromProgress);
}

void CUpdateWndManager::slot_download_process(qlonglong totalSize, qlonglong transSize, qlonglong speed)
{
    // Each progress answer restarts the stall period, even when no dialog is there to show it.
    lastProgressTime = now();
    if (g_updatingDialog && !backgroundDownload)
        g_updatingDialog->UpdateProgress(totalSize, transSize, speed);
}

void CUpdateWndManager::timerEvent(QTimerEvent* event)
{
    // The limit is strict and tested only on ticks. With ticks every 5 seconds and the last
    // progress at second 100, the tick at 115 sees exactly 15 and waits; the one at 120 sees 20
    // and rejects the dialog.
    if (stallTimerId != 0 && event->timerId() == stallTimerId && difftime(now(), lastProgressTime) > 15.0) {
        if (downloading && g_updatingDialog) {
            reportLog::qos(QStringLiteral("ui_upgrade_download_cancel"), QString());
            // reject() emits rejected at once, so canceledFromProgress runs inside this call and
            // has already stopped the timer. The stop below then does nothing; it matters when
            // there is no dialog to reject.
            g_updatingDialog->reject();
        }
        stopStallTimer();
    }
    QObject::timerEvent(event);
}

// May be called at any time: an id of 0 means that no timer is running.
void CUpdateWndManager::stopStallTimer()
{
    if (stallTimerId != 0)
        killTimer(stallTimerId);
    stallTimerId = 0;
}

void CUpdateWndManager::slot_download_result(QString rst, QString error)
{
    if (rst == QLatin1String("SUCCESS")) {
        reportLog::qos(QStringLiteral("ui_upgrade_download_success"), QString());
        // No progress dialog belongs to a background download, so the install starts directly
        // instead of through accept().
        if (backgroundDownload) {
            m_ops.install();
        } else if (g_updatingDialog) {
            // Cleared first, because accept() runs startInstall before it returns and
            // quitAppForUpdate refuses to close while downloading is set.
            downloading = false;
            g_updatingDialog->accept();
        }
    } else if (rst == QLatin1String("CANCEL")) {
        reportLog::qos(QStringLiteral("slot_upgrade_download_cancel"), error);
        downloading = false;
    } else if (rst == QLatin1String("FAILED")) {
        reportLog::qos(QStringLiteral("ui_upgrade_download_failed"), error);
        if (g_updatingDialog) {
            // Takes the same path as a cancel by the user: the updater's exit is called and the
            // canceled notice appears.
            g_updatingDialog->reject();
            downloading = false;
        }
    } else if (rst == QLatin1String("IGNORE")) {
        reportLog::qos(QStringLiteral("ui_upgrade_download_ignore"), error);
        downloading = false;
    } else {
        downloading = false;
    }
}

void CUpdateWndManager::startInstall()
{
    reportLog::qos(QStringLiteral("ui_upgrade_start_install"), QStringLiteral("start install"));
    m_ops.install();
    // Lets quitAppForUpdate pass. An exit request made during install() is queued, so its slot
    // still finds the flag set.
    installing = true;
    stopStallTimer();
}

void CUpdateWndManager::canceledFromProgress()
{
    cancelUpdate();
    installing = false;
    stopStallTimer();
}

// Ends the updater's session and shows a fresh notice, replacing one that is still open.
void CUpdateWndManager::cancelUpdate()
{
    m_ops.exit();
    // The old notice goes first: its finished handler sets the shared pointer to null and would
    // wipe out the new notice if it ran after the assignment below.
    if (g_updateCanceledDialog)
        g_updateCanceledDialog->close();
    g_updateCanceledDialog = nullptr;
    auto* notice = new DialogUpdateCanceled(mainWindow());
    notice->setAttribute(Qt::WA_DeleteOnClose);
    g_updateCanceledDialog = notice;
    connect(notice, &QDialog::finished, this, [] { g_updateCanceledDialog = nullptr; });
    notice->show();
}

void CUpdateWndManager::slot_exit_app(bool restart, bool reload)
{
    Q_UNUSED(restart);
    Q_UNUSED(reload);
    quitAppForUpdate();
}

void CUpdateWndManager::quitAppForUpdate()
{
    // Closing needs a finished download and a started install. After a successful download with
    // the dialog, downloading is false and installing true, so it goes on; after a declined prompt
    // both are false and the request is ignored.
    if (downloading || !installing)
        return;
    reportLog::qos(QStringLiteral("quitAppForUpdate"), QStringLiteral("client now close!"));
    // Set before the windows are asked to close, so that their close handlers can already see it.
    g_IsAppWillBeForceTerminated = true;
    QApplication::closeAllWindows();
}

// The notice appears for manual and automatic checks alike; manual only enters the report. The
// session ends at once, without waiting for the notice to be closed.
void CUpdateWndManager::slot_version_latest(bool manual, QString version, QString msg)
{
    reportLog::qos(QStringLiteral("slot_version_latest"), QStringLiteral("%1 %2 %3").arg(flag(manual), version, msg));
    auto* notice = new DialogUpdated(mainWindow());
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
    m_ops.exit();
}

void CUpdateWndManager::slot_update_error(QString msg)
{
    Q_UNUSED(msg);
}
