/*
 * Paints the small marks of the help popups and the banner's bell, and hands each to the write
 * callback at scale 2. The positions are mostly fractions of the image size, so a drawing follows
 * a changed size. The two issue marks fill the same outer circle, which lets one replace the other
 * without a jump.
 */
#include "HelpImagePainter.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

const QColor kLilac(0xC9, 0xB8, 0xF5);
const QColor kGreen(0x3D, 0xD6, 0x8C);
const QColor kGreenDeep(0x1F, 0xA8, 0x66);
const QColor kAmber(0xFF, 0xA2, 0x00);
const QColor kRed(0xF7, 0x78, 0x45);

// An issue not ticked: a light ring on the purple popup.
void paintHelpMark(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = s.width() * 0.1;
    p.setPen(QPen(kLilac, pen));
    p.setBrush(QColor(255, 255, 255, 30));
    // The pen straddles the ellipse, so the inset is half its width plus half a pixel. At 16
    // pixels the pen is 1.6, the ellipse goes from 1.3 to 14.7 and the ring's outer edge from 0.5
    // to 15.5, the same as the ticked disc.
    p.drawEllipse(QRectF(pen / 2 + 0.5, pen / 2 + 0.5, s.width() - pen - 1, s.height() - pen - 1));
}

// An issue ticked: a green disc with a white tick.
void paintTick(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kGreen);
    g.setColorAt(1, kGreenDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
    QPainterPath tick;
    tick.moveTo(w * 0.27, h * 0.52);
    tick.lineTo(w * 0.44, h * 0.69);
    tick.lineTo(w * 0.74, h * 0.35);
    p.setPen(QPen(Qt::white, w * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The disc's brush is still set, and drawPath would also fill the open tick, as if its ends
    // were joined.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// The help banner's alarm: a bell with a clapper and two sound strokes.
void paintAlarm(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QPainterPath bell;
    // The outline goes down the left side, along the rim and up the right side. Both halves mirror
    // each other about 0.5 of the width, 0.27 against 0.73 and 0.19 against 0.81, so a change on
    // one side needs its counterpart.
    bell.moveTo(w * 0.5, h * 0.16);
    bell.cubicTo(w * 0.30, h * 0.16, w * 0.27, h * 0.34, w * 0.27, h * 0.50);
    bell.lineTo(w * 0.27, h * 0.62);
    bell.lineTo(w * 0.19, h * 0.74);
    bell.lineTo(w * 0.81, h * 0.74);
    bell.lineTo(w * 0.73, h * 0.62);
    bell.lineTo(w * 0.73, h * 0.50);
    bell.cubicTo(w * 0.73, h * 0.34, w * 0.70, h * 0.16, w * 0.5, h * 0.16);
    bell.closeSubpath();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kAmber.lighter(115));
    g.setColorAt(1, kRed);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(bell);
    // The knob reuses the bell's gradient, which spans the whole image, so the colours run on
    // without a seam where the two overlap.
    p.drawEllipse(QRectF(w * 0.43, h * 0.08, w * 0.14, h * 0.12));
    p.setBrush(kRed.darker(115));
    p.drawEllipse(QRectF(w * 0.41, h * 0.76, w * 0.18, h * 0.12));
    p.setPen(QPen(kRed, w * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The left stroke covers 120 to 240 degrees, centred on the left side, and the right one -60
    // to 60, centred on the right, so both curve away from the bell.
    p.drawArc(QRectF(w * 0.04, h * 0.22, w * 0.2, h * 0.36), 120 * 16, 120 * 16);
    p.drawArc(QRectF(w * 0.76, h * 0.22, w * 0.2, h * 0.36), -60 * 16, 120 * 16);
}

} // namespace

bool HelpImagePainter::writeAll(const Write& write)
{
    const QString image = QStringLiteral("new/icon/image/");
    // The calls don't depend on each other, and a failed one leaves the rest to be tried.
    bool ok = true;
    ok &= write(image + "helpIcon.png", QSize(16, 16), 2, paintHelpMark);
    ok &= write(image + "right.png", QSize(16, 16), 2, paintTick);
    ok &= write(image + "helpAlarm.png", QSize(24, 24), 2, paintAlarm);
    return ok;
}
