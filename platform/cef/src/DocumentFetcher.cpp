/*
 * Turns a URL into a FetchResult, reading local files directly and sending http and https requests
 * through the network manager. fetch() stores the callback in done_, and its branches for
 * about:blank, files, refused schemes and network replies all end in finish(), which gives the
 * result to the callback once. done_ and reply_ are single slots, so one fetcher serves one
 * request at a time.
 */
#include "DocumentFetcher.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "include/internal/cef_types.h"

namespace cefhost {

DocumentFetcher::DocumentFetcher(std::function<QNetworkAccessManager*()> network, int timeoutMs, QObject* parent)
    : QObject(parent)
    , network_(std::move(network))
    , timeoutMs_(timeoutMs)
{ }

DocumentFetcher::~DocumentFetcher()
{
    // The callback is dropped and the signal disconnected before abort(), because abort() emits
    // finished() at once and the lambda set in fetch() would then run on an object being
    // destroyed.
    done_ = nullptr;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

int DocumentFetcher::errorCodeFor(int networkError)
{
    switch (static_cast<QNetworkReply::NetworkError>(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
        return ERR_CONNECTION_REFUSED;
    case QNetworkReply::RemoteHostClosedError:
        return ERR_CONNECTION_CLOSED;
    case QNetworkReply::HostNotFoundError:
        return ERR_NAME_NOT_RESOLVED;
    case QNetworkReply::TimeoutError:
        return ERR_TIMED_OUT;
    case QNetworkReply::OperationCanceledError:
        return ERR_ABORTED;
    case QNetworkReply::SslHandshakeFailedError:
        return ERR_CERT_INVALID;
    case QNetworkReply::TooManyRedirectsError:
        return ERR_TOO_MANY_REDIRECTS;
    case QNetworkReply::InsecureRedirectError:
        return ERR_DISALLOWED_URL_SCHEME;
    case QNetworkReply::ProtocolUnknownError:
        return ERR_UNKNOWN_URL_SCHEME;
    default:
        return ERR_FAILED;
    }
}

void DocumentFetcher::fetch(const QUrl& url, std::function<void(const FetchResult&)> done)
{
    done_ = std::move(done);
    FetchResult result;
    result.finalUrl = url;
    const QString scheme = url.scheme().toLower();
    if (url.toString() == QLatin1String("about:blank")) {
        result.ok = true;
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }
    if (scheme == QLatin1String("file")) {
        QFile file(url.toLocalFile());
        // A directory, a missing file and an unreadable one end in the same error. A file that
        // opens gets status 200, so callers can test httpStatus as they do for http.
        if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
            result.ok = true;
            result.httpStatus = 200;
            result.body = file.readAll();
        } else {
            result.errorCode = ERR_FILE_NOT_FOUND;
            result.errorText = QStringLiteral("net::ERR_FILE_NOT_FOUND");
        }
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        result.errorCode = url.isValid() ? ERR_UNKNOWN_URL_SCHEME : ERR_INVALID_URL;
        result.errorText
            = url.isValid() ? QStringLiteral("net::ERR_UNKNOWN_URL_SCHEME") : QStringLiteral("net::ERR_INVALID_URL");
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(20);
    request.setTransferTimeout(timeoutMs_);
    reply_ = network_()->get(request);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        QNetworkReply* reply = reply_;
        FetchResult r;
        r.finalUrl = reply->url();
        r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        // An HTTP error status still delivers its document, as browsers do.
        if (reply->error() == QNetworkReply::NoError || r.httpStatus >= 400) {
            // A 404 therefore arrives with ok true and httpStatus 404; a caller that can't use an
            // error page has to test the status too.
            r.ok = true;
        } else {
            r.errorCode = errorCodeFor(reply->error());
            r.errorText = reply->errorString();
        }
        reply->deleteLater();
        // Cleared before finish(), since the callback may call fetch() again and the new reply
        // must not be overwritten with null.
        reply_ = nullptr;
        finish(r);
    });
}

void DocumentFetcher::finish(const FetchResult& result)
{
    // Moved to a local first, so the callback can start another fetch without replacing the
    // function that is running.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(result);
}

} // namespace cefhost
