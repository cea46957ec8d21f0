/*
 * Builds the final address and headers of a request out of the request's own values and a
 * process-wide set of public parameters. setClassRoomIds() and clearClassRoomIds() change the ids
 * in that shared set and drop its cache; defaultPublicParams() rebuilds it on the next call, under
 * one mutex. getUrl() merges it into m_query, where the request's own keys win. The results leave
 * two ways: createRequest() for Qt's network classes, or getUrl() with allHeaders() for a client
 * that takes plain name and value pairs.
 */
#include "NetRequestData.h"

#include "CConfigJson.h"
#include "Util.h"

#include <browla/BrowlaApi.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Shared by the GUI thread and the request threads. Never freed: detached request threads may still build
// addresses while the process ends.
struct PublicState
{
    std::mutex mutex;
    // Empty means it has to be built again; a change of the ids empties it.
    QMap<QString, QString> cache;
    QString classId;
    QString studentId;
    quint64 idsToken = 0;
};

PublicState& publicState()
{
    static PublicState* state = new PublicState;
    return *state;
}

// Percent-encodes everything but the unreserved characters, so "+", "&", "=", "#", spaces and non-ASCII text
// reach the server as they were.
QString encodeQueryPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

NetRequestData::NetRequestData(QString url, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
{
    // The default header of a request; the constructors that take known headers replace the whole
    // map, so there the User-Agent is set only when the caller's map names it.
    m_knownHeaders.insert(QNetworkRequest::UserAgentHeader, Util_FrameworkText(Browla_GetBrowserUA));
}

NetRequestData::NetRequestData(QString url, const QMap<QString, QString>& query, QObject* parent)
    : NetRequestData(std::move(url), parent)
{
    m_query = query;
}

NetRequestData::NetRequestData(QString url, const KnownHeaders& known, QObject* parent)
    : NetRequestData(std::move(url), parent)
{
    m_knownHeaders = known;
}

NetRequestData::NetRequestData(
    QString url, const QMap<QString, QString>& query, const KnownHeaders& known, QObject* parent)
    : NetRequestData(std::move(url), known, parent)
{
    m_query = query;
}

void NetRequestData::SetRawHeaders(QMap<QString, QString> headers)
{
    m_rawHeaders = std::move(headers);
}

std::shared_ptr<NetRequestData> NetRequestData::createAndCopy() const
{
    auto copy = std::make_shared<NetRequestData>(m_url);
    copy->m_query = m_query;
    copy->m_knownHeaders = m_knownHeaders;
    copy->m_rawHeaders = m_rawHeaders;
    return copy;
}

// Reads the version as digits in base 256, first part highest: "1.2.3" gives 1 * 65536 + 2 * 256 +
// 3 = 66051. A part that is no number counts as 0 but keeps its place, so "1.x.3" gives 65539.
QString NetRequestData::computeVc(QString version)
{
    const QStringList parts = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const int n = parts.size();
    // As a double the largest qint64 rounds up to 2^63, which no longer fits, hence >= below.
    const double limit = double(std::numeric_limits<qint64>::max());
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const qint64 value = parts.at(i).toLongLong(&ok, 10);
        const double sum = double(total) + double(ok ? value : 0) * std::pow(2.0, 8.0 * (n - 1 - i));
        // Out-of-range sums saturate instead of overflowing the conversion.
        total = sum >= limit ? std::numeric_limits<qint64>::max()
                             : (sum <= -limit ? std::numeric_limits<qint64>::min() : qint64(sum));
    }
    return QString::number(total);
}

quint64 NetRequestData::setClassRoomIds(const QString& classId, const QString& studentId)
{
    PublicState& state = publicState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.classId = classId;
    state.studentId = studentId;
    state.cache.clear();
    // Raised before it is returned, so the first token is 1 and a later setting makes the older
    // ones stale.
    return ++state.idsToken;
}

void NetRequestData::clearClassRoomIds(quint64 token)
{
    PublicState& state = publicState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // With tokens 1 and 2 handed out in turn, a late clear with 1 leaves the ids of 2 in place.
    if (token != state.idsToken)
        return;
    state.classId.clear();
    state.studentId.clear();
    state.cache.clear();
}

QMap<QString, QString> NetRequestData::defaultPublicParams()
{
    PublicState& state = publicState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.cache.isEmpty())
        return state.cache;

    // Built with the mutex held, which is not recursive: nothing called from here on may come back
    // to a function that takes it.
    const CConfigJson* config = CConfigJson::ShareInstance();
    const QString version = config->version;
    QMap<QString, QString>& cache = state.cache;
    cache.insert(QStringLiteral("app"), config->app);
    cache.insert(QStringLiteral("tn"), QStringLiteral("10000i"));
    cache.insert(QStringLiteral("vn"), version);
    cache.insert(QStringLiteral("vc"), computeVc(version));
    const bool mac = Util_FrameworkText(Browla_GetOS).compare(QLatin1String("mac"), Qt::CaseInsensitive) == 0;
    cache.insert(QStringLiteral("os"), mac ? QStringLiteral("mac") : QStringLiteral("win"));
    cache.insert(QStringLiteral("ovn"), Util_FrameworkText(Browla_GetSysVersion));
    // An empty id leaves its key out instead of sending an empty value.
    if (!state.classId.isEmpty())
        cache.insert(QStringLiteral("classId"), state.classId);
    if (!state.studentId.isEmpty())
        cache.insert(QStringLiteral("studentId"), state.studentId);
    cache.insert(QStringLiteral("ovc"), Util_FrameworkText(Browla_GetSysVersion));
    cache.insert(QStringLiteral("mod"), QStringLiteral("unknown"));
    cache.insert(QStringLiteral("man"), QStringLiteral("unknown"));
    return cache;
}

QUrl NetRequestData::getUrl()
{
    QUrl url(m_url, QUrl::TolerantMode);
    const QMap<QString, QString> publicParams = defaultPublicParams();
    for (auto it = publicParams.cbegin(); it != publicParams.cend(); ++it) {
        // The merged keys stay in m_query, so a further call on this object keeps the values of
        // the first, even if the ids have changed since.
        if (!m_query.contains(it.key()))
            m_query.insert(it.key(), it.value());
    }
    if (!m_query.isEmpty()) {
        QStringList items;
        for (auto it = m_query.cbegin(); it != m_query.cend(); ++it)
            items << encodeQueryPart(it.key()) + QLatin1Char('=') + encodeQueryPart(it.value());
        // The parts are already percent-encoded, so strict mode takes them as they are. The call
        // replaces a query that m_url brought along.
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QString NetRequestData::KnownHeaderKeyToString(QNetworkRequest::KnownHeaders header) const
{
    switch (header) {
    case QNetworkRequest::ContentTypeHeader:
        return QStringLiteral("Content-Type");
    case QNetworkRequest::ContentLengthHeader:
        return QStringLiteral("Content-Length");
    case QNetworkRequest::LocationHeader:
        return QStringLiteral("Location");
    case QNetworkRequest::LastModifiedHeader:
        return QStringLiteral("Last-Modified");
    case QNetworkRequest::CookieHeader:
        return QStringLiteral("Cookie");
    case QNetworkRequest::SetCookieHeader:
        return QStringLiteral("Set-Cookie");
    case QNetworkRequest::UserAgentHeader:
        return QStringLiteral("User-Agent");
    case QNetworkRequest::ServerHeader:
        return QStringLiteral("Server");
    default:
        return QString();
    }
}

QMap<QByteArray, QByteArray> NetRequestData::allHeaders() const
{
    QMap<QByteArray, QByteArray> headers;
    for (auto it = m_knownHeaders.cbegin(); it != m_knownHeaders.cend(); ++it)
        headers.insert(KnownHeaderKeyToString(it.key()).toUtf8(), it.value().toString().toUtf8());
    // Inserted second, so a raw header wins over a known one of exactly the same spelling.
    for (auto it = m_rawHeaders.cbegin(); it != m_rawHeaders.cend(); ++it)
        headers.insert(it.key().toUtf8(), it.value().toUtf8());
    return headers;
}

void NetRequestData::setHeader(std::shared_ptr<QNetworkRequest>& request) const
{
    if (!request)
        return;
    for (auto it = m_knownHeaders.cbegin(); it != m_knownHeaders.cend(); ++it)
        request->setHeader(it.key(), it.value());
    // Again after the known ones: setRawHeader() overrides a header of the same name.
    for (auto it = m_rawHeaders.cbegin(); it != m_rawHeaders.cend(); ++it)
        request->setRawHeader(it.key().toUtf8(), it.value().toUtf8());
}

std::shared_ptr<QNetworkRequest> NetRequestData::createRequest()
{
    auto request = std::make_shared<QNetworkRequest>(getUrl());
    setHeader(request);
    return request;
}
