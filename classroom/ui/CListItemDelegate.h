#pragma once
#include <QItemDelegate>

// Item delegate of the device lists: an optional fixed row height and a switch for the focus frame.
class CListItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CListItemDelegate(QObject* parent = nullptr);

    // Rows take this height when it is above 0 (-1: the default height).
    void setFixedHeight(int height) { m_fixedHeight = height; }
    int fixedHeight() const { return m_fixedHeight; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void drawFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect) const override;

private:
    int m_fixedHeight = -1;

public:
    bool m_focusFrame = true;
};
