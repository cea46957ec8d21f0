#pragma once
#include <QMutex>
#include <QObject>
#include <QString>

// Downloads one image of a skin on a thread of its own, then quits that thread.
class DownloadThemeResThread : public QObject
{
    Q_OBJECT
public:
    DownloadThemeResThread();
    ~DownloadThemeResThread() override;

    // url: the image; fileName: its name in the skin folder; filePath: the skin folder below cachePath.
    void setThemeData(const QString& url, const QString& fileName, const QString& filePath, const QString& key);

signals:
    void signal_downloadResourceImageReplyFinished(QString imagePath, QString key);
    void signal_downloadResourceImageError();

public slots:
    void startThreadSlot();

private:
    void downloadResourceImageFromURL(
        const QString& url, const QString& fileName, const QString& filePath, const QString& key);

    QMutex m_mutex;
    QString m_url;
    QString m_fileName;
    QString m_filePath;
    QString m_key;
};
