/*
 * Draws a preview picture in a coloured frame and sizes the button itself. The setters and the
 * hover events change m_width and m_height, pictureBox turns these into a 4:3 size, and paintEvent
 * applies that size before it draws.
 */
#include "PreThemePushbutton.h"

#include "ImageLimits.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor HoverColor(QStringLiteral("#FA6225"));
const QColor ChosenColor(0, 255, 0);

} // namespace

PreThemePushbutton::PreThemePushbutton(QWidget* parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PreThemePushbutton::setBtnCheckedColor(bool chosen)
{
    m_color = chosen ? ChosenColor : QColor(Qt::white);
    m_isChecked = chosen;
    update();
}

void PreThemePushbutton::setPreThemeWidgetWH(int width, int height)
{
    m_width = width;
    m_height = height;
}

// Dropping the cached picture makes the next paint read the file again, even for an unchanged
// path. No repaint is requested here, so the caller must call update.
void PreThemePushbutton::setPreThemeName(const QString& path)
{
    m_imagePath = path;
    m_picture = QPixmap();
    m_pictureRead = false;
}

// A box wider than 4:3 is limited by its height, others by their width: 200 x 90 and 120 x 120
// both give 120 x 90. The height test also prevents a division by zero.
QSize PreThemePushbutton::pictureBox() const
{
    if (m_height > 0 && float(m_width) / float(m_height) > 1.3333333333333333f)
        return QSize((4 * m_height) / 3, m_height);
    return QSize(m_width, (3 * m_width) / 4);
}

void PreThemePushbutton::enterEvent(QEvent* event)
{
    m_color = HoverColor;
    // The flag keeps a repeated enter event from adding the 20 pixels twice; leaveEvent takes them
    // off under the same flag. A box of 160 x 120 becomes 180 x 140, from which pictureBox gives
    // 180 x 135.
    if (!m_isHover) {
        m_width += 20;
        m_height += 20;
        const QSize box = pictureBox();
        setFixedSize(box); // the geometry may grow beyond the resting box
        setGeometry(x() - 10, y() - 10, box.width(), box.height());
        m_isHover = true;
    }
    update();
    QPushButton::enterEvent(event);
}

void PreThemePushbutton::leaveEvent(QEvent* event)
{
    m_color = m_isChecked ? ChosenColor : QColor(Qt::white);
    if (m_isHover) {
        m_width -= 20;
        m_height -= 20;
        const QSize box = pictureBox();
        setFixedSize(box);
        setGeometry(x() + 10, y() + 10, box.width(), box.height());
        m_isHover = false;
    }
    update();
    QPushButton::leaveEvent(event);
}

void PreThemePushbutton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const QSize box = pictureBox();
    if (box.width() > 0 && box.height() > 0 && size() != box) {
        setFixedSize(box);
        return; // repaints at the new size
    }
    if (!m_pictureRead) {
        // Read once per picture, not at every hover repaint.
        m_picture = QPixmap::fromImage(ImageLimits::read(m_imagePath));
        m_pictureRead = true;
    }
    const QPixmap& picture = m_picture;
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath clip;
    // The radii are 3% of the sides: 200 x 150 gives 6 by 4.5 pixels.
    clip.addRoundedRect(area, area.width() / 2 * 0.06, area.height() / 2 * 0.06);
    p.setClipPath(clip);
    if (!picture.isNull())
        p.drawPixmap(area, picture, QRectF(picture.rect()));
    p.setClipping(false);
    p.setPen(QPen(m_color, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area, 8, 8);
}
