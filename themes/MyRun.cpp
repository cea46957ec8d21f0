/*
 * Downloads one picture as a pool task. A setThemeData overload picks the mode and the paths and
 * must come before run, which claims the final path, downloads, releases the claim and logs the
 * reply. The claims are shared by all tasks in the process, so two tasks never write the same file
 * at once.
 */
#include "MyRun.h"

#include "ThemeFiles.h"
#include "reportLog.h"

#include <QDebug>
#include <QSet>

#include <mutex>

namespace {

// Final paths being downloaded by some task: a second task for the same file leaves it to the first.
std::mutex g_claimLock;
QSet<QString> g_claimed;

// The test and the insertion share one lock, so of two tasks asking for the same path just one
// gets true. That one must call release, or the path stays refused to later tasks.
bool claim(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_claimLock);
    if (g_claimed.contains(path))
        return false;
    g_claimed.insert(path);
    return true;
}

void release(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_claimLock);
    g_claimed.remove(path);
}

} // namespace

MyRun::MyRun()
    : QObject(nullptr)
{
    setAutoDelete(true);
}

MyRun::~MyRun() = default;

// Id 7 in folder "c" gives "c/7" and "c/tmp_7". Without a folder both paths stay empty, which
// downloadFileFromURL takes as nothing to do.
void MyRun::setPaths(const QString& dirName, int id)
{
    m_id = id;
    const QString folder = ThemeFiles::cacheFile(dirName);
    if (folder.isEmpty())
        return;
    m_finalPath = folder + QLatin1Char('/') + QString::number(id);
    m_tmpPath = folder + QStringLiteral("/tmp_") + QString::number(id);
}

void MyRun::setThemeData(const QString& url, int categoryId, const QString& dirName)
{
    m_url = url;
    m_mode = 0;
    setPaths(dirName, categoryId);
}

void MyRun::setThemeData(const QString& url, int themeId, const QString& dirName, int number,
    const ThemeCategoryList& list, int categoryId, int isNew)
{
    m_url = url;
    m_mode = 1;
    m_number = number;
    m_page = list;
    m_categoryId = categoryId;
    m_isNew = isNew;
    setPaths(dirName, themeId);
}

void MyRun::run()
{
    downloadFileFromURL();
}

void MyRun::downloadFileFromURL()
{
    if (m_mode == 1) {
        reportLog::qos(QStringLiteral("app_theme_themeManager_downloadPreTheme"),
            QStringLiteral("PreThemeImageUrl: %1, filePath: %2, number: %3, categoryId: %4, isNew: %5")
                .arg(m_url, m_finalPath)
                .arg(m_number)
                .arg(m_categoryId)
                .arg(m_isNew));
    } else {
        reportLog::qos(QStringLiteral("app_theme_themeManager_downloadCategoryImage"),
            QStringLiteral("CategoryImageUrl: %1, filePath: %2").arg(m_url, m_finalPath));
    }
    // The empty path is tested first, so it is never claimed.
    if (m_finalPath.isEmpty() || !claim(m_finalPath)) {
        qDebug() << "MyRun: nothing to download for" << m_finalPath;
        return;
    }
    const ThemeFiles::Result result = ThemeFiles::download(m_url, m_tmpPath, m_finalPath);
    // Released before the outcome is looked at, so that the early return below cannot leave the
    // path claimed.
    release(m_finalPath);
    if (result.outcome == ThemeFiles::Outcome::NotStarted) {
        qDebug() << "MyRun: cannot download into" << m_tmpPath;
        return;
    }
    reportLog::qos(m_mode == 1 ? QStringLiteral("app_theme_themeManager_downloadPreThemeReply")
                               : QStringLiteral("app_theme_themeManager_downloadCategoryImageReply"),
        QStringLiteral("filePath: %1, error:%2, httpCode:%3").arg(m_finalPath).arg(result.error).arg(result.status));
    // A category image ends without a signal, and so does a preview that failed or was left to
    // another task.
    if (m_mode == 1 && result.outcome == ThemeFiles::Outcome::Stored)
        emit signal_preThemeDownloadFinished(m_finalPath, m_number, m_page, m_categoryId, m_isNew);
}
