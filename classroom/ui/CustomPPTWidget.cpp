/*
 * Paints a slide with lines on top and turns left-button drags into strokes. Mouse positions
 * become canvas points kept twice, in m_stroke for painting and in m_pending as the text sent at
 * release; finished and received lines gather in m_lines. Painting checks the slide's header once
 * per page, decodes the picture when its target size changes, and stretches the line layer over
 * the widget. A failed slide is not tried again until setPPTName() resets it.
 */
#include "CustomPPTWidget.h"

#include "ImageLimits.h"

#include <QDebug>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {

QPen linePen(bool received)
{
    return QPen(QBrush(received ? Qt::red : Qt::blue), 3.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
}

void strokeLine(QPainter& painter, const QList<QPoint>& points)
{
    // A list of n points gives n - 1 segments, so an empty or single-point line draws nothing.
    for (int i = 0; i + 1 < points.size(); ++i)
        painter.drawLine(points.at(i), points.at(i + 1));
}

} // namespace

CustomPPTWidget::CustomPPTWidget(QWidget* parent)
    : QWidget(parent)
    , m_layer(kCanvasWidth, kCanvasHeight)
{
    // A new pixmap's pixels are undefined, so the layer must be cleared before its first use.
    m_layer.fill(Qt::transparent);
}

void CustomPPTWidget::setPPTWidgetWH(int w, int h)
{
    // Only stores the size; the next paint refits the slide and the blackboard to it.
    m_areaWidth = w;
    m_areaHeight = h;
}

void CustomPPTWidget::setPPTName(const QString& path)
{
    // The slide's state is reset as a whole, so the next paint checks and decodes again even after
    // a failure. No repaint is requested here.
    m_pictureName = path;
    m_slide = QPixmap();
    m_slideSource = QSize();
    m_slideChecked = false;
    m_slideFailed = false;
}

void CustomPPTWidget::clearLines()
{
    // Paints draw onto the layer without erasing it, so emptying the lists alone would leave the
    // old lines visible.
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
    // In a 1280 x 960 widget the local point (100, 50) becomes (50, 25). The division truncates,
    // so local x 1 becomes 0 and is refused below.
    out = QPoint(kCanvasWidth * local.x() / width(), kCanvasHeight * local.y() / height());
    return out.x() > 0 && out.y() > 0;
}

void CustomPPTWidget::record(const QPoint& point)
{
    // Both lists grow in step: the point (50, 25) adds one entry here and the strings "50" and
    // "25" to m_pending.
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
    // An empty m_stroke means no stroke is running, for example because the press missed the
    // canvas or clearLines() ran during the drag.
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
    // The release position ends the stroke, so a click at (50, 25) without movement sends
    // "50,25,50,25".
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
    return pictureRect(ImageLimits::headerSize(path), areaWidth, areaHeight);
}

QRect CustomPPTWidget::pictureRect(const QSize& size, int areaWidth, int areaHeight)
{
    // Comparisons with NAN are false, so a picture of unknown size skips both branches below and
    // gets the whole area.
    const float r = size.isValid() && size.height() > 0 ? float(size.width()) / float(size.height()) : NAN;
    // Compared in the quotient's own precision, so an exact 4:3 picture fills the area.
    constexpr float kFourThirds = 4.0f / 3.0f;
    int w = areaWidth;
    int h = areaHeight;
    // The picture is compared with 4:3, not with the area's own shape. In an 800 x 600 area a
    // square picture gets 600 x 600 at x 100, and a 2:1 picture gets 800 x 400 at y 100.
    if (r < kFourThirds) {
        w = int(r * areaHeight);
    } else if (r > kFourThirds) {
        h = int(areaWidth / r);
    }
    return QRect((areaWidth - w) / 2, (areaHeight - h) / 2, w, h);
}

bool CustomPPTWidget::prepareSlide(const QRect& slide)
{
    if (m_slideFailed)
        return false;
    if (!m_slide.isNull() && m_slideFor == slide.size())
        return true;
    // An empty rectangle does not count as a failure, so a later paint with a real size can still
    // decode the slide.
    if (slide.isEmpty())
        return false;
    const QImage image = ImageLimits::read(m_pictureName, slide.size());
    ++m_slideDecodes;
    if (image.isNull()) {
        qDebug() << "CustomPPTWidget: the page's picture cannot be shown" << m_pictureName;
        slideFailedNow();
        return false;
    }
    m_slide = QPixmap::fromImage(image);
    m_slideFor = slide.size();
    return true;
}

void CustomPPTWidget::slideFailedNow()
{
    m_slideFailed = true;
    m_slide = QPixmap();
    // The owner changes pages on it, which must not happen inside a paint.
    QTimer::singleShot(0, this, [this, name = m_pictureName] {
        // The page may have been set anew before this runs, which clears m_slideFailed or changes
        // the name; the outdated report is then dropped.
        if (name == m_pictureName && m_slideFailed)
            emit signal_slideLoadFailed(name);
    });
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

    const QRect area(0, 0, m_areaWidth, m_areaHeight);
    // Scaling is costly, so it is repeated only when the area's size changes.
    if (m_blackboard.size() != area.size() && !area.isEmpty())
        m_blackboard = QPixmap::fromImage(QImage(QStringLiteral(":/new/icon/image/bg_blackboard.png"))
                                              .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.drawPixmap(area, m_blackboard);
    if (!m_pictureName.isEmpty() && !m_slideFailed) {
        if (!m_slideChecked) {
            m_slideChecked = true;
            m_slideSource = ImageLimits::headerSize(m_pictureName);
            if (!m_slideSource.isValid() || ImageLimits::tooLarge(m_slideSource))
                slideFailedNow();
        }
        const QRect slide = pictureRect(m_slideSource, m_areaWidth, m_areaHeight);
        if (!m_slideFailed && prepareSlide(slide))
            painter.drawPixmap(slide.topLeft(), m_slide);
    }

    QPainter layer(&m_layer);
    layer.setRenderHint(QPainter::Antialiasing);
    for (const DrawnLine& line : qAsConst(m_lines)) {
        layer.setPen(linePen(line.received));
        strokeLine(layer, line.points);
    }
    // The running stroke joins m_lines only at release, so until then it is drawn separately.
    if (!m_stroke.isEmpty()) {
        layer.setPen(linePen(false));
        strokeLine(layer, m_stroke);
    }
    // Painting on the layer must end before the layer serves as the source of the next draw.
    layer.end();
    painter.drawPixmap(QRect(0, 0, width(), height()), m_layer);
}
