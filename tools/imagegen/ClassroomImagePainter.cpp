/*
 * Draws the classroom pictures from vector shapes, so no source artwork is needed. writeAll pairs
 * a path, a logical size and the scale 2 with a paint function and hands them to the write
 * callback, which supplies the QPainter and the size to draw in. The paint functions place their
 * shapes mostly as fractions of that size, and lambdas fix the extra arguments such as lit,
 * pressed or the avatar's colours. Later shapes cover earlier ones, and pen and brush stay set
 * until replaced, so the order of calls inside a paint function matters.
 */
#include "ClassroomImagePainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kGold(0xFF, 0xC8, 0x2E);
const QColor kGoldDeep(0xF5, 0x9A, 0x10);
const QColor kLilac(0xA0, 0x85, 0xEB);
const QColor kPurple(0x57, 0x3B, 0xA3);
const QColor kPurpleDeep(0x3C, 0x17, 0xA3);
const QColor kOrange(0xFF, 0x74, 0x00);
const QColor kOrangeLight(0xFF, 0x9A, 0x3C);

// Puts ten points 36 degrees apart, outer and inner radius in turn. The radius is half the shorter
// side, so the star keeps its shape in a rectangle that isn't square. A five-pointed star reaches
// its full radius at the top but only about 0.81 of it at the bottom; the shift down by 0.08 of
// the radius evens that out, to about 0.92 above the centre and 0.89 below.
QPainterPath starPath(const QRectF& r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const qreal outer = qMin(r.width(), r.height()) / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Painter coordinates grow downwards, so -90 degrees is straight up: i = 0 is the top tip
        // and i = 5 is the notch at the bottom.
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const qreal rad = i % 2 ? inner : outer;
        const QPointF pt(c.x() + rad * qCos(a), c.y() + rad * qSin(a) + outer * 0.08);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    // Closing the path gives the top tip a round join like the other corners instead of two loose
    // line ends.
    path.closeSubpath();
    return path;
}

void paintStar(QPainter& p, const QSizeF& s, bool lit)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline. At 40 x 38 the rectangle is 37 x 36 and the outer
    // radius 18, so the star runs from about y = 2.4 to y = 35 and half the 1.6 pen still fits
    // inside the image.
    const QPainterPath star = starPath(QRectF(QPointF(1.5, 1), s - QSizeF(3, 2)));
    if (lit) {
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, kGold.lighter(112));
        g.setColorAt(1, kGoldDeep);
        p.setBrush(g);
        p.setPen(QPen(QColor(0xFF, 0xF1, 0xB8), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        p.setBrush(QColor(255, 255, 255, 60));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.drawPath(star);
    if (lit) { // a small shine
        // Without this the shine would get the star's pale outline as well.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QRectF(s.width() * 0.38, s.height() * 0.30, s.width() * 0.10, s.height() * 0.10));
    }
}

void paintBackButton(QPainter& p, const QSizeF& s, bool pressed)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The 3-pixel pen is centred on the disc's edge and reaches 1.5 pixels outwards, so an inset
    // of 2 leaves half a pixel free for the smoothed edge.
    const QRectF disc(2, 2, s.width() - 4, s.height() - 4);
    p.setPen(QPen(kLilac, 3));
    p.setBrush(pressed ? kPurpleDeep : kPurple);
    p.drawEllipse(disc);
    p.setPen(QPen(pressed ? kGold : Qt::white, s.width() * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow's heights are fractions of the width too, which centres it vertically only in a
    // square image, such as the 50 x 50 that writeAll asks for.
    const qreal w = s.width();
    QPainterPath arrow;
    arrow.moveTo(w * 0.55, w * 0.32);
    arrow.lineTo(w * 0.37, w * 0.50);
    arrow.lineTo(w * 0.55, w * 0.68);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

// The pen shared by the line icons, a tenth of the image's width: 2.5 for the 25-pixel switch icon
// and 2.4 for the 24-pixel refresh icon.
QPen iconPen(const QSizeF& s)
{
    return QPen(Qt::white, s.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void paintThemeIcon(QPainter& p, const QSizeF& s)
{
    // A T-shirt: the skins dress the classroom.
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QPainterPath shirt;
    shirt.moveTo(w * 0.36, h * 0.14);
    // The neckline: the curve goes only halfway to its control point, so it dips to 0.21 of the
    // height, not to 0.28.
    shirt.quadTo(w * 0.5, h * 0.28, w * 0.64, h * 0.14);
    shirt.lineTo(w * 0.94, h * 0.32);
    shirt.lineTo(w * 0.82, h * 0.50);
    shirt.lineTo(w * 0.74, h * 0.44);
    shirt.lineTo(w * 0.74, h * 0.88);
    shirt.lineTo(w * 0.26, h * 0.88);
    shirt.lineTo(w * 0.26, h * 0.44);
    shirt.lineTo(w * 0.18, h * 0.50);
    shirt.lineTo(w * 0.06, h * 0.32);
    shirt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(shirt);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(w * 0.5, h * 0.6), w * 0.09, w * 0.09);
}

void paintSwitchIcon(QPainter& p, const QSizeF& s)
{
    // Two opposite arrows: switch the way the class opens.
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    p.setPen(iconPen(s));
    p.setBrush(Qt::NoBrush);
    // The lower arrow is the upper one turned by half a circle about the centre: x becomes 1 - x
    // and y becomes 1 - y, as 0.62, 0.16 becomes 0.38, 0.84. Move a point in one arrow and its
    // partner has to follow.
    p.drawLine(QPointF(w * 0.16, h * 0.34), QPointF(w * 0.80, h * 0.34));
    p.drawLine(QPointF(w * 0.62, h * 0.16), QPointF(w * 0.82, h * 0.34));
    p.drawLine(QPointF(w * 0.84, h * 0.66), QPointF(w * 0.20, h * 0.66));
    p.drawLine(QPointF(w * 0.38, h * 0.84), QPointF(w * 0.18, h * 0.66));
}

void paintFiremanIcon(QPainter& p, const QSizeF& s)
{
    // A life ring: help is near.
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width();
    const QPointF c(w / 2, s.height() / 2);
    // The white ring is drawn whole and the red bands go on top, with the same radius and pen
    // width so that they cover it exactly.
    p.setPen(QPen(Qt::white, w * 0.16));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, w * 0.32, w * 0.32);
    // Flat caps keep each band at its 50 degrees. A round cap would add half the pen width, here
    // about 14 degrees, at both ends and eat up most of the white between the bands.
    p.setPen(QPen(QColor(0xFF, 0x5A, 0x4E), w * 0.16, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(c.x() - w * 0.32, c.y() - w * 0.32, w * 0.64, w * 0.64);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The red
    // bands run 20-70, 110-160, 200-250 and 290-340, leaving 40 degrees of white centred on the
    // right, top, left and bottom.
    for (int i = 0; i < 4; ++i)
        p.drawArc(ring, (20 + i * 90) * 16, 50 * 16);
}

void paintRefreshIcon(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width();
    const QRectF ring(w * 0.2, w * 0.2, w * 0.6, w * 0.6);
    p.setPen(iconPen(s));
    p.setBrush(Qt::NoBrush);
    // Runs counter-clockwise from 60 to 350 degrees and leaves a 70-degree gap at the right. The
    // arc starts at about 0.65, 0.24 of the width, which lies inside the arrowhead drawn below, so
    // a change of the start angle has to move the head too.
    p.drawArc(ring, 60 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(w * 0.66, w * 0.06);
    head.lineTo(w * 0.82, w * 0.26);
    head.lineTo(w * 0.58, w * 0.32);
    head.closeSubpath();
    p.setPen(QPen(Qt::white, w * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(head);
}

void paintSlidePlaceholder(QPainter& p, const QSizeF& s)
{
    // A blackboard on its stand with a star drawn on it.
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    p.setPen(QPen(QColor(0xC9, 0xA8, 0x7C), w * 0.03, Qt::SolidLine, Qt::RoundCap));
    // The legs come before the board, whose lower edge at 0.72 of the height covers their tops at
    // 0.70.
    p.drawLine(QPointF(w * 0.30, h * 0.70), QPointF(w * 0.20, h * 0.96));
    p.drawLine(QPointF(w * 0.70, h * 0.70), QPointF(w * 0.80, h * 0.96));
    const QRectF board(w * 0.08, h * 0.06, w * 0.84, h * 0.66);
    p.setPen(QPen(QColor(0xC9, 0xA8, 0x7C), w * 0.035));
    p.setBrush(QColor(0x2F, 0x5D, 0x50));
    p.drawRoundedRect(board, 8, 8);
    p.setPen(QPen(QColor(255, 255, 255, 200), w * 0.012, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(starPath(QRectF(w * 0.36, h * 0.16, w * 0.28, h * 0.40)));
    p.drawLine(QPointF(w * 0.18, h * 0.62), QPointF(w * 0.34, h * 0.62));
}

void paintReloadButton(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, kOrangeLight);
    g.setColorAt(1, kOrange);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A radius of half the height turns the rectangle into a pill: 20 for the 120 x 40 button.
    // With no outline it can fill the image to its edges.
    p.drawRoundedRect(QRectF(QPointF(0, 0), s), s.height() / 2, s.height() / 2);
}

// A round avatar: a face with hair in the given colour, a collar of the given colour; long hair for the girl, a
// bun and glasses for the teacher.
void paintAvatar(
    QPainter& p, const QSizeF& s, const QColor& background, const QColor& hair, const QColor& collar, int kind)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width();
    // The clip cuts everything that follows to the round picture. The collar needs it most: its
    // ellipse goes down to 1.34 of the width, far below the image. Heights are taken from the
    // width, so the image has to be square.
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, w, w));
    p.setClipPath(clip);
    QRadialGradient bg(w / 2, w * 0.4, w * 0.7);
    bg.setColorAt(0, background.lighter(120));
    bg.setColorAt(1, background);
    p.fillRect(QRectF(0, 0, w, w), bg);
    const QColor skin(0xFF, 0xD9, 0xB8);
    p.setPen(Qt::NoPen);
    // Has to come before collar and face, which then cover its middle and leave hair showing at
    // the sides.
    if (kind == 1) { // long hair behind the face
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(w * 0.22, w * 0.26, w * 0.56, w * 0.56), w * 0.2, w * 0.2);
    }
    p.setBrush(collar);
    p.drawEllipse(QRectF(w * 0.14, w * 0.74, w * 0.72, w * 0.6));
    p.setBrush(skin);
    p.drawEllipse(QRectF(w * 0.30, w * 0.24, w * 0.40, w * 0.46));
    p.setBrush(hair);
    QPainterPath top;
    // One curve goes over the crown and a second comes back as the fringe, ending where the first
    // began. The crown peaks at 0.23 of the width, just above the face's top at 0.24, so no skin
    // shows over the hair.
    top.moveTo(w * 0.28, w * 0.44);
    top.cubicTo(w * 0.26, w * 0.16, w * 0.74, w * 0.16, w * 0.72, w * 0.44);
    top.cubicTo(w * 0.62, w * 0.30, w * 0.42, w * 0.36, w * 0.28, w * 0.44);
    p.drawPath(top);
    // The bun uses the hair brush still set, and its lower edge at 0.25 overlaps the crown.
    if (kind == 2)
        p.drawEllipse(QPointF(w * 0.5, w * 0.17), w * 0.08, w * 0.08);
    p.setBrush(QColor(0x3A, 0x2A, 0x4A));
    p.drawEllipse(QPointF(w * 0.42, w * 0.48), w * 0.025, w * 0.03);
    p.drawEllipse(QPointF(w * 0.58, w * 0.48), w * 0.025, w * 0.03);
    if (kind == 2) {
        p.setPen(QPen(QColor(0x3A, 0x2A, 0x4A), w * 0.012));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(w * 0.42, w * 0.48), w * 0.06, w * 0.05);
        p.drawEllipse(QPointF(w * 0.58, w * 0.48), w * 0.06, w * 0.05);
        // The bridge joins the lenses' inner edges, 0.42 + 0.06 and 0.58 - 0.06, so it changes
        // with their centres and radii.
        p.drawLine(QPointF(w * 0.48, w * 0.48), QPointF(w * 0.52, w * 0.48));
    }
    p.setPen(QPen(QColor(0xE0, 0x6A, 0x5A), w * 0.015, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // From 200 to 340 degrees is the lower part of the ellipse, with the middle at the bottom: a
    // smile.
    p.drawArc(QRectF(w * 0.44, w * 0.52, w * 0.12, w * 0.08), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x9E, 0x9E, 120));
    p.drawEllipse(QPointF(w * 0.37, w * 0.57), w * 0.035, w * 0.025);
    p.drawEllipse(QPointF(w * 0.63, w * 0.57), w * 0.035, w * 0.025);
}

} // namespace

bool ClassroomImagePainter::writeAll(const Write& write)
{
    using P = QPainter;
    using S = QSizeF;
    const QString image = QStringLiteral("new/icon/image/");
    // &= on a bool still runs the call on its right when ok is already false, so one failed image
    // doesn't keep the later ones from being written; the result is true only if every write
    // succeeded.
    bool ok = true;
    ok &= write(image + "button_back.png", QSize(50, 50), 2, [](P& p, const S& s) { paintBackButton(p, s, false); });
    ok &= write(image + "button_back_s.png", QSize(50, 50), 2, [](P& p, const S& s) { paintBackButton(p, s, true); });
    ok &= write(image + "star_light.png", QSize(40, 38), 2, [](P& p, const S& s) { paintStar(p, s, true); });
    ok &= write(image + "star_grey.png", QSize(40, 38), 2, [](P& p, const S& s) { paintStar(p, s, false); });
    ok &= write(image + "button_theme.png", QSize(25, 26), 2, paintThemeIcon);
    ok &= write(image + "button_switch.png", QSize(25, 26), 2, paintSwitchIcon);
    ok &= write(image + "button_fireman.png", QSize(24, 24), 2, paintFiremanIcon);
    ok &= write(image + "button_refresh.png", QSize(24, 24), 2, paintRefreshIcon);
    ok &= write(image + "ppt-loading.png", QSize(200, 150), 2, paintSlidePlaceholder);
    ok &= write(image + "reloadPPT.png", QSize(120, 40), 2, paintReloadButton);
    ok &= write(image + "videoBoy.png", QSize(160, 160), 2, [](P& p, const S& s) {
        paintAvatar(p, s, QColor(0x7F, 0xB8, 0xF0), QColor(0x4A, 0x33, 0x2A), QColor(0x3D, 0x7E, 0xE0), 0);
    });
    ok &= write(image + "videoGirl.png", QSize(160, 160), 2, [](P& p, const S& s) {
        paintAvatar(p, s, QColor(0xF5, 0xB0, 0xC8), QColor(0x5A, 0x36, 0x2A), QColor(0xE8, 0x5C, 0x8E), 1);
    });
    ok &= write(image + "videoTeacher.png", QSize(160, 160), 2,
        [](P& p, const S& s) { paintAvatar(p, s, QColor(0xB7, 0xA4, 0xF0), QColor(0x33, 0x26, 0x22), kPurple, 2); });
    return ok;
}
