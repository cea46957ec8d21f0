#include "CustomPPTWidget.h"

CustomPPTWidget::CustomPPTWidget(QWidget* parent)
    : QWidget(parent)
{ }

void CustomPPTWidget::PaintOnPPT(bool flag, const QList<VPoint>& points)
{
    Q_UNUSED(flag);
    Q_UNUSED(points);
    ++m_strokes;
    update();
}
