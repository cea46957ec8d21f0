/*
 * Generates the program's PNG images. ImagePainter::write is the one way out for writeAll: it
 * makes a transparent image, scales the painter so that paint functions work in logical pixels,
 * and saves under the output root. writeAll paints the shared buttons, icons and backgrounds
 * itself, then lends write, or writeBoth for the update images, to the other painter classes as a
 * callback. The waiting animation's frames take their own path through writeWaitingFrames.
 * blurImage and paintGear stand outside the unnamed namespace so that other source files can call
 * them too.
 */
#include "ImagePainter.h"
#include "ChatImagePainter.h"
#include "ClassroomImagePainter.h"
#include "DeviceImagePainter.h"
#include "HelpImagePainter.h"
#include "MvpImagePainter.h"
#include "PeripheryImagePainter.h"
#include "ThemePickerImagePainter.h"
#include "UpdateImagePainter.h"
#include "VideoImagePainter.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kOrange(0xFF, 0x74, 0x00);
const QColor kOrangeLight(0xFF, 0x9A, 0x3C);
const QColor kOrangeDeep(0xE0, 0x5F, 0x00);
const QColor kSlate(0x59, 0x68, 0x76);

// One look of paintButton: the two ends of the face's gradient and the strip that shows below it.
// The palettes below fill it by position, so the order of the members matters.
struct ButtonColors
{
    QColor top, bottom, edge;
};

// A rounded button face with a thin darker edge below it (the text sits 4 px above the centre).
void paintButton(QPainter& p, const QSizeF& s, const ButtonColors& c)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the height of the outer shape, which makes the button a pill: 19 for a button 40 high.
    const qreal radius = s.height() / 2 - 1;
    const QRectF outer(1, 1, s.width() - 2, s.height() - 2);
    p.setBrush(c.edge);
    p.drawRoundedRect(outer, radius, radius);
    // The face is 3 pixels shorter than the shape under it, and that difference is the visible
    // edge. On a 40-pixel button the edge's shape spans y = 1 to 39 and the face y = 1 to 36.
    const QRectF face(outer.x(), outer.y(), outer.width(), outer.height() - 3);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    p.setBrush(g);
    p.drawRoundedRect(face, radius, radius);
    // A soft highlight along the top.
    QLinearGradient shine(face.topLeft(), QPointF(face.left(), face.center().y()));
    // The highlight fades to nothing at the face's middle, which is also where its rectangle ends
    // (y = 18.5 on a 40-pixel button), so it leaves no line across the button.
    shine.setColorAt(0, QColor(255, 255, 255, 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(face.adjusted(3, 1, -3, -face.height() / 2), radius - 3, radius - 3);
}

// These palettes copy the oranges defined above, and objects of one source file are initialised in
// the order of their definition, so they have to stay below them.
const ButtonColors kOrangeButton { kOrangeLight, kOrange, kOrangeDeep };
const ButtonColors kOrangePressed { QColor(0xF0, 0x6A, 0x00), kOrangeDeep, QColor(0xC2, 0x52, 0x00) };
const ButtonColors kOrangeHover { QColor(0xFF, 0xAE, 0x5C), QColor(0xFF, 0x86, 0x1A), kOrangeDeep };
const ButtonColors kGreyButton { QColor(0xCA, 0xD2, 0xDA), QColor(0xB3, 0xBD, 0xC7), QColor(0x98, 0xA4, 0xB0) };
const ButtonColors kGreyPressed { QColor(0xAD, 0xB7, 0xC1), QColor(0x9C, 0xA7, 0xB3), QColor(0x86, 0x92, 0x9E) };
const ButtonColors kPurpleButton { QColor(0x9F, 0x82, 0xFF), QColor(0x7B, 0x5C, 0xF0), QColor(0x5E, 0x41, 0xD0) };
const ButtonColors kPurpleHover { QColor(0xB2, 0x98, 0xFF), QColor(0x8C, 0x6E, 0xFF), QColor(0x5E, 0x41, 0xD0) };

// The round base of the exit, tip, question and no-network pictures, slightly lighter at the top.
// It leaves its gradient brush set and the pen off, so whatever is drawn on it must choose its
// own.
void paintDisc(QPainter& p, const QSizeF& s, const QColor& fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, fill.lighter(112));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
}

void paintGlyphText(QPainter& p, const QSizeF& s, const QString& text)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The font follows the image's height, so the same function serves both uses: 16 pixels on the
    // 24-pixel question icon and 204 on the 300-pixel error picture.
    font.setPixelSize(qRound(s.height() * 0.68));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, text);
}

// Traffic-light caption button: a disc, with its symbol while hovered or pressed.
void paintCaption(QPainter& p, const QSizeF& s, QColor fill, QColor rim, int symbol, bool withSymbol)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 0.8));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    if (!withSymbol)
        return;
    QPen pen(QColor(0, 0, 0, 150), 1.3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The symbol's box, from 0.32 to 0.68 of the width: 3.84 to 8.16 on the 12-pixel button, with
    // the middle at 6.
    const qreal a = s.width() * 0.32, b = s.width() * 0.68, m = s.width() / 2;
    if (symbol == 0) { // close
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(a, b), QPointF(b, a));
    } else if (symbol == 1) { // minimise
        p.drawLine(QPointF(a - 0.5, m), QPointF(b + 0.5, m));
    } else { // full screen: two corner triangles
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        // The second triangle is the first one turned by half a circle. Their long sides face each
        // other and leave a diagonal gap of almost 3 pixels on a 12-pixel button.
        p.drawPolygon(QPolygonF({ QPointF(a - 0.4, a - 0.4), QPointF(m + 0.6, a - 0.4), QPointF(a - 0.4, m + 0.6) }));
        p.drawPolygon(QPolygonF({ QPointF(b + 0.4, b + 0.4), QPointF(m - 0.6, b + 0.4), QPointF(b + 0.4, m - 0.6) }));
    }
}

// The white panel of every pop window with its soft shadow; the nine-patch corners are 20 x 20 pixels.
void paintPopShadow(QPainter& p, const QSizeF& s)
{
    // The margin around the panel is room for the shadow: 10 at the sides, 9 above and 11 below,
    // as the shadow falls downwards. On the 514 x 250 canvas the shadow's shape ends at y = 240,
    // and three blur passes of radius 3 spread it by at most 9 more, to 249.
    const QRectF panel(10, 9, s.width() - 20, s.height() - 20);
    QImage shadow(s.toSize(), QImage::Format_ARGB32);
    shadow.fill(Qt::transparent);
    {
        // The shadow is painted into an image of its own because only it gets blurred. The inner
        // block ends this painter before blurImage reads and changes the pixels.
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(60, 72, 88, 70));
        sp.drawRoundedRect(panel.translated(0, 2).adjusted(1, 1, -1, -1), 10, 10);
    }
    blurImage(shadow, 3);
    p.drawImage(0, 0, shadow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(panel, 10, 10);
}

void paintPopClose(QPainter& p, const QSizeF& s, bool pressed)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s.width() / 2, s.height() / 2);
    // The disc takes only half of the image's width; the rest is space for the glow. At 50 pixels
    // the radius is 12.5 and the glow, 5 wider and set 1.5 lower, ends at y = 44.
    const qreal r = s.width() * 0.25;
    QRadialGradient glow(c + QPointF(0, 1.5), r + 5);
    // The gradient keeps its first colour up to 0.7 of the radius, about 12 of 17.5 pixels. The
    // fading therefore begins near the disc's edge, and the full shade stays mostly hidden under
    // the disc.
    glow.setColorAt(0.7, QColor(60, 72, 88, 60));
    glow.setColorAt(1, QColor(60, 72, 88, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c + QPointF(0, 1.5), r + 5, r + 5);
    p.setBrush(pressed ? kOrange : Qt::white);
    p.setPen(QPen(pressed ? kOrangeDeep : QColor(0xE3, 0xE7, 0xEB), 1));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(pressed ? Qt::white : QColor(0x8E, 0x9A, 0xA5), 2, Qt::SolidLine, Qt::RoundCap));
    const qreal d = r * 0.42;
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
}

void paintExitIcon(QPainter& p, const QSizeF& s)
{
    paintDisc(p, s, kOrange);
    const QPointF c(s.width() / 2, s.height() / 2 + 0.5);
    const qreal r = s.width() * 0.24;
    p.setPen(QPen(Qt::white, s.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A power symbol: the arc starts at 120 degrees and turns 300 counter-clockwise, to end at 60.
    // That leaves a gap of 60 degrees centred on the top, where the upright bar passes through.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 120 * 16, 300 * 16);
    p.drawLine(QPointF(c.x(), c.y() - r * 1.35), QPointF(c.x(), c.y() - r * 0.2));
}

void paintTipIcon(QPainter& p, const QSizeF& s)
{
    paintDisc(p, s, kOrange);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal w = s.width() * 0.11, cx = s.width() / 2;
    // Half the width as corner radius makes the bar's ends round. The dot below is a little wider
    // than the bar, 1.3 times its width.
    p.drawRoundedRect(QRectF(cx - w / 2, s.height() * 0.22, w, s.height() * 0.36), w / 2, w / 2);
    p.drawEllipse(QPointF(cx, s.height() * 0.72), w * 0.65, w * 0.65);
}

void paintAppIcon(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(s.width() * 0.06, s.height() * 0.06, s.width() * 0.88, s.height() * 0.88);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kOrangeLight);
    g.setColorAt(1, kOrange);
    p.setBrush(g);
    p.drawRoundedRect(r, s.width() * 0.2, s.width() * 0.2);
    // An open book with a star above it.
    p.setBrush(Qt::white);
    // The spine is at cx, each page is wing wide, and top and bottom are the heights the page
    // curves bend around.
    const qreal cx = s.width() / 2, top = s.height() * 0.5, bottom = s.height() * 0.76, wing = s.width() * 0.27;
    QPainterPath book;
    // Starts at the top of the spine, goes round the left page, back to the spine at the bottom
    // and round the right page. The right side repeats the left side's numbers with the sign of
    // the x offset turned and the points in reverse order, so both pages have to be edited
    // together.
    book.moveTo(cx, top + s.height() * 0.03);
    book.cubicTo(cx - wing * 0.5, top - s.height() * 0.04, cx - wing, top, cx - wing, top + s.height() * 0.02);
    book.lineTo(cx - wing, bottom);
    book.cubicTo(cx - wing * 0.6, bottom - s.height() * 0.04, cx - wing * 0.2, bottom - s.height() * 0.02, cx,
        bottom + s.height() * 0.02);
    book.cubicTo(
        cx + wing * 0.2, bottom - s.height() * 0.02, cx + wing * 0.6, bottom - s.height() * 0.04, cx + wing, bottom);
    book.lineTo(cx + wing, top + s.height() * 0.02);
    book.cubicTo(cx + wing, top, cx + wing * 0.5, top - s.height() * 0.04, cx, top + s.height() * 0.03);
    p.drawPath(book);
    // The spine is drawn in the background's orange over the white book, and this splits it into
    // two pages.
    p.setPen(QPen(kOrange, s.width() * 0.018));
    p.drawLine(QPointF(cx, top + s.height() * 0.05), QPointF(cx, bottom - s.height() * 0.01));
    p.setPen(Qt::NoPen);
    QPolygonF star;
    const QPointF sc(cx, s.height() * 0.3);
    for (int i = 0; i < 10; ++i) {
        // Even points are the tips and odd ones the notches: radii of about 28 and 11.5 pixels on
        // the 256-pixel icon. The first angle, minus a quarter turn, points up.
        const qreal radius = (i % 2 ? 0.045 : 0.11) * s.width();
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        star << sc + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    p.setBrush(QColor(0xFF, 0xF1, 0xD6));
    p.drawPolygon(star);
}

void paintClassroomBackground(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, s.width(), s.height());
    g.setColorAt(0, QColor(0x3B, 0x30, 0x8F));
    g.setColorAt(1, QColor(0x58, 0x47, 0xC0));
    p.fillRect(QRectF(QPointF(0, 0), s), g);
    p.setPen(Qt::NoPen);
    // Two soft planets near the corners and a scatter of small stars.
    QRadialGradient planet(QPointF(s.width() * 0.12, s.height() * 0.85), s.height() * 0.35);
    planet.setColorAt(0, QColor(255, 255, 255, 26));
    planet.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(planet);
    // The ellipse has the same radius as the gradient, which is fully transparent there, so the
    // planet has no visible rim. The moon below works the same way; change both numbers together.
    p.drawEllipse(planet.center(), s.height() * 0.35, s.height() * 0.35);
    QRadialGradient moon(QPointF(s.width() * 0.88, s.height() * 0.16), s.height() * 0.22);
    moon.setColorAt(0, QColor(0xFF, 0xB0, 0x6B, 40));
    moon.setColorAt(1, QColor(0xFF, 0xB0, 0x6B, 0));
    p.setBrush(moon);
    p.drawEllipse(moon.center(), s.height() * 0.22, s.height() * 0.22);
    // A fixed seed that starts anew on each call: the stars repeat from run to run, and the two
    // copies of this background that writeAll saves look alike.
    quint32 seed = 7;
    auto next = [&seed] {
        // A linear congruential generator. The unsigned product wraps round at 32 bits, which the
        // sequence relies on. The lowest bits of such a generator repeat quickly, so they are
        // shifted out before the rest is reduced to a value from 0 to 0.9999; the first one drawn
        // from seed 7 is 0.7077.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 10000 / 10000.0;
    };
    for (int i = 0; i < 70; ++i) {
        const QPointF at(next() * s.width(), next() * s.height());
        // Gives radii from 0.8 to just under 2.6, and the next line an opacity from 40 to 129.
        const qreal r = 0.8 + next() * 1.8;
        p.setBrush(QColor(255, 255, 255, 40 + int(next() * 90)));
        p.drawEllipse(at, r, r);
    }
}

void paintRocket(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Clouds.
    p.setBrush(QColor(255, 255, 255, 200));
    // The clouds are placed in plain image pixels that fit the 270 x 276 picture, so they must be
    // drawn before the painter is moved and turned.
    for (const QRectF& cloud :
        { QRectF(20, 200, 90, 40), QRectF(70, 185, 80, 50), QRectF(150, 210, 100, 40), QRectF(190, 195, 60, 40) })
        p.drawEllipse(cloud);
    // From here on the rocket is drawn upright around the origin. A point is first scaled, then
    // turned 38 degrees clockwise, then moved to the picture's middle, the reverse of the order of
    // these calls. The nose at 0, -100 thus lands near 185, 67, up and to the right.
    p.translate(s.width() / 2, s.height() / 2 - 6);
    p.rotate(38);
    p.scale(0.82, 0.82);
    // Flame.
    QPainterPath flame;
    // The flame starts at y = 62, a little above the body's end at 66, so the body painted later
    // hides the join. The curve goes halfway to its control point, which puts the tip at y = 96.
    flame.moveTo(-18, 62);
    flame.quadTo(0, 130, 18, 62);
    flame.closeSubpath();
    QLinearGradient fire(0, 60, 0, 120);
    fire.setColorAt(0, QColor(0xFF, 0xD0, 0x4D));
    fire.setColorAt(1, QColor(0xFF, 0x74, 0x00, 40));
    p.setBrush(fire);
    p.drawPath(flame);
    // Fins.
    p.setBrush(QColor(0xFF, 0x74, 0x00));
    // Both fins come before the body, which covers their inner edges.
    p.drawPolygon(QPolygonF({ QPointF(-30, 20), QPointF(-58, 70), QPointF(-26, 60) }));
    p.drawPolygon(QPolygonF({ QPointF(30, 20), QPointF(58, 70), QPointF(26, 60) }));
    // Body.
    QPainterPath body;
    body.moveTo(0, -100);
    body.cubicTo(42, -70, 40, 10, 28, 66);
    body.lineTo(-28, 66);
    body.cubicTo(-40, 10, -42, -70, 0, -100);
    QLinearGradient metal(-40, 0, 40, 0);
    metal.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    metal.setColorAt(1, QColor(0xC9, 0xBB, 0xFF));
    p.setBrush(metal);
    p.setPen(QPen(QColor(0x7B, 0x5C, 0xF0, 150), 2.5));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7B, 0x5C, 0xF0));
    p.drawRect(QRectF(-28, 56, 56, 10));
    // Window.
    p.setBrush(QColor(0x7B, 0x5C, 0xF0));
    p.drawEllipse(QPointF(0, -30), 19, 19);
    p.setBrush(QColor(0xBF, 0xE8, 0xFF));
    p.drawEllipse(QPointF(0, -30), 13, 13);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(-4, -35), 4, 4);
}

// The caption's navigation buttons: a chevron pointing back or forward, or a refresh arc with its arrowhead.
void paintChevron(QPainter& p, const QSizeF& s, const QColor& colour, bool back)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, s.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // near is the x of the two open ends and far that of the tip. The tip is left of them for back
    // and right of them for forward, at 0.36 and 0.64, so the two buttons mirror each other.
    const qreal near = s.width() * (back ? 0.62 : 0.38), far = s.width() * (back ? 0.36 : 0.64);
    p.drawPolyline(QPolygonF(
        { QPointF(near, s.height() * 0.24), QPointF(far, s.height() * 0.5), QPointF(near, s.height() * 0.76) }));
}

void paintRefresh(QPainter& p, const QSizeF& s, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s.width() / 2, s.height() / 2 + 0.5);
    const qreal r = s.width() * 0.27;
    // Flat caps end the arc exactly at its angle, where the arrowhead takes over.
    p.setPen(QPen(colour, s.width() * 0.1, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Counter-clockwise from the top round to the upper right, leaving a gap at the top right.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 100 * 16, 290 * 16);
    // The arrowhead at the arc's end, pointing along the turn.
    const qreal a = qDegreesToRadians(30.0);
    const QPointF end = c + QPointF(std::cos(a) * r, -std::sin(a) * r);
    // Two unit vectors at the arc's end: along follows the counter-clockwise turn and across
    // points away from the centre. The sines and cosines for y are negative because y grows
    // downwards.
    const QPointF along(-std::sin(a), -std::cos(a)), across(std::cos(a), -std::sin(a));
    const qreal h = s.width() * 0.2;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The tip lies 0.75 of h ahead of the arc's end and the base 0.2 of h behind it, so that head
    // and arc overlap without a gap. At 24 pixels h is 4.8: the tip is 3.6 ahead and the base 5.76
    // wide.
    p.drawPolygon(QPolygonF({ end + along * h * 0.75, end - along * h * 0.2 + across * h * 0.6,
        end - along * h * 0.2 - across * h * 0.6 }));
}

// One frame of the waiting animation: twelve dots on a ring, the bright head turning clockwise.
void paintWaiting(QPainter& p, const QSizeF& s, int frame, int frames)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF c(s.width() / 2, s.height() / 2);
    const int dots = 12;
    const qreal ring = s.width() * 0.34;
    // The head's place on the ring, counted in dots; it may fall between two dots. Frame number
    // "frames" would be back at dot 12, which is dot 0, so the animation loops without a jump.
    const qreal head = frame * dots / qreal(frames);
    for (int i = 0; i < dots; ++i) {
        // Adding dots keeps the value positive, as std::fmod takes the sign of its first argument.
        // With the head at dot 3, dot 2 gives 1 and dot 4 gives 11, so the dot just ahead of the
        // head is the one it left longest ago.
        qreal behind = std::fmod(head - i + dots, dots); // 0 for the head, growing backwards
        const qreal t = 1.0 - behind / dots;
        const qreal angle = -M_PI / 2 + i * 2 * M_PI / dots;
        // The dots shrink along the tail: on a 130-pixel frame from a radius of 10.4 at the head
        // to about 5 when a dot is 11 behind.
        const qreal r = s.width() * (0.035 + 0.045 * t);
        // Opaque colours only: the GIF keeps one bit of transparency.
        QColor color = t > 0.9 ? kOrange : QColor::fromRgbF(1.0, 1.0 - 0.25 * (1 - t), 1.0 - 0.1 * (1 - t));
        p.setBrush(color);
        p.drawEllipse(c + QPointF(std::cos(angle) * ring, std::sin(angle) * ring), r, r);
    }
}

} // namespace

// Box blur of the alpha channel (premultiplied image of one colour), three passes approximate a Gaussian.
void blurImage(QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass blurs along the rows and then along the columns. Two one-dimensional blurs
        // give the same box as a square one but read 2 x (2 x radius + 1) pixels for each point
        // instead of the square of it: 14 instead of 49 for radius 3.
        for (int dir = 0; dir < 2; ++dir) {
            // The sums have to read pixels this direction hasn't changed yet. The assignment only
            // shares the data; the first setPixel below gives image its own copy.
            QImage copy = image;
            const int outer = dir == 0 ? h : w, inner = dir == 0 ? w : h;
            for (int o = 0; o < outer; ++o) {
                for (int i = 0; i < inner; ++i) {
                    int sum[4] = { 0, 0, 0, 0 };
                    int count = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        const int j = i + k;
                        // Neighbours outside the image are left out and count shrinks with them:
                        // with radius 3 the first pixel of a row averages 4 values, not 7. The
                        // pixel itself is inside, so count is at least 1 and the division below is
                        // defined.
                        if (j < 0 || j >= inner)
                            continue;
                        const QRgb px = dir == 0 ? copy.pixel(j, o) : copy.pixel(o, j);
                        sum[0] += qRed(px), sum[1] += qGreen(px), sum[2] += qBlue(px), sum[3] += qAlpha(px);
                        ++count;
                    }
                    const QRgb out = qRgba(sum[0] / count, sum[1] / count, sum[2] / count, sum[3] / count);
                    if (dir == 0)
                        image.setPixel(i, o, out);
                    else
                        image.setPixel(o, i, out);
                }
            }
        }
    }
}

// The root is taken without a closing slash, as write puts one between it and the relative path.
ImagePainter::ImagePainter(QString outputRoot)
    : m_root(std::move(outputRoot))
{ }

// A gear with a round hole (the settings buttons' icon).
void paintGear(QPainter& p, const QSizeF& s, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s.width() / 2, s.height() / 2);
    const qreal outer = s.width() * 0.42, inner = s.width() * 0.31;
    QPainterPath gear;
    const int teeth = 8;
    // Four points for each of the 8 teeth, 11.25 degrees apart: two on the outer circle for the
    // flat top, then two on the inner one for the gap. The lines between the pairs form the
    // sloping sides.
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal angle = (i - 1.5) * 2 * M_PI / (teeth * 4);
        const qreal r = (i % 4 < 2) ? outer : inner;
        const QPointF at = c + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        if (i == 0)
            gear.moveTo(at);
        else
            gear.lineTo(at);
    }
    gear.closeSubpath();
    gear.addEllipse(c, s.width() * 0.13, s.width() * 0.13);
    // With this rule the circle inside the gear's outline is enclosed twice and stays unfilled,
    // which makes the hole transparent rather than painted in some background colour.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(colour, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(gear);
}

bool ImagePainter::write(const QString& relativePath, QSize size, int scale, const Paint& paint)
{
    // The size is logical and the file has size times scale pixels: 140 x 40 at scale 2 gives 280
    // x 80. The painter's scale below turns logical pixels into real ones, so fractions of a
    // logical pixel still show at scale 2.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and most paint functions don't cover the whole image.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&image);
        p.scale(scale, scale);
        paint(p, QSizeF(size));
    }
    const QString path = m_root + QLatin1Char('/') + relativePath;
    // Makes the missing folders of the path. A folder that can't be made shows in the result of
    // save, which then fails.
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path, "PNG");
}

// Writes name.png to imgs at single size and to imgs-2 at double size. The && stops after a failed
// first write, so the larger image isn't tried then, unlike the &= chains in writeAll, which go
// on.
bool ImagePainter::writeBoth(const QString& name, QSize size, const Paint& paint)
{
    return write(QStringLiteral("imgs/%1.png").arg(name), size, 1, paint)
        && write(QStringLiteral("imgs-2/%1.png").arg(name), size, 2, paint);
}

bool ImagePainter::writeAll()
{
    using P = QPainter;
    using S = QSizeF;
    // Every call below runs whatever became of the ones before, since &= doesn't skip its right
    // side. One false result is enough to make the return value false, without telling which image
    // failed.
    bool ok = true;
    const QSize button(140, 40);
    ok &= writeBoth("btn_update_n", button, [](P& p, const S& s) { paintButton(p, s, kOrangeButton); });
    ok &= writeBoth("btn_update_s", button, [](P& p, const S& s) { paintButton(p, s, kOrangePressed); });
    ok &= writeBoth("btn_update_later_n", button, [](P& p, const S& s) { paintButton(p, s, kGreyButton); });
    ok &= writeBoth("btn_update_later_s", button, [](P& p, const S& s) { paintButton(p, s, kGreyPressed); });
    ok &= writeBoth("exit", QSize(24, 24), paintExitIcon);
    ok &= writeBoth("tip_1", QSize(24, 24), paintTipIcon);

    const struct
    {
        const char* name;
        QColor fill, rim;
    } lights[] = { { "close", QColor(0xFF, 0x5F, 0x57), QColor(0xE0, 0x44, 0x3E) },
        { "min", QColor(0xFE, 0xBC, 0x2E), QColor(0xDE, 0xA1, 0x23) },
        { "fullscreen", QColor(0x28, 0xC8, 0x40), QColor(0x1A, 0xAB, 0x29) } };
    // The index doubles as paintCaption's symbol: 0 for the cross, 1 for the bar, anything else
    // for the triangles. The rows of lights therefore have to keep this order.
    for (int i = 0; i < 3; ++i) {
        const auto& l = lights[i];
        const QString base = QStringLiteral("mac_%1_").arg(l.name);
        ok &= writeBoth(
            base + "n", QSize(12, 12), [l, i](P& p, const S& s) { paintCaption(p, s, l.fill, l.rim, i, false); });
        ok &= writeBoth(
            base + "h", QSize(12, 12), [l, i](P& p, const S& s) { paintCaption(p, s, l.fill, l.rim, i, true); });
        // The pressed image keeps the symbol and darkens both disc and rim, so for "close" the
        // three files are mac_close_n, mac_close_h and mac_close_s.
        ok &= writeBoth(base + "s", QSize(12, 12),
            [l, i](P& p, const S& s) { paintCaption(p, s, l.fill.darker(118), l.rim.darker(118), i, true); });
    }
    // The disabled button shows no symbol, so the 0 passed for it has no effect.
    ok &= writeBoth("mac_disa", QSize(12, 12),
        [](P& p, const S& s) { paintCaption(p, s, QColor(0xD6, 0xDA, 0xDE), QColor(0xC2, 0xC7, 0xCC), 0, false); });
    // Navigation buttons of the caption: grey, orange while hovered, deeper orange while pressed.
    const QColor navGrey(0x99, 0x99, 0x99);
    const struct
    {
        const char* suffix;
        QColor colour;
    } navStates[] = { { "", navGrey }, { "_n", navGrey }, { "_h", kOrange }, { "_s", kOrangeDeep } };
    for (const auto& st : navStates) {
        const QColor c = st.colour;
        ok &= writeBoth(QStringLiteral("btn_prew") + st.suffix, QSize(24, 24),
            [c](P& p, const S& s) { paintChevron(p, s, c, true); });
        if (*st.suffix == 0)
            continue; // only the back button has a plain image
        ok &= writeBoth(QStringLiteral("btn_next") + st.suffix, QSize(24, 24),
            [c](P& p, const S& s) { paintChevron(p, s, c, false); });
        ok &= writeBoth(
            QStringLiteral("btn_refresh") + st.suffix, QSize(24, 24), [c](P& p, const S& s) { paintRefresh(p, s, c); });
    }
    ok &= writeBoth("btn_pop_close_n", QSize(50, 50), [](P& p, const S& s) { paintPopClose(p, s, false); });
    ok &= writeBoth("btn_pop_close_s", QSize(50, 50), [](P& p, const S& s) { paintPopClose(p, s, true); });
    // The shadow is a nine-patch with 20-pixel corners in both folders: same geometry, larger canvas.
    ok &= write("imgs/pop_shadow.png", QSize(514, 250), 1, paintPopShadow);
    // Goes through write at scale 1 because writeBoth would double the drawing along with the
    // canvas and turn the corners into 40 pixels.
    ok &= write("imgs-2/pop_shadow.png", QSize(1028, 500), 1, paintPopShadow);

    ok &= write("icon/lumovenxo.png", QSize(256, 256), 1, paintAppIcon);
    const QString image = QStringLiteral("new/icon/image/");
    ok &= write(image + "messagebox/ico_question.png", QSize(24, 24), 2, [](P& p, const S& s) {
        // The disc first: it would cover the question mark otherwise.
        paintDisc(p, s, kOrange);
        paintGlyphText(p, s, QStringLiteral("?"));
    });
    const QSize dlg(120, 40);
    ok &= write(image + "dlg_btn_cancel.png", dlg, 2, [](P& p, const S& s) { paintButton(p, s, kGreyButton); });
    ok &= write(image + "dlg_btn_cancel_s.png", dlg, 2, [](P& p, const S& s) { paintButton(p, s, kGreyPressed); });
    ok &= write(image + "dlg_btn_confirm.png", dlg, 2, [](P& p, const S& s) { paintButton(p, s, kOrangeButton); });
    ok &= write(image + "dlg_btn_confirm_s.png", dlg, 2, [](P& p, const S& s) { paintButton(p, s, kOrangePressed); });
    ok &= write(image + "help/button_help.png", button, 2, [](P& p, const S& s) { paintButton(p, s, kOrangeButton); });
    ok &= write(image + "help/button_help_s.png", button, 2, [](P& p, const S& s) { paintButton(p, s, kOrangeHover); });
    ok &= write(image + "help/button_disable.png", button, 2, [](P& p, const S& s) { paintButton(p, s, kGreyButton); });
    ok &= write(image + "classroom-background.png", QSize(1440, 900), 1, paintClassroomBackground);
    ok &= write(image + "reloadpage/crash_rocket.png", QSize(270, 276), 1, paintRocket);
    ok &= write(image + "reloadpage/crash_recovery_normal.png", QSize(104, 41), 2,
        [](P& p, const S& s) { paintButton(p, s, kPurpleButton); });
    ok &= write(image + "reloadpage/crash_recovery_hover.png", QSize(104, 41), 2,
        [](P& p, const S& s) { paintButton(p, s, kPurpleHover); });
    // The browser views' error pages: no network, crashed classroom, and their reload button.
    ok &= write(image + "InternetProblem.png", QSize(300, 300), 1, [](P& p, const S& s) {
        paintDisc(p, s, kOrange);
        paintGlyphText(p, s, QStringLiteral("!"));
    });
    ok &= write(image + "ClassroomCrash.png", QSize(300, 300), 1, paintRocket);
    ok &= write(image + "ensure.png", QSize(140, 40), 2, [](P& p, const S& s) { paintButton(p, s, kOrangeButton); });
    ok &= write(image + "ensure_s.png", QSize(140, 40), 2, [](P& p, const S& s) { paintButton(p, s, kOrangePressed); });
    // The helper classes have static functions and know neither the root folder nor the file
    // format. They choose path, size, scale and drawing, and this lambda brings the call back to
    // write on this object.
    ok &= PeripheryImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= ChatImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= ClassroomImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= MvpImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= HelpImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= VideoImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= DeviceImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    ok &= ThemePickerImagePainter::writeAll([this](const QString& path, QSize size, int scale, const Paint& paint) {
        return write(path, size, scale, paint);
    });
    // The skin progress page's own copy of the classroom background.
    ok &= write(image + "themes/classroom-background.png", QSize(1440, 900), 1, paintClassroomBackground);
    // The update images exist in both sizes, so their painter gets writeBoth: it passes a bare
    // name without folder or ending, and no scale.
    ok &= UpdateImagePainter::writeAll(
        [this](const QString& name, QSize size, const Paint& paint) { return writeBoth(name, size, paint); });
    Q_UNUSED(kSlate);
    return ok;
}

// Saves the numbered frames straight into the given folder: neither the output root nor write is
// involved, and the folder isn't created here, so it has to exist or the saves fail and the result
// is false. With frames at 0 nothing is written and the result is true.
bool ImagePainter::writeWaitingFrames(const QString& folder, int frames)
{
    bool ok = true;
    for (int i = 0; i < frames; ++i) {
        // Pads the number to three digits, as in frame_007.png, so that sorting by name keeps the
        // playing order up to 1000 frames.
        const QString name = QStringLiteral("%1/frame_%2.png").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        QImage image(130, 130, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            paintWaiting(p, QSizeF(130, 130), i, frames);
        }
        ok &= image.save(name, "PNG");
    }
    return ok;
}
