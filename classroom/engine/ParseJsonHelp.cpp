/*
 * Builds the help request: shared public parameters first, then the browser's user agent, class
 * id, status and issue ids. Later inserts replace a public parameter of the same name.
 */
#include "NetRequestData.h"
#include "ParseJson.h"

#include <browla/BrowlaApi.h>

#include <QJsonArray>

#include <cstring>

QString ParseJson::buildSendHelpJson(const QMap<int, QString>& issues, const QString& classId, bool cancel)
{
    QJsonObject o;
    const QMap<QString, QString> params = NetRequestData::defaultPublicParams();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        o.insert(it.key(), it.value());

    char ua[1024];
    std::memset(ua, 0, sizeof(ua));
    Browla_GetBrowserUA(ua, sizeof(ua));
    // Guarantees an end for fromUtf8, which reads up to the first zero byte.
    ua[sizeof(ua) - 1] = '\0';
    o.insert(QStringLiteral("ua"), QString::fromUtf8(ua));

    bool ok = false;
    const qint64 id = classId.toLongLong(&ok, 10);
    // A class id that is no decimal number is sent as 0.
    o.insert(QStringLiteral("classId"), ok ? id : 0);
    o.insert(
        QStringLiteral("status"), cancel ? QStringLiteral("StudentCancel") : QStringLiteral("StudentHavingProblem"));
    if (!issues.isEmpty()) {
        QJsonArray ids;
        for (auto it = issues.constBegin(); it != issues.constEnd(); ++it)
            ids.append(it.key());
        o.insert(QStringLiteral("issue"), ids);
    }
    return getStrJson(o);
}
