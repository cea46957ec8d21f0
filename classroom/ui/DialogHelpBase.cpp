/*
 * Draws a speech bubble, places it below its anchor button and closes it when focus goes
 * elsewhere. show sizes the dialog to its content, positions it, displays it and takes the focus;
 * taking it matters because event closes the bubble on losing it. paintEvent lays a body shape
 * over a slightly larger rim shape. The static helpers give derived bubbles a common look.
 */
#include "DialogHelpBase.h"

#include "ResourceNames.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

const QColor kRim(160, 133, 235);
const QColor kBody(87, 59, 163);

} // namespace

DialogHelpBase::DialogHelpBase(QWidget* parent, QPushButton* anchor)
    : CDialogBase(parent)
    , m_anchor(anchor)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Leaves the area around the rounded corners and the arrow see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

DialogHelpBase::~DialogHelpBase() = default;

QString DialogHelpBase::helpButtonStyleSheet()
{
    return QStringLiteral("QPushButton { font:14px; color:#FFFFFF; border-image: url(%1);\n"
                          "padding-bottom: 4px;}\n"
                          "QPushButton:hover { border-image: url(%2);}\n"
                          "QPushButton:!enabled { border-image: url(%3); }")
        .arg(QLatin1String(ResourceNames::HelpButton), QLatin1String(ResourceNames::HelpButtonHover),
            QLatin1String(ResourceNames::HelpButtonDisabled));
}

QWidget* DialogHelpBase::newLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color:#6A54A5;"));
    return line;
}

void DialogHelpBase::keepFocusOnBubble(QWidget* button)
{
    button->setFocusPolicy(Qt::TabFocus);
}

void DialogHelpBase::show()
{
    // Must precede the positioning, which uses the dialog's width.
    adjustSize();
    autoReposPosition();
    CDialogBase::show();
    setFocus(Qt::ActiveWindowFocusReason);
}

void DialogHelpBase::autoReposPosition()
{
    // The QPointer turns null when the button is destroyed; the bubble then stays where it is.
    if (!m_anchor)
        return;
    // For a 100 by 40 anchor at global (500, 100) the corner is (599, 139); a bubble 200 wide then
    // goes to (399, 180), its right edge in line with the anchor's.
    const QPoint corner = m_anchor->mapToGlobal(QPoint(m_anchor->width() - 1, m_anchor->height() - 1));
    move(corner.x() - width(), corner.y() + 41);
}

bool DialogHelpBase::event(QEvent* event)
{
    const bool handled = CDialogBase::event(event);
    if (event->type() == QEvent::FocusOut) {
        // Focus that moves to a part of the bubble stays in it; anywhere else closes the bubble.
        QWidget* now = QApplication::focusWidget();
        // A null focus widget, as when another application becomes active, also counts as leaving.
        if (!now || !isAncestorOf(now))
            close();
    }
    return handled;
}

void DialogHelpBase::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRegion(event->region());
    p.setPen(Qt::NoPen);
    // x is the arrow's left foot. At a width of 200 the feet lie at 166 and 190 and the tip at
    // 178, 22 pixels from the right edge.
    const qreal w = width(), h = height(), x = w - 34;

    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 6, w, h - 6), 18, 18);
    outer.addPolygon(QPolygonF({ QPointF(x, 12), QPointF(x + 12, 0), QPointF(x + 24, 12) }));
    // Arrow and panel overlap between y 6 and 12; the default odd-even rule would leave a hole
    // there.
    outer.setFillRule(Qt::WindingFill);
    p.fillPath(outer, kRim);

    QPainterPath inner;
    // Inset by 4 pixels on all sides of the outer panel, which leaves the rim visible as a border.
    inner.addRoundedRect(QRectF(4, 10, w - 8, h - 14), 16, 16);
    inner.addPolygon(QPolygonF({ QPointF(x + 2.5, 16), QPointF(x + 12, 5.6), QPointF(x + 21.5, 16) }));
    inner.setFillRule(Qt::WindingFill);
    p.fillPath(inner, kBody);
}
