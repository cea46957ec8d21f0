/*
 * Paints the pictures for choosing and checking devices, and passes each to the write callback
 * with its path, logical size and scale. The drop-down arrow, the child and the warning mark are
 * drawn here, while the gear comes from paintGear in ImagePainter.cpp, given this palette's slate.
 * The drawings scale with the size they receive, and the child is built from back to front, so its
 * shapes can't be reordered freely.
 */
#include "DeviceImagePainter.h"
#include "ImagePainter.h"

#include <QPainterPath>

namespace {

const QColor kSlate(0x59, 0x68, 0x76);

// The device lists' drop-down arrow: a slate chevron pointing down.
void paintArrowDown(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // At 10 x 9 the pen is 1.6 wide and the chevron starts at x = 1.2, so its round end stops 0.4
    // pixels from the edge.
    QPen pen(kSlate, s.width() * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath chevron;
    chevron.moveTo(s.width() * 0.12, s.height() * 0.3);
    chevron.lineTo(s.width() * 0.5, s.height() * 0.72);
    chevron.lineTo(s.width() * 0.88, s.height() * 0.3);
    p.drawPath(chevron);
}

// The empty preview's picture: a child's head and shoulders in soft colours; the girl has two pigtails.
void paintChild(QPainter& p, const QSizeF& s, bool boy)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    const QColor tone = boy ? QColor(0x8F, 0xB8, 0xE8) : QColor(0xF2, 0xA7, 0xC3);
    const QColor hair = boy ? QColor(0x5A, 0x7F, 0xB5) : QColor(0xC9, 0x6A, 0x92);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF1, 0xF3, 0xF5));
    p.drawEllipse(QRectF(0, 0, w, h));
    p.setBrush(tone);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, w, h));
    // The shoulders' ellipse goes down to 1.24 of the height; the clip trims it to the round
    // background.
    p.setClipPath(disc);
    p.drawEllipse(QRectF(w * 0.16, h * 0.64, w * 0.68, h * 0.6));
    // Painted before the face, which covers the pigtails' inner sides: they reach to 0.35 of the
    // width and the face begins at 0.30.
    if (!boy) {
        p.setBrush(hair);
        p.drawEllipse(QPointF(w * 0.26, h * 0.42), w * 0.09, w * 0.12);
        p.drawEllipse(QPointF(w * 0.74, h * 0.42), w * 0.09, w * 0.12);
    }
    p.setBrush(QColor(0xFF, 0xE0, 0xC8));
    p.drawEllipse(QPointF(w * 0.5, h * 0.42), w * 0.2, h * 0.2);
    p.setBrush(hair);
    // Half a turn from three o'clock counter-clockwise gives the upper half of the ellipse, with a
    // straight fringe at 0.35 of the height, above the eyes at 0.45. It is slightly wider than the
    // face and starts a little higher, so it caps the head.
    p.drawChord(QRectF(w * 0.29, h * 0.2, w * 0.42, h * 0.3), 0, 180 * 16);
    p.setBrush(kSlate);
    p.drawEllipse(QPointF(w * 0.43, h * 0.45), w * 0.02, w * 0.02);
    p.drawEllipse(QPointF(w * 0.57, h * 0.45), w * 0.02, w * 0.02);
}

// The failed preview's mark: a red disc with a white exclamation mark.
void paintWarning(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x04, 0x04));
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, s.height() - 1));
    p.setBrush(Qt::white);
    // The corner radius is half the bar's width, which rounds both ends fully. At 16 pixels the
    // bar runs from y = 3.2 to 9.6 and the dot is centred at 12.
    p.drawRoundedRect(QRectF(w * 0.43, s.height() * 0.2, w * 0.14, s.height() * 0.4), w * 0.07, w * 0.07);
    p.drawEllipse(QPointF(w * 0.5, s.height() * 0.75), w * 0.08, w * 0.08);
}

} // namespace

bool DeviceImagePainter::writeAll(const Write& write)
{
    using P = QPainter;
    using S = QSizeF;
    const QString image = QStringLiteral("new/icon/image/");
    // Each write runs even after an earlier one failed; ok only remembers that something went
    // wrong.
    bool ok = true;
    ok &= write(image + "setting.png", QSize(24, 24), 2, [](P& p, const S& s) { paintGear(p, s, kSlate); });
    ok &= write(image + "arrowdown.png", QSize(10, 9), 2, paintArrowDown);
    ok &= write(image + "VEmptyImageM.png", QSize(110, 110), 2, [](P& p, const S& s) { paintChild(p, s, true); });
    ok &= write(image + "VEmptyImageF.png", QSize(110, 110), 2, [](P& p, const S& s) { paintChild(p, s, false); });
    ok &= write(image + "warning.png", QSize(16, 16), 2, paintWarning);
    return ok;
}
