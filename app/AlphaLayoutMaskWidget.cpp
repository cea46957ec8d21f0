/*
 * Dims an area of its parent with one colour, optionally over a still image of what lies beneath.
 * In still mode takePicture() renders the parent's background and the lower siblings into
 * m_picture, and paintEvent() lays the colour over that. Opaque widgets below are cut out of this
 * widget's mask and dimmed by m_livePiece, a second instance that stays in plain mode. An event
 * filter on the application, together with the mask's own move and resize events, asks for a fresh
 * picture through pictureLater(). Hiding the widget ends the mode.
 */
#include "AlphaLayoutMaskWidget.h"

#include <QApplication>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

// The result is clipped by each ancestor below top, but not by top itself. A child 100 wide at
// x=50 inside a 120 wide ancestor at x=0 gives a rectangle 70 wide. widget has to be a descendant
// of top, as mapTo() requires.
QRect rectIn(const QWidget* widget, const QWidget* top)
{
    QRect r(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget* p = widget->parentWidget(); p && p != top; p = p->parentWidget())
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return r;
}

// Opaque widgets within area (top's coordinates) under widget, which paint all of their rectangle themselves.
void collectOpaque(
    QWidget* widget, const QWidget* top, const QRect& area, QRegion& region, QList<QPointer<QWidget>>& out)
{
    // isHidden() tells only of the widget's own hiding, which is enough here because the recursion
    // already stopped at a hidden ancestor.
    if (widget->isHidden() || widget->isWindow())
        return;
    const QRect r = rectIn(widget, top) & area;
    if (r.isEmpty())
        return;
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // The descent ends here: the children lie within this rectangle, and underLiveWidget()
        // finds them through their ancestor.
        region += r;
        out << widget;
        return;
    }
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            collectOpaque(static_cast<QWidget*>(child), top, area, region, out);
    }
}

} // namespace

AlphaLayoutMaskWidget::AlphaLayoutMaskWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

AlphaLayoutMaskWidget::~AlphaLayoutMaskWidget()
{
    if (m_still)
        qApp->removeEventFilter(this);
    // The piece is a child of the mask's parent, not of the mask, so it has to be deleted here. If
    // the parent has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_livePiece;
}

void AlphaLayoutMaskWidget::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    if (m_livePiece)
        m_livePiece->setBackgroundColor(color);
    update();
}

void AlphaLayoutMaskWidget::setOpacity(double opacity)
{
    m_opacity = opacity;
    // A hidden piece is skipped; takePicture() hands it the current opacity before showing it
    // again.
    if (m_livePiece && m_livePiece->isVisible())
        m_livePiece->setOpacity(opacity);
    update();
}

void AlphaLayoutMaskWidget::setStillBackground(bool still)
{
    // Switching on again takes a new picture at once, while switching off again does nothing, so
    // hideEvent() can call this in either mode.
    if (still == m_still) {
        if (still)
            takePicture();
        return;
    }
    // Set before takePicture(), which returns early while the mode is off.
    m_still = still;
    if (still) {
        qApp->installEventFilter(this);
        takePicture();
        return;
    }
    qApp->removeEventFilter(this);
    m_picture = QImage();
    m_live.clear();
    m_liveRegion = QRegion();
    if (m_livePiece)
        m_livePiece->hide();
    clearMask();
    // Without the picture the widget is translucent again, so Qt has to paint what lies under it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void AlphaLayoutMaskWidget::takePicture()
{
    // Cleared before the early return, so a queued call that arrives after the mode has ended
    // doesn't block later requests.
    m_pictureDue = false;
    QWidget* parent = parentWidget();
    if (!m_still || !parent)
        return;
    const QRect area = geometry();
    const QObjectList& siblings = parent->children();
    // Qt keeps child widgets in stacking order, lowest first, so the widgets with a smaller index
    // are the ones under the mask.
    const int self = static_cast<int>(siblings.indexOf(this));

    QRegion live;
    m_live.clear();
    for (int i = 0; i < self; ++i) {
        if (siblings.at(i)->isWidgetType())
            collectOpaque(static_cast<QWidget*>(siblings.at(i)), parent, area, live, m_live);
    }
    m_liveRegion = live;
    // From the parent's coordinates to the mask's own: with the mask at (100,50), a live widget at
    // (110,60) lands at (10,10).
    const QRegion liveHere = live.translated(-area.topLeft());

    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels: 800x600 at a ratio of 1.5 makes 1200x900. Setting the same ratio
    // on the image lets the painter go on in logical coordinates.
    m_picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    {
        // The window and the widgets below the mask, as the window paints them.
        QPainter painter(&m_picture);
        // render() can deliver pending move and resize events, which eventFilter() would otherwise
        // take for changes and answer with another picture.
        m_taking = true;
        // Without DrawChildren this paints only the parent itself; the loop then adds the siblings
        // below the mask and leaves out the mask and those above.
        parent->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
        for (int i = 0; i < self; ++i) {
            if (!siblings.at(i)->isWidgetType())
                continue;
            auto* widget = static_cast<QWidget*>(siblings.at(i));
            if (widget->isHidden() || widget->isWindow())
                continue;
            // The part of the sibling under the mask, in the sibling's coordinates. With the mask
            // at (100,50) and a 200x100 sibling at (80,70) it starts at (20,0), and the target
            // offset below becomes (0,20).
            const QRect source = area.translated(-widget->pos()) & widget->rect();
            if (source.isEmpty())
                continue;
            widget->render(
                &painter, source.topLeft() + widget->pos() - area.topLeft(), QRegion(source), QWidget::DrawChildren);
        }
        m_taking = false;
    }

    if (liveHere.isEmpty()) {
        if (m_livePiece)
            m_livePiece->hide();
        clearMask();
    } else {
        // Made a sibling of the mask so that it can lie over the live widgets; its own still mode
        // stays off.
        if (!m_livePiece)
            m_livePiece = new AlphaLayoutMaskWidget(parent);
        m_livePiece->setBackgroundColor(m_backgroundColor);
        m_livePiece->setOpacity(m_opacity);
        m_livePiece->setGeometry(area);
        m_livePiece->setMask(liveHere);
        // Right above the mask: whatever lies above it stays above.
        m_livePiece->raise();
        // siblings refers to the parent's current child list, which creating and raising the piece
        // has changed, so the position is looked up again.
        const int at = static_cast<int>(siblings.indexOf(this));
        for (int i = at + 1; i < siblings.size(); ++i) {
            QObject* above = siblings.at(i);
            if (above != m_livePiece && above->isWidgetType()) {
                m_livePiece->stackUnder(static_cast<QWidget*>(above));
                break;
            }
        }
        m_livePiece->show();
        // The exact complement of the piece's mask: an overlap would be dimmed twice, a gap not at
        // all.
        setMask(QRegion(rect()) - liveHere);
    }
    // The picture now supplies the background, so an opacity step needs no repaint of the widgets
    // below.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    update();
}

// Folds a burst of changes into one picture. The queued call also matters because the filter sees
// an event before its receiver has handled it; by the time the call runs, the change is complete.
void AlphaLayoutMaskWidget::pictureLater()
{
    if (m_pictureDue)
        return;
    m_pictureDue = true;
    QMetaObject::invokeMethod(
        this, [this] { takePicture(); }, Qt::QueuedConnection);
}

bool AlphaLayoutMaskWidget::underLiveWidget(const QWidget* widget) const
{
    for (const QPointer<QWidget>& live : m_live) {
        if (live && (live == widget || live->isAncestorOf(widget)))
            return true;
    }
    return false;
}

// Watches the events of the whole application, so the type test comes first to dismiss the bulk of
// them cheaply. It returns false on each path, so no event is withheld from its receiver.
bool AlphaLayoutMaskWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::StyleChange:
    case QEvent::ZOrderChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
        break;
    default:
        return false;
    }
    if (m_taking || !m_still || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QWidget* parent = parentWidget();
    if (widget == this || widget == m_livePiece || widget->isWindow() || !parent || widget->window() != parent->window()
        || underLiveWidget(widget))
        return false;
    QRect r(widget->mapTo(parent, QPoint(0, 0)), widget->size());
    // Covers the old place as well as the new one: a widget 50 wide moved from x=10 to x=30 gives
    // a range 70 wide from x=10. Otherwise a widget leaving the mask's area would stay in the
    // picture.
    if (event->type() == QEvent::Move)
        r |= r.translated(static_cast<QMoveEvent*>(event)->oldPos() - widget->pos());
    else if (event->type() == QEvent::Resize)
        r |= QRect(r.topLeft(), static_cast<QResizeEvent*>(event)->oldSize());
    // What lies in the live part repaints itself (labels over a video).
    if (r.intersects(geometry()) && !QRegion(r & geometry()).subtracted(m_liveRegion).isEmpty())
        pictureLater();
    return false;
}

void AlphaLayoutMaskWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_still)
        pictureLater();
}

void AlphaLayoutMaskWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_still)
        pictureLater();
}

// Showing the mask again doesn't bring the still mode back; the caller has to switch it on anew.
void AlphaLayoutMaskWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setStillBackground(false);
}

void AlphaLayoutMaskWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (m_still && !m_picture.isNull()) {
        // Source mode replaces the pixels, alpha included, instead of blending with what is there.
        // The picture is drawn before setOpacity(), so only the colour fades.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::transparent);
    painter.setBrush(m_backgroundColor);
    painter.fillRect(rect(), m_backgroundColor);
}
