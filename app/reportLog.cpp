/*
 * Sends an event first to the local log and then, as UTF-8, to the framework. The three UI helpers
 * go through qos() under fixed event ids, while map() passes parallel arrays of keys and values.
 */
#include "reportLog.h"

#include "CLocalLog.h"

#include <browla/BrowlaApi.h>

#include <QByteArray>

#include <vector>

namespace {

// Through UTF-8 and back: the text ends at its first NUL, as it does at the framework.
QString cutAtNul(const QString& text)
{
    return QString::fromUtf8(text.toUtf8().constData());
}

} // namespace

void reportLog::qos(const QString& eventId, const QString& msg)
{
    // One-pass substitution: a "%2" inside the event id is not taken for the message's place.
    CLocalLog::ShareInstance()->log(QStringLiteral("qos event_id=%1, msg=%2").arg(eventId, msg));
    // The temporary byte arrays live until this whole statement ends, so both pointers hold during
    // the call.
    Browla_SC(eventId.toUtf8().constData(), msg.toUtf8().constData());
}

void reportLog::map(QMap<QString, QString> fields, const QString& event)
{
    // Replaces an "event" entry already in fields; fields is a copy, so the caller's map is
    // unchanged.
    if (!event.isEmpty())
        fields.insert(QStringLiteral("event"), event);

    // These arrays own the bytes that keys and values point into, so they must outlive the
    // framework call below.
    std::vector<QByteArray> keyCopies;
    std::vector<QByteArray> valueCopies;
    keyCopies.reserve(fields.size());
    valueCopies.reserve(fields.size());
    QString text;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        keyCopies.push_back(it.key().toUtf8());
        valueCopies.push_back(it.value().toUtf8());
        text += it.key() + QLatin1Char(':') + it.value() + QStringLiteral(", ");
    }
    // One slot more than there are fields leaves a closing null pointer: two fields give {k0, k1,
    // nullptr} and a count of 2.
    std::vector<const char*> keys(keyCopies.size() + 1, nullptr);
    std::vector<const char*> values(valueCopies.size() + 1, nullptr);
    for (size_t i = 0; i < keyCopies.size(); ++i) {
        keys[i] = keyCopies[i].constData();
        values[i] = valueCopies[i].constData();
    }

    CLocalLog::ShareInstance()->log(QStringLiteral("qos event=%1, map=%2").arg(event, text));
    Browla_SC_KeyValues(keys.data(), values.data(), static_cast<int>(keyCopies.size()));
}

void reportLog::localUIClicked(const QString& name)
{
    qos(QStringLiteral("app_click"), cutAtNul(name));
}

void reportLog::slotHit(const QString& text)
{
    qos(QStringLiteral("app_ui_slot"), cutAtNul(text));
}

void reportLog::appLog(const QString& text)
{
    qos(QStringLiteral("app_ui_log"), cutAtNul(text));
}
