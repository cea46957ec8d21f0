#pragma once

#include <QString>
#include <QVector>

namespace cefhost {

// What the page host takes from a document: its title, and its scripts and iframes in document order. It is a
// script host: no layout, no document tree.
struct DocumentItem
{
    enum Kind { InlineScript, ScriptSource, Frame };
    Kind kind;
    QString text; // script code, or the src of a script or an iframe
    QString name; // iframe name
    int line = 1; // line of the script code in the document
};

struct ScannedDocument
{
    QString title;
    bool hasTitle = false;
    QVector<DocumentItem> items;
};

class HtmlScanner
{
public:
    static ScannedDocument scan(const QString& html);
    static QString decodeEntities(const QString& text);
};

} // namespace cefhost
