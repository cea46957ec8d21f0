/*
 * Answers one style hint itself and hands the others to the proxied style.
 */
#include "QProxyStyleEx.h"

QProxyStyleEx::QProxyStyleEx(QStyle* style)
    : QProxyStyle(style)
{
}

int QProxyStyleEx::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // Zero means no, whatever the proxied style would answer.
    if (hint == QStyle::SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
