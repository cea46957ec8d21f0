/*
 * Turns image URLs into file names below the cache root and fetches images in two steps: into a
 * temporary file, then by rename onto the final path. download() blocks its caller in a local
 * event loop and checks status, length and picture size before keepDownloaded() does the rename,
 * so a bad body does not get the final name. No state is held here between calls; cacheFile()
 * reads the global cachePath each time.
 */
#include "ThemeFiles.h"

#include "ImageLimits.h"
#include "ThemeManager.h"
#include "TransferLimits.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

QString ThemeFiles::cacheFile(const QString& relative)
{
    if (cachePath.isEmpty())
        return QString();
    return cachePath + QLatin1Char('/') + relative;
}

bool ThemeFiles::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.startsWith(QLatin1String("tmp_")))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString ThemeFiles::resourceFileName(const QString& url)
{
    // For ".../b%20c.tar.png" this gives "b20c.tar": the percent sign goes, then the text from the
    // last dot on. A query stays in the segment, so "x.png?v=1.2" is cut to "x.png?v=1", fails the
    // check on "?" and gets the digest.
    QString name = url.split(QLatin1Char('/')).last();
    name.remove(QLatin1Char('%'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (isSafeFileName(name))
        return name;
    // The digest depends on the URL alone, so a later lookup of the same image finds the same
    // file.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool ThemeFiles::isFetchable(const QString& url)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool ThemeFiles::keepDownloaded(const QString& tmpPath, const QString& finalPath)
{
    // QFile::rename does not overwrite, so it fails when another download has stored the same
    // image first; that copy then counts as success.
    if (QFile::rename(tmpPath, finalPath))
        return true;
    const bool kept = QFileInfo(finalPath).isFile();
    QFile::remove(tmpPath);
    return kept;
}

ThemeFiles::Result ThemeFiles::download(const QString& url, const QString& tmpPath, const QString& finalPath)
{
    Result result;
    if (tmpPath.isEmpty() || finalPath.isEmpty() || !isFetchable(url))
        return result;
    QFile file(tmpPath);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || !file.isWritable())
        return result;

    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(url) };
    // A redirect is not followed: its 3xx status fails the test for 200 below, and only the
    // address that passed isFetchable() is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    // A skin image larger than any picture within the pixel limit is a failed download.
    TransferLimits::watch(reply, ImageLimits::MaxFileBytes);
    bool writeFailed = false;
    qint64 received = 0;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray data = reply->readAll();
        received += data.size();
        if (!writeFailed && file.write(data) != data.size())
            writeFailed = true;
        TransferLimits::took(reply, received, ImageLimits::MaxFileBytes);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    if (!reply->isFinished()) {
        // The thread was told to stop: the transfer is abandoned without a trace.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        // abort() emits finished at once; with the connections cut first, it reaches neither the
        // loop nor the lambda that uses this function's locals.
        reply->abort();
        delete reply;
        file.close();
        file.remove();
        result.outcome = Outcome::Stopped;
        return result;
    }
    // Takes what arrived after the last readyRead. The flush brings a write error to light before
    // the file is judged.
    const QByteArray rest = reply->readAll();
    received += rest.size();
    if (file.write(rest) != rest.size() || !file.flush())
        writeFailed = true;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = static_cast<int>(reply->error());
    const bool good = result.status == 200 && reply->error() == QNetworkReply::NoError && !writeFailed
        && !TransferLimits::cutShort(reply, received);
    delete reply;
    // Closed before the header is read back by path and before the rename.
    file.close();
    // A skin image or photo whose header names a huge picture would freeze whoever shows it.
    const bool huge = good && ImageLimits::tooLarge(ImageLimits::headerSize(tmpPath));
    if (!good || huge) {
        file.remove();
        result.outcome = Outcome::Failed;
        return result;
    }
    result.outcome = keepDownloaded(tmpPath, finalPath) ? Outcome::Stored : Outcome::Failed;
    return result;
}
