#pragma once
#include "NaClassType.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QByteArray;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// The slide download loop. Lives on the download thread of a PPTDownloadManager and fetches the pages of one
// document from the current page up to the last one, one at a time, moving to the next slide host on a failure.
class DownloadThread : public QObject
{
    Q_OBJECT
public:
    explicit DownloadThread(QObject* parent = nullptr);

    void setParams(int pageIndex, const QString& docId, int slideCount, NaClassType type);
    void StopDownloadLoop(bool stop) { m_stop.store(stop); }
    bool isStopped() const { return m_stop.load(); }
    int pageIndex() const { return m_pageIndex.load(); }
    void setPageIndex(int index) { m_pageIndex.store(index); }
    // Appends the hosts of the read-only configuration's slide-domain map ("QINIU", then "UPYUN").
    void ReadFromJsonDocument();
    QStringList hosts() const { return m_hosts; }

    // Settings: the vendor line's slide hosts in order, the own line's slide host (each, while not set or set
    // empty, the shipped configuration's "pptHosts" and "pptHost"), and extra CA files that HTTPS downloads trust
    // besides the system's (tests). A host may carry its scheme, else it is https.
    static void setDefaultSlideHosts(const QStringList& hosts);
    static QStringList defaultSlideHosts();
    static void setOwnLineSlideHost(const QString& host);
    static QString ownLineSlideHost();
    static void setExtraCaCertificates(const QStringList& pemPaths);
    // The origin a host stands for: "https://" + host, or the host itself when it names its scheme; plain
    // http only for loopback hosts (anything else is fetched over https).
    static QString hostOrigin(const QString& host);

signals:
    void signal_ThreadDownloadComplete(int pageIndex, QString docId, int slideCount, QString PPTName);
    void signal_downloadPPTError(int pageIndex, QString docId, int slideCount);

public slots:
    void onDownloadPPT();
    void replyFinished(QNetworkReply* reply, QString tmpFileName, QFile* file);

private:
    void downloadFileFromURL(const QString& url, const QString& pageFile);
    // The current host failed the current page: the next host, or the end of the run after the last one.
    void hostFailed();
    QString pageUrl() const;
    // Appends data to the page's temporary file; a short write marks the page as failed.
    // A page body is bounded by the largest picture it may hold (ImageLimits::MaxFileBytes).
    void keep(QFile* file, const QByteArray& data);

    std::atomic<int> m_pageIndex { -1 };
    int m_slideCount = 0;
    QString m_docId;
    NaClassType m_type = NA_CLASS_TYPE_DBY;
    std::atomic<bool> m_stop { false };
    QStringList m_hosts;
    QString m_currentHost;
    int m_hostPosition = 0;
    QNetworkAccessManager* m_network = nullptr; // of the download thread, for one run
    bool m_writeFailed = false; // of the page being fetched
    qint64 m_received = 0; // bytes of the page being fetched
};
