// A skin's items turned into the style fragments of the classroom's skinnable widgets.
#include "ThemeManager.h"

#include "reportLog.h"

namespace {

// Selects which WidgetStyleInfo field a key rewrites and which items are fit for it: Image needs
// an item of type 0 with a path, Color and Border need a non-zero type with a colour text.
enum class Fragment { Image, Color, Border };

// styleFragment joins the parts as before, value, between, value, after. The value appears twice
// only when between is set, and when before is nullptr the other two texts are not read at all.
struct KeyForm
{
    const char* key;
    Fragment fragment;
    const char* before; // text before the path or colour; nullptr: the value alone
    const char* between; // backBtnHover names its image twice
    const char* after;
};

// Every handled key with the fragment it rewrites and the text around the image path P or the colour C.
const KeyForm kForms[] = {
    { "BgImage", Fragment::Image, "ClassRoom {border-image: url(", nullptr, ")}" },
    { "backBtnNormal", Fragment::Image, "QPushButton{border-image: url(", nullptr, ");}" },
    { "backBtnHover", Fragment::Image, "QPushButton:hover{border-image: url(",
        ");}QPushButton:pressed {border-image: url(", ");}" },
    { "helpBtnNormal", Fragment::Image, "qproperty-icon: url(", nullptr, ");" },
    { "flushBtnNormal", Fragment::Image, "qproperty-icon: url(", nullptr, ");" },
    { "themeBtnNormal", Fragment::Image, "qproperty-icon: url(", nullptr, ");" },
    { "cbEmptyImages", Fragment::Image, "border-image:url(", nullptr, ");" },
    { "dVEmptyImage", Fragment::Image, nullptr, nullptr, nullptr },
    { "sVEmptyImageF", Fragment::Image, nullptr, nullptr, nullptr },
    { "sVEmptyImageM", Fragment::Image, nullptr, nullptr, nullptr },
    { "tVEmptyImageF", Fragment::Image, nullptr, nullptr, nullptr },
    { "lessonNameTextColor", Fragment::Color, "color:", nullptr, ";" },
    { "toolRightBgColor", Fragment::Color, "background-color:", nullptr, ";" },
    { "toolRightBorderColor", Fragment::Border, "border-color:", nullptr, ";" },
    { "EmptyBgColor", Fragment::Color, nullptr, nullptr, nullptr },
    { "chatBgColor", Fragment::Color, "background-color:", nullptr, ";" },
    { "chatOutBorderColor", Fragment::Border, nullptr, nullptr, nullptr },
    { "settingColor", Fragment::Color, "background-color:", nullptr, ";" },
    { "sVTextColor", Fragment::Color, nullptr, nullptr, nullptr },
};

// Scans the table for an exact, case-sensitive match and returns nullptr for a key it does not
// hold. The result points into the constant table, so it stays valid and must not be freed.
const KeyForm* formOf(const QString& key)
{
    for (const KeyForm& form : kForms) {
        if (key == QLatin1String(form.key))
            return &form;
    }
    return nullptr;
}

// "0x" and eight hexadecimal digits.
bool isColorText(const QString& color)
{
    // The exact length matters beyond the format: dealThemeColor cuts the text at fixed positions.
    // The prefix is case-sensitive, so "0X11223344" is refused while "0xAABBccdd" passes.
    if (color.size() != 10 || !color.startsWith(QLatin1String("0x")))
        return false;
    for (int i = 2; i < color.size(); ++i) {
        const ushort u = color.at(i).unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// A path inside url(...): quoted when it holds more than letters, digits and "/._-".
QString urlArgument(const QString& path)
{
    for (const QChar c : path) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/'
            || u == '.' || u == '_' || u == '-';
        if (!plain) {
            // Backslashes are doubled before the quotes are escaped. In the other order the
            // backslash added in front of a quote would be doubled too, and the quote would end
            // the string early. The path a"b becomes "a\"b" with its outer quotes.
            QString quoted = path;
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return path;
}

// Returns a reference into info, so setThemeStyle uses the same mapping to write the widget's
// field and to read the built-in one. The reference lives only as long as info does.
QString& fragmentOf(WidgetStyleInfo& info, Fragment fragment)
{
    switch (fragment) {
    case Fragment::Image:
        return info.image;
    case Fragment::Color:
        return info.color;
    case Fragment::Border:
        break;
    }
    return info.borderColor;
}

} // namespace

// Moves the last two digits to the front, because Qt reads an eight-digit colour as #AARRGGBB:
// "0x11223344" gives "#44112233". It checks nothing itself, so the text must have passed
// isColorText first.
QString ThemeManager::dealThemeColor(QString color)
{
    return QLatin1Char('#') + color.right(2) + color.mid(2, 6);
}

// Builds the style text of one key from its item. refused starts as true and is cleared only once
// a value has been accepted, so each early return reports a refusal; callers must test it rather
// than the returned text. An unknown key, a null item, an item of the wrong type, an empty path
// and a malformed colour are all refused.
QString ThemeManager::styleFragment(const QString& key, const ThemeItem* item, bool* refused) const
{
    *refused = true;
    const KeyForm* form = formOf(key);
    if (!form || !item)
        return QString();
    QString value;
    if (form->fragment == Fragment::Image) {
        if (item->type != 0 || item->imgPath.isEmpty())
            return QString();
        value = item->imgPath;
        // Only a path that goes inside url(...) is quoted. A key whose value stands alone gets the
        // path unchanged, since quotes would become part of the file name.
        if (form->before)
            value = urlArgument(value);
    } else {
        if (item->type == 0 || !isColorText(item->color))
            return QString();
        value = dealThemeColor(item->color);
    }
    *refused = false;
    if (!form->before)
        return value;
    QString text = QLatin1String(form->before) + value;
    // For backBtnHover and the path a.png this yields QPushButton:hover{border-image:
    // url(a.png);}QPushButton:pressed {border-image: url(a.png);}.
    if (form->between)
        text += QLatin1String(form->between) + value;
    return text + QLatin1String(form->after);
}

// Rewrites one fragment of each registered key in place, then hands the whole map to the listeners
// in a single signal. A cancelled update returns before the first change, so m_keyWidgets keeps
// its earlier fragments and nothing is emitted.
void ThemeManager::setThemeStyle(QMap<QString, ThemeItem*> items)
{
    const QString event = QStringLiteral("app_theme_themeManager_setThemeStyle");
    if (m_cancelUpdate) {
        reportLog::qos(event, QStringLiteral("cancle update theme"));
        return;
    }
    reportLog::qos(event, QString());
    for (auto it = m_keyWidgets.begin(); it != m_keyWidgets.end(); ++it) {
        if (!it.value().widget)
            continue;
        const KeyForm* form = formOf(it.key());
        if (!form)
            continue;
        bool refused = false;
        const QString text = styleFragment(it.key(), items.value(it.key(), nullptr), &refused);
        // Without a usable item the key keeps the classroom's own fragment.
        WidgetStyleInfo builtIn = m_builtInKeyWidgets.value(it.key());
        // The field is written in both cases, so a fragment left by the previous skin does not
        // survive when the new skin lacks the key. builtIn is a local copy because fragmentOf
        // needs a modifiable object.
        fragmentOf(it.value(), form->fragment) = refused ? fragmentOf(builtIn, form->fragment) : text;
    }
    emit signal_setThemeStyle(m_keyWidgets);
}
