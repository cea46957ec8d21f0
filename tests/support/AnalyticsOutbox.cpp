/*
 * Locates the analytics outbox from the environment and reads it back line by line. The path is
 * worked out anew per call, so a changed HOME takes effect at once. Reading does not stop at a bad
 * line: it becomes an entry of its own, keeping positions in the list equal to positions in the
 * file.
 */
#include "AnalyticsOutbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString applicationSupport()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME is ignored.
    if (!data.startsWith('/')) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            home = QDir::homePath();
        data = home + "/.local/share";
    }
    // Turns "/data//" into "/data" but keeps a lone "/".
    while (data.size() > 1 && data.endsWith('/'))
        data.chop(1);
    return data;
}

OutboxEvent parseLine(const QByteArray& line)
{
    OutboxEvent e;
    QJsonParseError err {};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
    const QString kind = doc.object().value("kind").toString();
    if (!line.endsWith('\n') || err.error != QJsonParseError::NoError || !doc.isObject()
        || (kind != "qos" && kind != "map")) {
        e.kind = "malformed";
        e.message = QString::fromUtf8(line);
        return e;
    }
    const QJsonObject o = doc.object();
    e.kind = kind;
    e.time = static_cast<qint64>(o.value("time").toDouble());
    e.pid = static_cast<qint64>(o.value("pid").toDouble());
    e.event = o.value("event").toString();
    e.message = o.value("message").toString();
    const QJsonObject fields = o.value("fields").toObject();
    // Values that are not JSON strings arrive as empty text.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        e.fields.insert(it.key(), it.value().toString());
    e.count = o.value("count").toInt();
    return e;
}

} // namespace

QString analyticsOutboxPath()
{
    return applicationSupport() + "/LuMoVenxo/Partitions/brenzo/analytics_outbox.jsonl";
}

QList<OutboxEvent> readAnalyticsOutbox(const QString& path)
{
    QList<OutboxEvent> events;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return events;
    // readLine keeps the '\n' that parseLine needs to tell a whole line from a cut one.
    while (!f.atEnd())
        events.append(parseLine(f.readLine()));
    return events;
}
