#include "CustomPPTWidget.h"

#include <QDebug>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QPen linePen(bool received)
{
    return QPen(QBrush(received ? Qt::red : Qt::blue), 3.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
}

void strokeLine(QPainter& painter, const QList<QPoint>& points)
{
    for (int i = 0; i + 1 < points.size(); ++i)
        painter.drawLine(points.at(i), points.at(i + 1));
}

} // namespace

CustomPPTWidget::CustomPPTWidget(QWidget* parent)
    : QWidget(parent)
    , m_layer(kCanvasWidth, kCanvasHeight)
{
    m_layer.fill(Qt::transparent);
}

void CustomPPTWidget::setPPTWidgetWH(int w, int h)
{
    m_areaWidth = w;
    m_areaHeight = h;
}

void CustomPPTWidget::clearLines()
{
    m_layer.fill(Qt::transparent);
    m_lines.clear();
    m_stroke.clear();
    m_pending.clear();
}

void CustomPPTWidget::PaintOnPPT(bool received, const QList<VPoint>& points)
{
    DrawnLine line;
    line.received = received;
    line.points.reserve(points.size());
    for (const VPoint& p : points)
        line.points.append(QPoint(p.x, p.y));
    m_lines.append(std::move(line));
    update();
}

bool CustomPPTWidget::canvasPoint(const QPoint& globalPos, QPoint& out) const
{
    if (width() <= 0 || height() <= 0)
        return false;
    const QPoint local = mapFromGlobal(globalPos);
    out = QPoint(kCanvasWidth * local.x() / width(), kCanvasHeight * local.y() / height());
    return out.x() > 0 && out.y() > 0;
}

void CustomPPTWidget::record(const QPoint& point)
{
    m_stroke.append(point);
    m_pending.append(QString::number(point.x()));
    m_pending.append(QString::number(point.y()));
}

void CustomPPTWidget::mousePressEvent(QMouseEvent* event)
{
    m_pending.clear();
    m_stroke.clear();
    if (event->button() != Qt::LeftButton)
        return;
    QPoint point;
    if (canvasPoint(event->globalPos(), point)) {
        record(point);
        update();
    }
}

void CustomPPTWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_stroke.isEmpty() || !(event->buttons() & Qt::LeftButton))
        return;
    QPoint point;
    if (canvasPoint(event->globalPos(), point)) {
        record(point);
        update();
    }
}

void CustomPPTWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPoint point;
    if (canvasPoint(event->globalPos(), point))
        record(point);
    if (!m_stroke.isEmpty()) {
        m_lines.append(DrawnLine { m_stroke, false });
        m_stroke.clear();
    }
    if (!m_pending.isEmpty()) {
        emit PPTLineToTeacher(m_pending.join(QLatin1Char(',')));
        m_pending.clear();
    }
    update();
}

QRect CustomPPTWidget::pictureRect(const QString& path, int areaWidth, int areaHeight)
{
    const QSize size = path.isEmpty() ? QSize() : QImageReader(path).size();
    const float r = size.isValid() && size.height() > 0 ? float(size.width()) / float(size.height()) : NAN;
    // Compared in the quotient's own precision, so an exact 4:3 picture fills the area.
    constexpr float kFourThirds = 4.0f / 3.0f;
    int w = areaWidth;
    int h = areaHeight;
    if (r < kFourThirds) {
        w = int(r * areaHeight);
    } else if (r > kFourThirds) {
        h = int(areaWidth / r);
    }
    return QRect((areaWidth - w) / 2, (areaHeight - h) / 2, w, h);
}

void CustomPPTWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    qDebug() << "--------------CustomPPTWidget::paintEvent";
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::RelativeSize);
    painter.setClipPath(clip, Qt::ReplaceClip);

    const QRect slide = pictureRect(m_pictureName, m_areaWidth, m_areaHeight);
    m_picture.load(QStringLiteral(":/new/icon/image/bg_blackboard.png"));
    painter.drawPixmap(QRect(0, 0, m_areaWidth, m_areaHeight), m_picture);
    if (!m_pictureName.isEmpty() && m_picture.load(m_pictureName))
        painter.drawPixmap(slide, m_picture);

    QPainter layer(&m_layer);
    layer.setRenderHint(QPainter::Antialiasing);
    for (const DrawnLine& line : qAsConst(m_lines)) {
        layer.setPen(linePen(line.received));
        strokeLine(layer, line.points);
    }
    if (!m_stroke.isEmpty()) {
        layer.setPen(linePen(false));
        strokeLine(layer, m_stroke);
    }
    layer.end();
    painter.drawPixmap(QRect(0, 0, width(), height()), m_layer);
}
