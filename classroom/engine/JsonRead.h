#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The value conversions every classroom reader uses: a value of another type, or a missing one, gives the default.
class JsonRead
{
public:
    static QString text(const QJsonValue& v) { return v.toString(); }
    // A number with an integral value inside the int range; anything else 0.
    static int integer(const QJsonValue& v);
    static bool flag(const QJsonValue& v) { return v.toBool(); }
    static QJsonObject object(const QJsonValue& v) { return v.toObject(); }
    static QJsonArray array(const QJsonValue& v) { return v.toArray(); }
    // A number or a text of decimal digits, as a 64-bit integer written back as decimal text; otherwise "0".
    static QString idText(const QJsonValue& v, bool isSigned);
    // A text read as a decimal integer; an empty or non-numeric text gives 0.
    static int textToInt(const QJsonValue& v);
    // An integral number inside the signed 64-bit range; anything else 0.
    static qint64 signed64(const QJsonValue& v);
    // A non-negative integral number or a text of digits, as an unsigned 64-bit count; otherwise 0.
    static quint64 unsigned64(const QJsonValue& v);
    // A JSON number as a float, saturating at the float range.
    static float toFloat(const QJsonValue& v);

    // Parses a whole text; ok is false on a syntax error.
    static QJsonDocument parse(const QByteArray& text, bool* ok = nullptr);
    // The root object when the text is a JSON object; ok tells whether it was.
    static QJsonObject rootObject(const QByteArray& text, bool* ok);
};
