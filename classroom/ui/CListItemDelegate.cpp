/*
 * Both overrides start from QItemDelegate's own behaviour: the size hint keeps the default width
 * and swaps only the height, and the focus frame is drawn or skipped by a flag.
 */
#include "CListItemDelegate.h"

CListItemDelegate::CListItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{ }

QSize CListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    if (m_fixedHeight > 0)
        size.setHeight(m_fixedHeight);
    return size;
}

void CListItemDelegate::drawFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect) const
{
    if (m_focusFrame)
        QItemDelegate::drawFocus(painter, option, rect);
}
