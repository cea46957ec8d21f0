/*
 * Fetches one image into a skin folder and reports the end by signal. setThemeData stores the
 * request under m_mutex and startThreadSlot copies it out, so the data must be set before that
 * slot runs. The transfer blocks the thread the slot runs in, and that thread's event loop is told
 * to quit afterwards.
 */
#include "DownloadThemeResThread.h"

#include "ThemeFiles.h"
#include "reportLog.h"

#include <QMutexLocker>
#include <QThread>

DownloadThemeResThread::DownloadThemeResThread()
    : QObject(nullptr)
{ }

DownloadThemeResThread::~DownloadThemeResThread() = default;

void DownloadThemeResThread::setThemeData(
    const QString& url, const QString& fileName, const QString& filePath, const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_url = url;
    m_fileName = fileName;
    m_filePath = filePath;
    m_key = key;
}

void DownloadThemeResThread::startThreadSlot()
{
    QString url, fileName, filePath, key;
    {
        // The lock covers just the copying; held during the download, it would make setThemeData
        // wait for the whole transfer.
        QMutexLocker lock(&m_mutex);
        url = m_url;
        fileName = m_fileName;
        filePath = m_filePath;
        key = m_key;
    }
    downloadResourceImageFromURL(url, fileName, filePath, key);
    // One download per thread: its loop has nothing more to do.
    QThread::currentThread()->quit();
}

void DownloadThemeResThread::downloadResourceImageFromURL(
    const QString& url, const QString& fileName, const QString& filePath, const QString& key)
{
    const QString folder = ThemeFiles::cacheFile(filePath);
    // An empty folder leaves both paths empty, where plain joining would give a path at the file
    // system root. Folder "c/7" and file "a.png" give "c/7/tmp_a.png" and "c/7/a.png".
    const QString tmpPath = folder.isEmpty() ? QString() : folder + QStringLiteral("/tmp_") + fileName;
    const QString finalPath = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
    reportLog::qos(QStringLiteral("app_theme_themeManager_DownloadThemeRes"),
        QStringLiteral("url: %1, finalFileName: %2").arg(url, finalPath));

    const ThemeFiles::Result result = ThemeFiles::download(url, tmpPath, finalPath);
    switch (result.outcome) {
    // Stopped ends without either signal, so a receiver must not wait for one.
    case ThemeFiles::Outcome::Stopped:
        return;
    case ThemeFiles::Outcome::NotStarted:
        // No address to fetch or no file to write: the skin cannot complete, which the user must learn.
        emit signal_downloadResourceImageError();
        return;
    case ThemeFiles::Outcome::Failed:
    case ThemeFiles::Outcome::Stored:
        break;
    }
    reportLog::qos(QStringLiteral("app_theme_themeManager_downloadThemeResReply"),
        QStringLiteral("filePath: %1, error:%2, httpCode:%3").arg(finalPath).arg(result.error).arg(result.status));
    if (result.outcome == ThemeFiles::Outcome::Stored)
        emit signal_downloadResourceImageReplyFinished(finalPath, key);
    else
        emit signal_downloadResourceImageError();
}
