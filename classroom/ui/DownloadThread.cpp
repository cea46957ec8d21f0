/*
 * Fetches slide pages one after another in a blocking loop, each into a temporary file that gets
 * its final name only after the picture has been read back. onDownloadPPT skips pages already on
 * disk and hands the others to downloadFileFromURL, which waits in a nested event loop while
 * replyFinished judges the result. Success advances m_pageIndex; a failure leaves it, so the loop
 * asks for the same page again after hostFailed has moved on or set the stop flag. Host and
 * certificate settings are static, shared by the instances and guarded by a mutex.
 */
#include "DownloadThread.h"

#include "CConfigJson.h"
#include "ImageLimits.h"
#include "PPTDownloadManager.h"
#include "TransferLimits.h"
#include "reportLog.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace {

// Every access takes the mutex, since the setters may be called from a thread other than the one
// downloading.
struct SlideSettings
{
    QMutex mutex;
    QStringList hosts;
    QString ownHost;
    QList<QSslCertificate> extraCas;
};

SlideSettings& settings()
{
    static SlideSettings s;
    return s;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

DownloadThread::DownloadThread(QObject* parent)
    : QObject(parent)
    , m_hosts(defaultSlideHosts())
{
    // value(0) gives an empty string for an empty list, where at(0) would assert. The list is a
    // copy, so later changes to the defaults do not reach this object.
    m_currentHost = m_hosts.value(0);
}

void DownloadThread::setDefaultSlideHosts(const QStringList& hosts)
{
    QMutexLocker lock(&settings().mutex);
    settings().hosts = hosts;
}

QStringList DownloadThread::defaultSlideHosts()
{
    {
        // The lock covers only the settings and is released before the configuration is read.
        QMutexLocker lock(&settings().mutex);
        if (!settings().hosts.isEmpty())
            return settings().hosts;
    }
    return CConfigJson::ShareInstance()->pptHosts;
}

void DownloadThread::setOwnLineSlideHost(const QString& host)
{
    QMutexLocker lock(&settings().mutex);
    settings().ownHost = host;
}

QString DownloadThread::ownLineSlideHost()
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().ownHost.isEmpty())
            return settings().ownHost;
    }
    return CConfigJson::ShareInstance()->pptHost;
}

void DownloadThread::setExtraCaCertificates(const QStringList& pemPaths)
{
    // The files are read before the lock is taken, so a download does not wait for the disk. The
    // new list replaces the previous one.
    QList<QSslCertificate> cas;
    for (const QString& path : pemPaths)
        cas += QSslCertificate::fromPath(path);
    QMutexLocker lock(&settings().mutex);
    settings().extraCas = cas;
}

QString DownloadThread::hostOrigin(const QString& host)
{
    const int scheme = host.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return QStringLiteral("https://") + host;
    const QUrl url(host);
    // Only the scheme is replaced; mid(scheme) keeps everything from "://" on, including a port.
    // QUrl lowercases the scheme, so "HTTP" is caught as well.
    if (url.scheme() == QLatin1String("http") && !isLoopbackHost(url.host()))
        return QStringLiteral("https") + host.mid(scheme);
    return host;
}

// Only the page index is atomic; the other values are plain members and must be set while no run
// is active. The stop flag and the host position stay as they were.
void DownloadThread::setParams(int pageIndex, const QString& docId, int slideCount, NaClassType type)
{
    m_pageIndex.store(pageIndex);
    m_docId = docId;
    m_slideCount = slideCount;
    m_type = type;
}

void DownloadThread::ReadFromJsonDocument()
{
    const CConfigJson* config = CConfigJson::ShareInstance();
    // A missing key is skipped. The hosts go behind those already listed, so they are tried last,
    // and a second call would append them again.
    for (const char* key : { "QINIU", "UPYUN" }) {
        const auto it = config->ppt_domain_list.constFind(QLatin1String(key));
        if (it != config->ppt_domain_list.constEnd())
            m_hosts.append(it.value());
    }
    if (m_currentHost.isEmpty())
        m_currentHost = m_hosts.value(0);
}

QString DownloadThread::pageUrl() const
{
    const QString page = QString::number(m_pageIndex.load());
    if (m_type != NA_CLASS_TYPE_DBY)
        return hostOrigin(m_currentHost) + QLatin1Char('/') + m_docId + QStringLiteral("/slide-") + page
            + QStringLiteral(".jpg");
    // Document "abc" and page 7 give "/slides_pic/abc/slide-7.jpg" plus the query. Both values are
    // filled in by one arg call, so a "%3" inside the document id is not replaced.
    return hostOrigin(m_currentHost)
        + QStringLiteral("/slides_pic/%2/slide-%3.jpg?imageMogr2/quality/50").arg(m_docId, page);
}

void DownloadThread::onDownloadPPT()
{
    if (m_slideCount < m_pageIndex.load())
        return;
    // Created here so that the manager belongs to the thread running the loop; m_network points to
    // it only during this call.
    QNetworkAccessManager network;
    m_network = &network;
    while (!m_stop.load()) {
        if (m_type != NA_CLASS_TYPE_DBY) {
            // The own line's host is set anew for each page, so a host change made by hostFailed
            // only counts attempts: with three entries in m_hosts, the third failure ends the run.
            m_currentHost = ownLineSlideHost();
            qDebug() << "-----damoain" << m_currentHost;
        }
        const int page = m_pageIndex.load();
        const QString pageFile = PPTDownloadManager::GetPPTName(m_docId, page);
        // A page already on disk is skipped without a completion signal.
        if (PPTDownloadManager::IsFileExist(m_docId, page))
            m_pageIndex.store(page + 1);
        else
            downloadFileFromURL(pageUrl(), pageFile);
        if (m_slideCount < m_pageIndex.load())
            break;
    }
    m_network = nullptr;
    // The next run begins at the first host again. The flag itself stays set until
    // StopDownloadLoop(false) clears it.
    if (m_stop.load()) {
        reportLog::qos(QStringLiteral("app_PPT_StopDownloadLoop"), QStringLiteral("domain_all_error"));
        m_hostPosition = 0;
        m_currentHost = m_hosts.value(0);
    }
}

void DownloadThread::downloadFileFromURL(const QString& url, const QString& pageFile)
{
    reportLog::qos(QStringLiteral("app_PPT_downloadFileFromURL"), QStringLiteral("PPTUrl: %1").arg(url));
    // Drops the four characters of ".jpg"; replyFinished appends them again when the page is
    // complete.
    const QString tmpFileName = pageFile.chopped(4);
    auto* file = new QFile(tmpFileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) || !file->isWritable()) {
        reportLog::qos(file->isOpen() ? QStringLiteral("app_PPT_downloadFileFromURL_fileNotWritable")
                                      : QStringLiteral("app_PPT_downloadFileFromURL_fileNotOpen"),
            QStringLiteral("tmpFileName: %1").arg(tmpFileName));
        delete file;
        // Counted as a failure of the current host, so an unwritable cache cannot spin the loop.
        hostFailed();
        return;
    }
    QNetworkRequest request { QUrl(url) };
    QList<QSslCertificate> extraCas;
    {
        QMutexLocker lock(&settings().mutex);
        extraCas = settings().extraCas;
    }
    if (!extraCas.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas += extraCas;
        ssl.setCaCertificates(cas);
        request.setSslConfiguration(ssl);
    }
    QPointer<QNetworkReply> reply = m_network->get(request);
    // A host that stalls, drips or sends more than a picture can be fails like one that answers with an error.
    TransferLimits::watch(reply.data(), ImageLimits::MaxFileBytes);
    m_writeFailed = false;
    m_received = 0;
    // The file is the connection's context, so deleting it also ends the writing. keep runs first
    // because the limit check needs the updated m_received.
    connect(reply.data(), &QIODevice::readyRead, file, [this, file, reply] {
        keep(file, reply->readAll());
        TransferLimits::took(reply.data(), m_received, ImageLimits::MaxFileBytes);
    });
    // Captured by reference, which holds because the reply and its connections are gone before
    // this function returns.
    bool handled = false;
    connect(reply.data(), &QNetworkReply::finished, this, [this, reply, tmpFileName, file, &handled] {
        handled = true;
        replyFinished(reply, tmpFileName, file);
        delete file;
    });
    QEventLoop wait;
    // Waits for the reply's destruction, not its finish: replyFinished ends with deleteLater,
    // which this nested loop carries out, so all handling is over when exec returns.
    connect(reply.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
    if (reply)
        wait.exec();
    if (reply) {
        // The thread was told to quit during the fetch: drop the transfer, the loop sees the stop flag.
        reply->disconnect();
        // The disconnect above keeps the finished signal of abort() from running the handler, so
        // the file is deleted here instead.
        if (!handled) {
            reply->abort();
            delete file;
        }
        // Deleted directly, since the loop that would have carried out a deferred delete has
        // ended.
        delete reply.data();
    }
}

void DownloadThread::replyFinished(QNetworkReply* reply, QString tmpFileName, QFile* file)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Anything but status 200 fails, even another success code; a reply without a status counts as
    // 0.
    const bool good = status == 200 && reply->error() == QNetworkReply::NoError;
    if (good) {
        // Takes the bytes not yet delivered through readyRead. The flush brings out write errors
        // still hidden by buffering, and the file is closed before it is decoded or renamed.
        keep(file, reply->readAll());
        if (!file->flush())
            m_writeFailed = true;
        file->close();
    }
    if (good && m_writeFailed) {
        // A page the disk did not take whole is no page: nothing of it stays.
        reportLog::qos(QStringLiteral("app_PPT_downloadFileFromURL_writeFailed"),
            QStringLiteral("tmpFileName: %1, error: %2").arg(tmpFileName, file->errorString()));
        file->remove();
        hostFailed();
    } else if (good && (TransferLimits::cutShort(reply, m_received) || ImageLimits::read(tmpFileName).isNull())) {
        // A body cut short or a picture that does not decode whole would show half grey: it goes, the next host
        // is asked.
        reportLog::qos(QStringLiteral("app_PPT_downloadFileFromURL_notWhole"),
            QStringLiteral("tmpFileName: %1, bytes: %2").arg(tmpFileName).arg(m_received));
        file->remove();
        hostFailed();
    } else if (good) {
        const QString pageFile = tmpFileName + QStringLiteral(".jpg");
        QFile::rename(tmpFileName, pageFile);
        // Advanced before the signal, which therefore carries the next page: when page 3 is
        // stored, it reports index 4 with the file of page 3.
        m_pageIndex.store(m_pageIndex.load() + 1);
        emit signal_ThreadDownloadComplete(m_pageIndex.load(), m_docId, m_slideCount, pageFile);
        reportLog::qos(QStringLiteral("app_PPT_download_success"), QStringLiteral("PPTName: %1").arg(pageFile));
    } else {
        reportLog::qos(QStringLiteral("app_PPT_DownloadThread_error"),
            QStringLiteral("statusCode:%1, data:%2").arg(status).arg(reply->errorString()));
        file->close();
        file->remove();
        hostFailed();
    }
    reply->deleteLater();
}

void DownloadThread::keep(QFile* file, const QByteArray& data)
{
    // Counts what arrived even after a failed write, because the size limit and the check for a
    // short body look at the transfer, not the disk.
    m_received += data.size();
    if (!m_writeFailed && file->write(data) != data.size())
        m_writeFailed = true;
}

void DownloadThread::hostFailed()
{
    const QString params = QStringLiteral("docId: %1, slideCount: %2, pageIndex: %3")
                               .arg(m_docId)
                               .arg(m_slideCount)
                               .arg(m_pageIndex.load());
    // The position is not reset by a good page, so n hosts allow n failures over the whole run. An
    // empty list stops at the first failure.
    if (m_hostPosition + 1 >= m_hosts.size()) {
        m_stop.store(true);
        emit signal_downloadPPTError(m_pageIndex.load(), m_docId, m_slideCount);
        reportLog::appLog(QStringLiteral("download PPT failed!"));
        reportLog::qos(QStringLiteral("app_PPT_domain_error"), params);
        return;
    }
    ++m_hostPosition;
    m_currentHost = m_hosts.at(m_hostPosition);
    reportLog::qos(QStringLiteral("app_PPT_domain_change"), params + QStringLiteral(", domain: %1").arg(m_currentHost));
}
