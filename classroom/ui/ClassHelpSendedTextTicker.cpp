/*
 * Draws a line of text into an image whenever its look changes, then scrolls by moving the offset
 * from which painting copies that image. The setters lead to a redraw of the image, after which
 * the timer is started only for a visible label whose text does not fit. Each timeout moves the
 * offset and asks for a repaint, so painting itself lays out no text.
 */
#include "ClassHelpSendedTextTicker.h"

#include "ClassRoomClock.h"

#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

ClassHelpSendedTextTicker::ClassHelpSendedTextTicker(QWidget* parent)
    : QLabel(parent)
    , m_font(QLabel::font())
{
    connect(&m_timer, &QTimer::timeout, this, &ClassHelpSendedTextTicker::updateOffsetImage);
}

ClassHelpSendedTextTicker::~ClassHelpSendedTextTicker() = default;

void ClassHelpSendedTextTicker::setText(const QString& text)
{
    // Setting the same text again must not throw a running scroll back to its start.
    if (text == m_text)
        return;
    m_text = text;
    m_offset = 0;
    refreshContentIfNeeded();
}

void ClassHelpSendedTextTicker::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    refreshContentIfNeeded();
}

void ClassHelpSendedTextTicker::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    refreshContentIfNeeded();
}

// The font is kept in m_font alone; the inherited QLabel font is not changed.
void ClassHelpSendedTextTicker::setFont(const QFont& font)
{
    m_font = font;
    m_offset = 0;
    refreshContentIfNeeded();
}

void ClassHelpSendedTextTicker::setHaloColor(const QColor& color)
{
    if (color == m_haloColor)
        return;
    m_haloColor = color;
    refreshContentIfNeeded();
}

void ClassHelpSendedTextTicker::setHaloSize(uint size)
{
    if (size == m_haloSize)
        return;
    m_haloSize = size;
    m_offset = 0;
    refreshContentIfNeeded();
}

void ClassHelpSendedTextTicker::refreshContentIfNeeded()
{
    // Held to the end of the method and not recursive: nothing called from here may call this
    // method again, or it would deadlock.
    QMutexLocker lock(&m_imageLock);
    m_image = QPixmap();
    if (m_text.isEmpty()) {
        m_timer.stop();
        update(); // the old text leaves the screen
        return;
    }
    const QFontMetrics metrics(m_font);
    const int textWidth = metrics.horizontalAdvance(m_text);
    const int textHeight = metrics.height();
    const int halo = int(m_haloSize);
    // Text 100 wide and 16 high with a halo of 2 gives an image of 124 x 20; the gap is part of
    // the image, at its right end.
    m_image = QPixmap(textWidth + 2 * halo + Gap, textHeight + 2 * halo);
    m_image.fill(m_backgroundColor);

    QPainter p(&m_image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(m_color);
    p.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    if (halo > 0) {
        QPainterPath path;
        // addText takes the baseline, hence the ascent. With the numbers above the text starts at
        // x = (124 - 20 - 100) / 2 = 2, just inside the halo margin.
        path.addText((m_image.width() - Gap - textWidth) / 2, metrics.ascent() + (m_image.height() - textHeight) / 2,
            m_font, m_text);
        // The halo is stroked first, so that the text filled afterwards covers the half of the
        // stroke lying inside the letters.
        p.strokePath(path, QPen(m_haloColor, halo));
        p.drawPath(path);
        p.fillPath(path, QBrush(m_color, Qt::SolidPattern));
    } else {
        p.setFont(m_font);
        p.drawText(QRect(0, 0, m_image.width(), m_image.height()), m_text);
    }
    p.end();
    scrollOrStopIfNeeded();
    update();
}

void ClassHelpSendedTextTicker::scrollOrStopIfNeeded()
{
    // A hidden label does not scroll; showEvent asks again when it appears.
    if (!isVisible()) {
        m_timer.stop();
        return;
    }
    if (needScroll()) {
        // A running timer is not restarted, so a resize or a new colour does not delay the next
        // step.
        if (!m_timer.isActive())
            m_timer.start(ClassRoomClock::delay(ScrollIntervalMs));
        return;
    }
    m_timer.stop();
}

// Not a pure query: when the text fits, it also moves the offset back to 0 and repaints. The gap
// does not count, so an image of 124 fits a label of 104.
bool ClassHelpSendedTextTicker::needScroll()
{
    if (!m_image.isNull() && m_image.width() - Gap > width())
        return true;
    m_offset = 0;
    update();
    return false;
}

void ClassHelpSendedTextTicker::updateOffsetImage()
{
    if (!m_image.isNull()) {
        m_offset += m_speed;
        // Keeps the offset below the image width, so paintEvent has at least one column left to
        // draw before it wraps.
        if (m_offset >= uint(m_image.width()))
            m_offset = 0;
    }
    update();
}

void ClassHelpSendedTextTicker::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setClipRegion(event->region());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::transparent);
    p.setBrush(Qt::transparent);
    const int y = (height() - m_image.height()) / 2;
    const int imageHeight = m_image.height();
    const int w = width();
    const int total = m_image.width();
    if (total - Gap > w) {
        const int offset = int(m_offset);
        const int rest = total - offset;
        // The end of the image is followed by its start. With an image of 124, a label of 80 and
        // an offset of 90, 34 columns are drawn at x = 0 and the first 46 at x = 34.
        if (rest < w) {
            p.drawPixmap(0, y, m_image, offset, 0, rest, imageHeight);
            p.drawPixmap(rest, y, m_image, 0, 0, w - rest, imageHeight);
        } else {
            p.drawPixmap(0, y, m_image, offset, 0, w, imageHeight);
        }
        return;
    }
    p.drawPixmap(0, y, m_image, 0, 0, total - Gap, imageHeight);
}

void ClassHelpSendedTextTicker::resizeEvent(QResizeEvent* event)
{
    scrollOrStopIfNeeded();
    QWidget::resizeEvent(event);
}

void ClassHelpSendedTextTicker::showEvent(QShowEvent* event)
{
    scrollOrStopIfNeeded();
    event->accept();
}
