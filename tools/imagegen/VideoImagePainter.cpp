/*
 * Draws small white symbols and one orange disc icon as vector shapes, so the same code serves
 * different pixel sizes. The entry point passes a relative path, a size, a scale of 2 and a
 * painter to the callback for each image, and combines the results. The painters share no state
 * and mostly place their points as fractions of the size they are given.
 */
#include "VideoImagePainter.h"
#include "ImagePainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace {

// The camera overlay's camera icon: a white camera body with its lens.
void paintCamera(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, h * 0.15, w * 0.68, h * 0.7), h * 0.14, h * 0.14);
    QPainterPath lens;
    // The wedge starts at 0.72 of the width, just right of the body: at width 20 the body ends at
    // 14.1 and the wedge begins at 14.4, leaving a thin gap.
    lens.moveTo(w * 0.72, h * 0.42);
    lens.lineTo(w - 0.5, h * 0.2);
    lens.lineTo(w - 0.5, h * 0.8);
    lens.lineTo(w * 0.72, h * 0.58);
    lens.closeSubpath();
    p.drawPath(lens);
    p.setBrush(QColor(0x3C, 0x17, 0xA3));
    p.drawEllipse(QPointF(w * 0.34, h * 0.5), h * 0.16, h * 0.16);
}

// The speaker test's play mark: a white triangle pointing right.
void paintTriangle(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath t;
    t.moveTo(s.width() * 0.12, 0);
    t.lineTo(s.width(), s.height() / 2);
    t.lineTo(s.width() * 0.12, s.height());
    t.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(t);
}

// The speaker test's stop mark: a white square with soft corners.
void paintStop(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(QPointF(0, 0), s), s.width() * 0.15, s.width() * 0.15);
}

// The speaker check's title icon: an orange disc with a speaker and two sound waves.
void paintSpeakerTip(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The width serves for both axes here, so the image has to be square.
    const qreal w = s.width();
    QLinearGradient disc(0, 0, 0, w);
    disc.setColorAt(0, QColor(0xFF, 0xC2, 0x07));
    disc.setColorAt(1, QColor(0xFA, 0x9A, 0x25));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, w - 1));
    QPainterPath speaker;
    speaker.moveTo(w * 0.22, w * 0.4);
    speaker.lineTo(w * 0.36, w * 0.4);
    speaker.lineTo(w * 0.52, w * 0.26);
    speaker.lineTo(w * 0.52, w * 0.74);
    speaker.lineTo(w * 0.36, w * 0.6);
    speaker.lineTo(w * 0.22, w * 0.6);
    speaker.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, w * 0.07, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: starting
    // at -50 and spanning 100 gives a wave bulging right. The second arc's box reaches 0.78 of the
    // width instead of 0.64, which puts it outside the first.
    p.drawArc(QRectF(w * 0.4, w * 0.34, w * 0.24, w * 0.32), -50 * 16, 100 * 16);
    p.drawArc(QRectF(w * 0.38, w * 0.24, w * 0.4, w * 0.52), -50 * 16, 100 * 16);
}

} // namespace

bool VideoImagePainter::writeAll(const Write& write)
{
    using P = QPainter;
    using S = QSizeF;
    const QString image = QStringLiteral("new/icon/image/");
    bool ok = true;
    ok &= write(image + "localVideo/camera.png", QSize(20, 16), 2, paintCamera);
    // The lambda binds the colour, since a Paint callback takes only the painter and the size.
    ok &= write(
        image + "localVideo/setting.png", QSize(20, 20), 2, [](P& p, const S& s) { paintGear(p, s, Qt::white); });
    ok &= write(image + "Triangle.png", QSize(8, 8), 2, paintTriangle);
    ok &= write(image + "Rectangle.png", QSize(8, 8), 2, paintStop);
    ok &= write(image + "icon_tip.png", QSize(24, 24), 2, paintSpeakerTip);
    return ok;
}
