/*
 * Copies a text piece by piece and leaves out each "?" query in which a key contains "token" or
 * "auth": "a?x=1&Token=2#b" becomes "a#b".
 */
#include "AnalyticsText.h"

#include <QStringList>

namespace {

bool endsQuery(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('#') || c == QLatin1Char('\'')
        || c.isSpace();
}

} // namespace

QString AnalyticsText::withoutSecretQueries(const QString& text)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int question = text.indexOf(QLatin1Char('?'), i);
        if (question < 0) {
            out += text.midRef(i);
            break;
        }
        out += text.midRef(i, question - i);
        int end = question + 1;
        while (end < text.size() && !endsQuery(text.at(end)))
            ++end;
        const QString query = text.mid(question + 1, end - question - 1);
        if (!isSecretQuery(query))
            out += text.midRef(question, end - question);
        // The ending character is not consumed here, so the next round copies it as plain text;
        // end is at least question + 1, so the loop moves on.
        i = end;
    }
    return out;
}

bool AnalyticsText::isSecretQuery(const QString& query)
{
    const QStringList items = query.split(QLatin1Char('&'));
    for (const QString& item : items) {
        // An item without "=" is a key as a whole.
        const QString key = item.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (key.contains(QLatin1String("token")) || key.contains(QLatin1String("auth")))
            return true;
    }
    return false;
}
