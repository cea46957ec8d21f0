/*
 * Sizes itself once to its fixed hint text and paints a bubble with an arrow behind the label and
 * the close button.
 */
#include "ProjectDemoPopWidget.h"

#include "ClassroomUiResources.h"
#include "ResourceNames.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

ProjectDemoPopWidget::ProjectDemoPopWidget(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_close(new QPushButton(this))
{
    ClassroomUiResources::init();
    QFont font = QApplication::font();
    font.setPixelSize(14);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    m_label->setText(QStringLiteral("宝贝开始向老师讲你的Project吧~暂不支持在图片上画画哦~"));
    // Has to follow the font and the text, because the widget's fixed size is computed from the
    // label's size.
    m_label->adjustSize();
    m_close->setFixedSize(14, 14);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("border-image: url(%1)").arg(ResourceNames::CloseProjectDemo));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 6);
    row->setSpacing(5);
    row->addWidget(m_label);
    row->addWidget(m_close);
    // 29 is the side margins plus the spacing, 12 + 12 + 5, and 14 the vertical margins, 8 + 6. A
    // label of 300 x 20 gives 343 x 34.
    setFixedSize(m_label->width() + m_close->width() + 29, m_label->height() + 14);
}

void ProjectDemoPopWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    const int w = width();
    const int h = height();
    // The top 6 pixels are left to the arrow. Both shapes meet at y = 6 without overlapping, so
    // the translucent fill is equally dark everywhere.
    painter.drawRoundedRect(QRect(0, 6, w, h - 6), 12, 12);
    const int x = w / 2 - 5;
    const QPoint arrow[] = { QPoint(x, 6), QPoint(x + 5, 0), QPoint(x + 10, 6) };
    painter.drawPolygon(arrow, 3);
}
