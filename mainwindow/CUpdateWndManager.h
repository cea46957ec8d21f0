#pragma once
#include <browla/UpdateCallBack.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <ctime>
#include <functional>

class DialogUpdateCanceled;
class DialogUpdating;
class QMainWindow;

// The one open progress dialog and the canceled notice that is showing (GUI thread only).
extern QPointer<DialogUpdating> g_updatingDialog;
extern QPointer<DialogUpdateCanceled> g_updateCanceledDialog;

// The main program's side of the updater: registers as its callback, carries every answer to the GUI thread,
// chooses the dialogs by the update strategy, forwards progress, watches a shown download for stalls, starts
// the install and closes the program when the updater asks for the install's exit. A child of the main window.
class CUpdateWndManager : public QObject, public AU::UpdateCallBack
{
    Q_OBJECT
public:
    // The updater's operations; the Browla_Update* functions unless a test sets others.
    struct UpdaterOps
    {
        std::function<void(AU::UpdateCallBack*)> init;
        std::function<void(bool)> checkNewVersion;
        std::function<void()> downloadStart;
        std::function<void()> install;
        std::function<void()> exit;
        std::function<void()> release;
        std::function<bool()> canInstall;
    };

    explicit CUpdateWndManager(QMainWindow* mainWindow);
    ~CUpdateWndManager() override;

    void init();
    void checkUpdate(bool manual);
    void uinit();
    void cancelUpdate();
    void quitAppForUpdate();

    // Test seams: the updater's operations, the wall clock of the stall watch and its tick (5000 ms).
    void setUpdaterOps(UpdaterOps ops);
    void setClock(std::function<time_t()> clock);
    void setStallTimerInterval(int ms);

    void onNewVersion(const char* version, const char* msg, const char* strategy) override;
    void onVersionLatest(bool manual, const char* version, const char* msg) override;
    void onUpdateError(const char* msg) override;
    void onDownloadProgress(int64_t totalSize, int64_t transSize, int64_t speed) override;
    void onDownloadResult(const char* rst, const char* error) override;
    void onExitApp(bool restart, bool reload) override;

public slots:
    void slot_new_version(QString version, QString msg, QString strategy);
    void slot_version_latest(bool manual, QString version, QString msg);
    void slot_update_error(QString msg);
    void slot_download_process(qlonglong totalSize, qlonglong transSize, qlonglong speed);
    void slot_download_result(QString rst, QString error);
    void slot_exit_app(bool restart, bool reload);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void showPrompt(bool forced, const QString& version, const QString& msg);
    void declined();
    void startDownloadWithDialog();
    void startInstall();
    void canceledFromProgress();
    void stopStallTimer();
    time_t now() const;
    QMainWindow* mainWindow() const;

    bool forceUpdate = false;
    bool downloading = false;
    bool installing = false;
    bool backgroundDownload = false;
    time_t lastProgressTime = 0;
    int stallTimerId = 0;

    UpdaterOps m_ops;
    bool m_registered = false; // init() gave the updater this object as its callback
    std::function<time_t()> m_clock;
    int m_stallIntervalMs = 5000;
};
