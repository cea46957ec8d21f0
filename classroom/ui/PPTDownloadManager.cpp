/*
 * Runs one download worker on one thread and restarts the pair whenever another page or document
 * is asked for. StartDownloadPPT() stops a running loop and waits for it, hands the worker new
 * parameters and starts the thread again, whose started signal enters the worker's loop. Results
 * come back through queued signals, which the manager passes on. The static functions work on the
 * cache files alone and need no manager.
 */
#include "PPTDownloadManager.h"

#include "DownloadThread.h"
#include "ImageLimits.h"
#include "PPTData.h"
#include "ThemeManager.h"
#include "Util.h"
#include "reportLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// With an empty cachePath this would name a folder at the file system's root, hence the checks on
// cachePath before folders are created.
QString pptFolder()
{
    return cachePath + QStringLiteral("/PPT");
}

// Empties each folder before removing it, since rmdir() fails on one with content; hidden and
// system entries are listed for the same reason. Without NoDotAndDotDot the recursion would climb
// into the parent.
void removeEntriesBelow(const QString& path)
{
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link to a folder also reports isDir(), so it is sorted out here and removed as a file,
        // which leaves its target alone.
        if (entry.isDir() && !entry.isSymLink()) {
            removeEntriesBelow(entry.filePath());
            QDir(path).rmdir(entry.fileName());
        } else {
            QFile::remove(entry.filePath());
        }
    }
}

} // namespace

PPTDownloadManager::PPTDownloadManager(NaClassType type, QObject* parent)
    : QObject(parent)
    , m_type(type)
{
    if (!cachePath.isEmpty())
        Util_CreateMutilDir(pptFolder());
    reportLog::qos(QStringLiteral("app_PPT_DownloadManager"), QStringLiteral("CreatePPTFile"));
}

// The worker goes last, once its thread has ended and can no longer run its code.
PPTDownloadManager::~PPTDownloadManager()
{
    if (m_thread) {
        stopThread();
        delete m_thread;
    }
    delete m_worker;
}

// The order matters: quit() only takes effect once the worker's slot has returned to the event
// loop, so the loop is told to stop first. wait() blocks the caller until then, after which the
// worker can be changed from this thread.
void PPTDownloadManager::stopThread()
{
    m_worker->StopDownloadLoop(true);
    m_thread->quit();
    m_thread->wait();
}

QString PPTDownloadManager::GetPPTName(const QString& docId, int index)
{
    return pptFolder() + QLatin1Char('/') + docId + QLatin1Char('/') + QString::number(index) + QStringLiteral(".jpg");
}

bool PPTDownloadManager::IsFileExist(const QString& docId, int index)
{
    const QString name = GetPPTName(docId, index);
    const QFileInfo info(name);
    if (!info.isFile())
        return false;
    const QSize picture = ImageLimits::headerSize(name);
    if (info.size() > 0 && picture.isValid() && !ImageLimits::tooLarge(picture))
        return true;
    // A torn or foreign page is no page: it goes, so it is fetched again.
    QFile::remove(name);
    reportLog::qos(QStringLiteral("app_PPT_removeUnreadablePage"), QStringLiteral("PPTName: %1").arg(name));
    return false;
}

void PPTDownloadManager::CreateDocIdFile(const QString& docId)
{
    if (cachePath.isEmpty() || !PPTData::isSafeFileName(docId))
        return;
    Util_CreateMutilDir(pptFolder() + QLatin1Char('/') + docId);
    reportLog::qos(QStringLiteral("app_PPT_CreateDocIdFile"), QStringLiteral("docId: %1").arg(docId));
}

void PPTDownloadManager::setPageIndexInit()
{
    if (m_worker)
        m_worker->setPageIndex(-1);
}

void PPTDownloadManager::DeleteDirectory(const QString& path)
{
    reportLog::qos(QStringLiteral("app_PPT_DownloadManager"), QStringLiteral("DeleteDirectory"));
    // QDir takes an empty path for the current directory, so such a path must not reach the
    // removal.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    removeEntriesBelow(path);
}

void PPTDownloadManager::StartDownloadPPT(int pageIndex, const QString& docId, int slideCount)
{
    reportLog::qos(QStringLiteral("app_PPT_StartDownloadPPT"),
        QStringLiteral("docId: %1, slideCount: %2, pageIndex: %3").arg(docId).arg(slideCount).arg(pageIndex));
    // The id names the cache folder: one that is no plain file name fetches and creates nothing.
    if (cachePath.isEmpty() || !PPTData::isSafeFileName(docId))
        return;
    if (docId != m_docId) {
        const QString previous = m_docId;
        m_docId = docId;
        if (m_thread && !m_thread->isFinished())
            stopThread();
        CreateDocIdFile(docId);
        if (m_thread) {
            reportLog::qos(QStringLiteral("app_PPT_changePPT"),
                QStringLiteral("old_docId: %1, new_docId: %2").arg(previous, docId));
            // Without this, a new document asked for at the same page, say page 3 after page 3,
            // would look like the running download below and return early.
            m_worker->setPageIndex(-1);
        }
    }
    if (m_thread && m_worker) {
        if (m_worker->pageIndex() == pageIndex) {
            reportLog::qos(
                QStringLiteral("app_PPT_isDownloadingCurrentIndex"), QStringLiteral("index: %1").arg(pageIndex));
            return;
        }
        stopThread();
    } else {
        m_thread = new QThread;
        m_worker = new DownloadThread;
        // The worker is created without a parent because Qt refuses to move an object that has
        // one.
        m_worker->moveToThread(m_thread);
        // Queued delivery also means that a signal sent before a document change can arrive after
        // it; its docId tells which document it belongs to.
        connect(m_worker, &DownloadThread::signal_ThreadDownloadComplete, this,
            &PPTDownloadManager::on_signalDownloadComplete, Qt::QueuedConnection);
        connect(m_worker, &DownloadThread::signal_downloadPPTError, this, &PPTDownloadManager::on_signalDownloadError,
            Qt::QueuedConnection);
        connect(m_thread, &QThread::started, m_worker, &DownloadThread::onDownloadPPT);
    }
    // Clears the stop request left by stopThread(); this and the parameters have to be set before
    // start(), as the loop begins with the thread.
    m_worker->StopDownloadLoop(false);
    m_worker->setParams(pageIndex, docId, slideCount, m_type);
    m_thread->start();
}

void PPTDownloadManager::on_signalDownloadComplete(int pageIndex, QString docId, int slideCount, QString PPTName)
{
    emit signal_ManagerDownloadComplete(pageIndex, docId, slideCount, PPTName);
    reportLog::qos(QStringLiteral("app_PPT_signalDownloadComplete"), QStringLiteral("PPTName: %1").arg(PPTName));
}

void PPTDownloadManager::on_signalDownloadError(int pageIndex, QString docId, int slideCount)
{
    emit signal_ManagerDownloadError(pageIndex, docId, slideCount);
    reportLog::qos(QStringLiteral("app_PPT_signalDownloadError"),
        QStringLiteral("docId: %1, slideCount: %2, pageIndex: %3").arg(docId).arg(slideCount).arg(pageIndex));
}
