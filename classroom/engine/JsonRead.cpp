/*
 * Converts JSON values to C++ types, giving a fixed default instead of an error when a value has
 * the wrong type or does not fit. JSON numbers are read as doubles, so the integer readers test
 * for finite, whole and in-range values before casting. Ids and counts sent as digit texts are
 * parsed directly as integers.
 */
#include "JsonRead.h"

#include <QJsonParseError>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Stricter than Qt's number parsing, which also accepts a leading "+" and surrounding spaces; a
// lone "-" is refused.
bool isDecimalDigits(const QString& s, bool allowSign)
{
    if (s.isEmpty())
        return false;
    int start = 0;
    if (allowSign && s.at(0) == QLatin1Char('-'))
        start = 1;
    if (start == s.size())
        return false;
    for (int i = start; i < s.size(); ++i) {
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

int JsonRead::integer(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined; 2.5 and 3000000000 both give 0.
    if (!std::isfinite(d) || d != std::trunc(d) || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}

QString JsonRead::idText(const QJsonValue& v, bool isSigned)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d))
            return QStringLiteral("0");
        if (isSigned) {
            // 2^63 is exactly representable; anything at or above it does not fit.
            if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
                return QStringLiteral("0");
            return QString::number(qint64(d));
        }
        if (d < 0 || d >= 18446744073709551616.0)
            return QStringLiteral("0");
        return QString::number(quint64(d));
    }
    if (v.isString()) {
        const QString s = v.toString();
        if (!isDecimalDigits(s, isSigned))
            return QStringLiteral("0");
        bool ok = false;
        if (isSigned) {
            // Writing the parsed number back drops leading zeros, so "007" becomes "7"; ok is
            // false on overflow.
            const qint64 n = s.toLongLong(&ok, 10);
            return ok ? QString::number(n) : QStringLiteral("0");
        }
        // Digits above 2^53 stay exact here, where a double would round: "9007199254740993" comes
        // back unchanged.
        const quint64 n = s.toULongLong(&ok, 10);
        return ok ? QString::number(n) : QStringLiteral("0");
    }
    return QStringLiteral("0");
}

int JsonRead::textToInt(const QJsonValue& v)
{
    bool ok = false;
    // A JSON number 5 also gives 0, because toString returns an empty string for anything but a
    // string.
    const int n = v.toString().toInt(&ok, 10);
    return ok ? n : 0;
}

qint64 JsonRead::signed64(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return qint64(d);
}

quint64 JsonRead::unsigned64(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < 0 || d != std::trunc(d) || d >= 18446744073709551616.0)
            return 0;
        return quint64(d);
    }
    if (v.isString() && isDecimalDigits(v.toString(), false)) {
        bool ok = false;
        const quint64 n = v.toString().toULongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

float JsonRead::toFloat(const QJsonValue& v)
{
    const double d = v.toDouble();
    if (std::isnan(d))
        return std::numeric_limits<float>::quiet_NaN();
    // Narrowing a double beyond the float range is undefined, so 1e39 is turned into infinity
    // explicitly.
    if (d > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (d < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

QJsonDocument JsonRead::parse(const QByteArray& text, bool* ok)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError;
    return doc;
}

// Unlike in parse, ok must not be null. A root array parses but still gives false and an empty
// object.
QJsonObject JsonRead::rootObject(const QByteArray& text, bool* ok)
{
    bool parsed = false;
    const QJsonDocument doc = parse(text, &parsed);
    *ok = parsed && doc.isObject();
    return *ok ? doc.object() : QJsonObject();
}
