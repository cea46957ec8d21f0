#include "ThemeWidget.h"

#include <QPainter>

ThemeWidget::ThemeWidget(QList<ThemeCategory> categories, QWidget* parent)
    : QWidget(parent)
    , m_categories(std::move(categories))
{
    setObjectName(QStringLiteral("ThemeWidget"));
}

void ThemeWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 150));
}
