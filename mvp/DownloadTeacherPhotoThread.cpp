/*
 * Fetches one image to disk on a worker thread and reports the result by signal. setThemeData
 * leaves the address and target under a mutex, startThreadSlot copies them and runs the blocking
 * download, and replyFinished turns the outcome into either the path or an error. The data must be
 * set before the slot starts. Some early exits are only logged, so the end of the thread, not a
 * signal, is the sign that the work is over.
 */
#include "DownloadTeacherPhotoThread.h"

#include "ThemeFiles.h"
#include "reportLog.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>

// No parent: Qt does not move an object that has one to another thread.
DownloadTeacherPhotoThread::DownloadTeacherPhotoThread()
    : QObject(nullptr)
{ }

DownloadTeacherPhotoThread::~DownloadTeacherPhotoThread()
{
    qDebug() << "DownloadTeacherPhotoThread::~DownloadTeacherPhotoThread";
}

void DownloadTeacherPhotoThread::setThemeData(const QString& url, const QString& fileName, const QString& filePath)
{
    QMutexLocker lock(&m_mutex);
    m_url = url;
    m_fileName = fileName;
    m_filePath = filePath;
    reportLog::qos(QStringLiteral("app_MVP_SchedulePage_DownloadTeacherPhotoThread"),
        QStringLiteral("url: %1, fileName: %2, filePath: %3").arg(url, fileName, filePath));
}

// Has to run on the worker thread, since it ends the event loop of whichever thread executes it.
void DownloadTeacherPhotoThread::startThreadSlot()
{
    QString url, fileName, filePath;
    {
        // The lock covers just the copying, so setThemeData does not wait for a running download.
        QMutexLocker lock(&m_mutex);
        url = m_url;
        fileName = m_fileName;
        filePath = m_filePath;
    }
    downloadImageFromURL(url, fileName, filePath);
    // One download per thread: its loop has nothing more to do.
    QThread::currentThread()->quit();
}

void DownloadTeacherPhotoThread::downloadImageFromURL(
    const QString& url, const QString& fileName, const QString& filePath)
{
    // The file name is the class id from the server: it must stay inside the photo folder.
    const QString folder = ThemeFiles::isSafeFileName(fileName) ? ThemeFiles::cacheFile(filePath) : QString();
    // A file name of 42 gives tmp_42 for the download and 42 for the result, both in the same
    // folder.
    const QString tmpPath = folder.isEmpty() ? QString() : folder + QStringLiteral("/tmp_") + fileName;
    const QString finalPath = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
    const QString paths = QStringLiteral("tmpFileName: %1, finalFileName: %2").arg(tmpPath, finalPath);
    reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadImageFromURL"), paths);
    if (folder.isEmpty()) {
        reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadImageFromURL_fileNotOpen"), paths);
        return;
    }

    // The temporary file first, as the download opens it: then an address that is not fetched fails as its
    // request would.
    {
        // The enclosing block closes the file again before download is given the same path.
        QFile file(tmpPath);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadImageFromURL_fileNotOpen"), paths);
            return;
        }
        if (!file.isWritable()) {
            file.close();
            file.remove();
            reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadImageFromURL_fileNotWritable"), paths);
            return;
        }
        // Handled as a failed request with status 0, after the empty temporary file is removed, so
        // the receiver gets the error signal.
        if (!ThemeFiles::isFetchable(url)) {
            file.close();
            file.remove();
            replyFinished(finalPath, { ThemeFiles::Outcome::Failed, 0, QNetworkReply::ProtocolUnknownError });
            return;
        }
    }
    const ThemeFiles::Result result = ThemeFiles::download(url, tmpPath, finalPath);
    switch (result.outcome) {
    // A stopped download ends here without a log entry or a signal.
    case ThemeFiles::Outcome::Stopped:
        return;
    case ThemeFiles::Outcome::NotStarted:
        reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadImageFromURL_fileNotOpen"), paths);
        return;
    case ThemeFiles::Outcome::Failed:
    case ThemeFiles::Outcome::Stored:
        replyFinished(finalPath, result);
        return;
    }
}

void DownloadTeacherPhotoThread::replyFinished(const QString& finalPath, const ThemeFiles::Result& result)
{
    reportLog::qos(QStringLiteral("app_MVP_SchedulePage_downloadImageReplyFinished"),
        QStringLiteral("filePath: %1, error:%2, httpCode:%3").arg(finalPath).arg(result.error).arg(result.status));
    if (result.outcome == ThemeFiles::Outcome::Stored)
        emit signal_downloadReplyFinished(finalPath);
    else
        emit signal_downloadError();
}
