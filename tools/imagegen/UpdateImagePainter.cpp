/*
 * Turns drawing code into the picture set of the update dialogs. The entry point at the end pairs
 * a name and a pixel size with one of the painters above it and hands the three to a callback,
 * which reports success or failure. The painters keep no state between calls: they set their own
 * antialiasing, pen and brush and work out their shapes from the size they receive.
 */
#include "UpdateImagePainter.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

const QColor kOrange(0xFF, 0x74, 0x00);
const QColor kOrangeLight(0xFF, 0x9A, 0x3C);

void paintRoundIcon(QPainter& p, const QSizeF& s, const QColor& fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, fill.lighter(115));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
}

// The canceled notice's icon: a disc with a white cross.
void paintCanceledIcon(QPainter& p, const QSizeF& s)
{
    paintRoundIcon(p, s, kOrange);
    // Both axes use fractions of the width, so the cross is centred only on a square image: at 36
    // by 36 it runs from 12.24 to 23.76.
    const qreal a = s.width() * 0.34, b = s.width() * 0.66;
    p.setPen(QPen(Qt::white, s.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

// The latest-version notice's icon: a disc with a white tick.
void paintLatestIcon(QPainter& p, const QSizeF& s)
{
    paintRoundIcon(p, s, kOrange);
    QPainterPath tick;
    tick.moveTo(s.width() * 0.28, s.height() * 0.52);
    tick.lineTo(s.width() * 0.44, s.height() * 0.67);
    tick.lineTo(s.width() * 0.72, s.height() * 0.36);
    p.setPen(QPen(Qt::white, s.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The disc's gradient brush is still set, and drawPath would fill the open tick with it as if
    // it were closed.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// A notice's pill: white with a thin warm rim and a soft shadow line below.
void paintNoticeBackground(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The extra pixel below leaves room for the shadow: at height 47 the pill ends at 45 and the
    // shadow at 46.5.
    const QRectF pill(1, 1, s.width() - 2, s.height() - 3);
    const qreal r = pill.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 72, 88, 40));
    p.drawRoundedRect(pill.translated(0, 1.5), r, r);
    p.setBrush(QColor(0xFF, 0xFB, 0xF7));
    p.setPen(QPen(QColor(0xFF, 0xD9, 0xB8), 1));
    p.drawRoundedRect(pill, r, r);
}

// The progress bar's frame: a pale rounded track with an inner rim.
void paintProgressFrame(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-wide pen straddles the outline, so the half-pixel inset makes the rim cover whole pixels
    // and stay inside the image.
    const QRectF track(0.5, 0.5, s.width() - 1, s.height() - 1);
    const qreal r = track.height() / 2;
    p.setPen(QPen(QColor(0xD5, 0xE3, 0xEE), 1));
    p.setBrush(QColor(0xF2, 0xF7, 0xFB));
    p.drawRoundedRect(track, r, r);
}

// The progress bar's fill (stretched with 5-pixel borders): an orange gradient with a light top.
void paintProgressFill(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF bar(0, 0, s.width(), s.height());
    const qreal r = s.height() / 2;
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, kOrangeLight);
    g.setColorAt(1, kOrange);
    p.setBrush(g);
    p.drawRoundedRect(bar, r, r);
    // The shine reaches zero alpha at half height, so the lower edge of its shape, one pixel
    // further down, doesn't show.
    QLinearGradient shine(0, 0, 0, s.height() / 2);
    shine.setColorAt(0, QColor(255, 255, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(2, 1, s.width() - 4, s.height() / 2), r / 2, r / 2);
}

} // namespace

bool UpdateImagePainter::writeAll(const WriteBoth& writeBoth)
{
    bool ok = true;
    // &= doesn't short-circuit, so a failed image still lets the later ones be written, while the
    // result stays false.
    ok &= writeBoth(QStringLiteral("tip_2"), QSize(36, 36), paintCanceledIcon);
    ok &= writeBoth(QStringLiteral("tip_3"), QSize(25, 25), paintLatestIcon);
    ok &= writeBoth(QStringLiteral("bk_update_ed"), QSize(283, 47), paintNoticeBackground);
    ok &= writeBoth(QStringLiteral("bk_update_cancel"), QSize(355, 47), paintNoticeBackground);
    ok &= writeBoth(QStringLiteral("bk_progress"), QSize(377, 20), paintProgressFrame);
    ok &= writeBoth(QStringLiteral("bk_progress_fore"), QSize(40, 14), paintProgressFill);
    return ok;
}
