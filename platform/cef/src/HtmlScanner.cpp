/*
 * Scans HTML text once from left to right and collects the title, scripts and iframes without
 * building a tree. scan() jumps from one '<' to the next, lets attributes() consume the rest of
 * the start tag, and then skips the raw content of elements whose text must not be read as tags.
 * Unclosed constructs run to the end of the input, so malformed pages still end the scan.
 */
#include "HtmlScanner.h"

#include <QHash>

namespace cefhost {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// Attributes of a start tag, from just after its name up to '>'; pos ends after '>'.
QHash<QString, QString> attributes(const QString& s, int& pos)
{
    QHash<QString, QString> attrs;
    const int n = s.size();
    while (pos < n) {
        // A slash separates attributes like a space does, so <script src="a.js"/> leaves no
        // attribute named "/".
        while (pos < n && (isSpace(s[pos]) || s[pos] == QLatin1Char('/')))
            ++pos;
        if (pos >= n)
            break;
        if (s[pos] == QLatin1Char('>')) {
            ++pos;
            break;
        }
        const int nameStart = pos;
        // A stray '=' stops this loop at once and gives an empty name. The code below still
        // consumes the '=' and its value, so the outer loop moves on, and the pair is dropped at
        // the end.
        while (pos < n && !isSpace(s[pos]) && s[pos] != QLatin1Char('=') && s[pos] != QLatin1Char('>')
            && s[pos] != QLatin1Char('/'))
            ++pos;
        const QString name = s.mid(nameStart, pos - nameStart).toLower();
        while (pos < n && isSpace(s[pos]))
            ++pos;
        QString value;
        if (pos < n && s[pos] == QLatin1Char('=')) {
            ++pos;
            while (pos < n && isSpace(s[pos]))
                ++pos;
            if (pos < n && (s[pos] == QLatin1Char('"') || s[pos] == QLatin1Char('\''))) {
                const QChar quote = s[pos++];
                const int end = s.indexOf(quote, pos);
                // Without a closing quote the value takes the rest of the input.
                const int stop = end < 0 ? n : end;
                value = s.mid(pos, stop - pos);
                pos = end < 0 ? n : end + 1;
            } else {
                const int valueStart = pos;
                // A slash does not end an unquoted value: src=js/a.js yields "js/a.js".
                while (pos < n && !isSpace(s[pos]) && s[pos] != QLatin1Char('>'))
                    ++pos;
                value = s.mid(valueStart, pos - valueStart);
            }
        }
        // The first of two attributes with the same name wins, and names were lowercased above, so
        // SRC and src count as duplicates.
        if (!name.isEmpty() && !attrs.contains(name))
            attrs.insert(name, HtmlScanner::decodeEntities(value));
    }
    return attrs;
}

bool isScriptType(const QString& type)
{
    // A missing type counts as script. Other types, such as application/json, make scan() skip the
    // content as data.
    const QString t = type.trimmed().toLower();
    return t.isEmpty() || t == QLatin1String("text/javascript") || t == QLatin1String("application/javascript")
        || t == QLatin1String("module") || t == QLatin1String("text/ecmascript");
}

} // namespace

QString HtmlScanner::decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out = text;
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&#39;"), QLatin1String("'"));
    out.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    // The ampersand comes last so that text is decoded once: "&amp;lt;" becomes "&lt;". Done
    // first, it would go on to become "<".
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

ScannedDocument HtmlScanner::scan(const QString& s)
{
    ScannedDocument doc;
    const int n = s.size();
    int pos = 0;
    while (pos < n) {
        const int lt = s.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            break;
        if (s.midRef(lt, 4) == QLatin1String("<!--")) {
            const int end = s.indexOf(QLatin1String("-->"), lt + 4);
            pos = end < 0 ? n : end + 3;
            continue;
        }
        int p = lt + 1;
        const int nameStart = p;
        while (p < n && (s[p].isLetterOrNumber() || s[p] == QLatin1Char('-')))
            ++p;
        const QString tag = s.mid(nameStart, p - nameStart).toLower();
        // No name follows the '<', as in "a < b" or an end tag such as "</p>". Moving one
        // character on is enough to find the next tag.
        if (tag.isEmpty()) {
            pos = lt + 1;
            continue;
        }
        QHash<QString, QString> attrs = attributes(s, p);
        if (tag == QLatin1String("script")) {
            const int close = s.indexOf(QLatin1String("</script"), p, Qt::CaseInsensitive);
            const int end = close < 0 ? n : close;
            if (isScriptType(attrs.value(QStringLiteral("type")))) {
                // With a src attribute the text between the tags is ignored, even if the src is
                // empty.
                if (attrs.contains(QStringLiteral("src"))) {
                    doc.items.push_back(
                        { DocumentItem::ScriptSource, attrs.value(QStringLiteral("src")), QString(), 1 });
                } else {
                    const int line = s.leftRef(p).count(QLatin1Char('\n')) + 1;
                    doc.items.push_back({ DocumentItem::InlineScript, s.mid(p, end - p), QString(), line });
                }
            }
            const int gt = close < 0 ? -1 : s.indexOf(QLatin1Char('>'), close);
            pos = gt < 0 ? n : gt + 1;
        } else if (tag == QLatin1String("title")) {
            const int close = s.indexOf(QLatin1String("</title"), p, Qt::CaseInsensitive);
            const int end = close < 0 ? n : close;
            if (!doc.hasTitle) {
                doc.title = decodeEntities(s.mid(p, end - p)).simplified();
                doc.hasTitle = true;
            }
            // Stops at the end tag itself; the next pass sees "</", finds no name and steps over
            // it.
            pos = end;
        } else if (tag == QLatin1String("iframe")) {
            doc.items.push_back({ DocumentItem::Frame, attrs.value(QStringLiteral("src")),
                attrs.value(QStringLiteral("name"), attrs.value(QStringLiteral("id"))), 1 });
            pos = p;
        } else if (tag == QLatin1String("style") || tag == QLatin1String("textarea")) {
            // The content is jumped over, so a <script> written inside a textarea is not taken for
            // a script of the page.
            const int close = s.indexOf(QLatin1String("</") + tag, p, Qt::CaseInsensitive);
            pos = close < 0 ? n : close;
        } else {
            pos = p;
        }
    }
    return doc;
}

} // namespace cefhost
