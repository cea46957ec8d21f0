/*
 * Converts between JSON text and Qt values, unwraps replies whose content is JSON inside a string,
 * and turns coordinate lists into points.
 */
#include "ParseJson.h"
#include "JsonRead.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

// Parses twice: {"data":"{\"a\":1}"} yields {"a":1}. An empty or mismatched inner value gives
// false, with out already overwritten.
template <typename Out> bool unwrapData(const QByteArray& text, Out& out, Out (QJsonDocument::*root)() const)
{
    bool isObject = false;
    const QJsonObject outer = JsonRead::rootObject(text, &isObject);
    if (!isObject)
        return false;
    const QJsonDocument inner = JsonRead::parse(JsonRead::text(outer.value(QStringLiteral("data"))).toUtf8());
    out = (inner.*root)();
    return !out.isEmpty();
}

} // namespace

bool ParseJson::paserFormOrvaleJson(const QByteArray& text, QJsonObject& out)
{
    return unwrapData(text, out, &QJsonDocument::object);
}

bool ParseJson::paserFormOrvaleJson(const QByteArray& text, QJsonArray& out)
{
    return unwrapData(text, out, &QJsonDocument::array);
}

QString ParseJson::getStrJson(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString ParseJson::getStrJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void ParseJson::appendLinePoints(const QString& content, QList<VPoint>& points)
{
    const QStringList parts = content.split(QLatin1Char(','));
    // Steps by pairs and ignores a last number without a partner: "10,20,30" adds only (10, 20).
    // Text that is no integer counts as 0, and existing points are kept.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        VPoint p;
        p.x = parts.at(i).toInt();
        p.y = parts.at(i + 1).toInt();
        points.append(p);
    }
}
