/*
 * Presents a finished curl transfer through the QNetworkReply interface. The producer supplies the
 * body with writeString() or by writing to the device, and the result codes with setError(). Reads
 * through the device go to readData() and advance m_readPos, whereas this class's readAll()
 * returns the body without touching the position.
 */
#include "CCurlNetworkReply.h"

#include "reportLog.h"

#include <QNetworkRequest>

#include <curl/curl.h>

#include <cstring>

namespace {

struct ErrorEntry
{
    int curlCode;
    QNetworkReply::NetworkError error;
};

// The first matching entry wins. CURLE_OK needs its entry, since a success would otherwise come
// out as UnknownNetworkError.
const ErrorEntry kErrorTable[] = {
    { CURLE_OK, QNetworkReply::NoError },
    { CURLE_REMOTE_ACCESS_DENIED, QNetworkReply::ConnectionRefusedError },
    { CURLE_COULDNT_RESOLVE_HOST, QNetworkReply::HostNotFoundError },
    { CURLE_COULDNT_CONNECT, QNetworkReply::HostNotFoundError },
    { CURLE_OPERATION_TIMEDOUT, QNetworkReply::TimeoutError },
    { CURLE_SSL_CONNECT_ERROR, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_ENGINE_NOTFOUND, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_ENGINE_SETFAILED, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_CERTPROBLEM, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_CIPHER, QNetworkReply::SslHandshakeFailedError },
    { CURLE_PEER_FAILED_VERIFICATION, QNetworkReply::SslHandshakeFailedError },
    { CURLE_USE_SSL_FAILED, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_ENGINE_INITFAILED, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_CACERT_BADFILE, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSH, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_SHUTDOWN_FAILED, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_CRL_BADFILE, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_ISSUER_ERROR, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_PINNEDPUBKEYNOTMATCH, QNetworkReply::SslHandshakeFailedError },
    { CURLE_SSL_INVALIDCERTSTATUS, QNetworkReply::SslHandshakeFailedError },
};

} // namespace

CCurlNetworkReply::CCurlNetworkReply(QObject* parent)
    : QNetworkReply(parent)
{ }

CCurlNetworkReply::~CCurlNetworkReply() = default;

// The position goes back to the start with the new body; an old one could lie beyond the end of a
// shorter body.
void CCurlNetworkReply::writeString(QByteArray body)
{
    m_body = std::move(body);
    m_readPos = 0;
}

// QIODevice::readAll() isn't virtual, so a call through a QNetworkReply or QIODevice pointer runs
// the base version, not this one.
QByteArray CCurlNetworkReply::readAll()
{
    return m_body;
}

QNetworkReply::NetworkError CCurlNetworkReply::errorForCurlCode(int curlCode)
{
    for (const ErrorEntry& entry : kErrorTable) {
        if (entry.curlCode == curlCode)
            return entry.error;
    }
    return QNetworkReply::UnknownNetworkError;
}

// The two codes stay separate: a transfer that succeeds with status 404 has NoError and 404 in the
// status attribute, so callers have to look at both.
void CCurlNetworkReply::setError(int curlCode, int httpCode)
{
    const QNetworkReply::NetworkError error = errorForCurlCode(curlCode);
    const char* description = curl_easy_strerror(CURLcode(curlCode));
    const QString text = description ? QString::fromUtf8(description) : QString();
    if (curlCode != 0)
        reportLog::appLog(QStringLiteral("curl errorCode:%1, msg:%2").arg(curlCode).arg(text));
    // Picks the base class overload, which the using declaration in the class keeps visible beside
    // this one.
    setError(error, text);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, httpCode);
}

qint64 CCurlNetworkReply::bytesAvailable() const
{
    // The base adds what QIODevice has already buffered: those bytes have passed m_readPos but
    // haven't reached the reader yet.
    return (m_body.size() - m_readPos) + QNetworkReply::bytesAvailable();
}

// The transfer is already over, so there is nothing to cancel; the base declares this pure
// virtual.
void CCurlNetworkReply::abort() { }

// With a body of 10 bytes, the position at 8 and a maxSize of 4, it copies 2 bytes and moves to
// 10; the next call returns 0.
qint64 CCurlNetworkReply::readData(char* data, qint64 maxSize)
{
    const qint64 left = m_body.size() - m_readPos;
    const qint64 n = qMin(left, maxSize);
    if (n <= 0)
        return 0;
    std::memcpy(data, m_body.constData() + m_readPos, size_t(n));
    m_readPos += n;
    return n;
}

// Appends at the end and leaves m_readPos alone, so reading carries on into the new bytes.
qint64 CCurlNetworkReply::writeData(const char* data, qint64 size)
{
    if (size <= 0)
        return 0;
    m_body.append(data, int(size));
    return size;
}
