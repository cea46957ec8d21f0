#pragma once
#include "ThemeFiles.h"

#include <QMutex>
#include <QObject>
#include <QString>

// Downloads one teacher photo on a thread of its own into cachePath/filePath/fileName, then quits that thread.
class DownloadTeacherPhotoThread : public QObject
{
    Q_OBJECT
public:
    DownloadTeacherPhotoThread();
    ~DownloadTeacherPhotoThread() override;

    void setThemeData(const QString& url, const QString& fileName, const QString& filePath);
    void downloadImageFromURL(const QString& url, const QString& fileName, const QString& filePath);

signals:
    void signal_downloadReplyFinished(QString imagePath);
    void signal_downloadError();

public slots:
    void startThreadSlot();

private:
    // The reply's outcome: logged with its error and status, then the photo or the error signal.
    void replyFinished(const QString& finalPath, const ThemeFiles::Result& result);

    QMutex m_mutex;
    QString m_url;
    QString m_fileName;
    QString m_filePath;
};
