/*
 * Draws the chat panel's icons, the avatars, the notice pictures and the project and reward images
 * as vector shapes, and hands each to a caller's write function. writeAll is the table that pairs
 * a file name and size with a paint function; the callback supplies the painter and the size.
 * Shapes are mostly fractions of that size, the blackboard being the main exception with its fixed
 * margins. Later shapes cover earlier ones, so the order of the drawing calls is part of each
 * picture. The paint functions leave their last pen and brush set, so each sets its own before
 * drawing.
 */
#include "ChatImagePainter.h"
#include "ImagePainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace {

// These colours are shared between pictures: kOrange fills the fireman's background, the broadcast
// disc, the phone's person and the warning badge, so a change here recolours them together.
const QColor kOrange(0xFF, 0x74, 0x00);
const QColor kPurple(0x7A, 0x45, 0xE6);
const QColor kPurpleDeep(0x53, 0x24, 0xB3);
const QColor kLavender(0xF1, 0xEB, 0xFF);
const QColor kSkin(0xFF, 0xDB, 0xBE);
const QColor kInk(0x3A, 0x2A, 0x4A);

// The send button's paper plane: bright while there is text (or pressed), dimmed otherwise.
void paintPaperPlane(QPainter& p, const QSizeF& s, int alpha)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QPainterPath plane;
    plane.moveTo(w * 0.08, h * 0.46);
    plane.lineTo(w * 0.92, h * 0.12);
    plane.lineTo(w * 0.64, h * 0.88);
    plane.lineTo(w * 0.47, h * 0.6);
    plane.closeSubpath();
    // The outline has the fill's colour; with its round joins it only thickens the plane and
    // softens its corners.
    p.setPen(QPen(QColor(255, 255, 255, alpha), w * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, alpha));
    p.drawPath(plane);
    // The fold: a darker wing from the tail to the nose.
    QPainterPath wing;
    wing.moveTo(w * 0.47, h * 0.6);
    wing.lineTo(w * 0.92, h * 0.12);
    // This corner lies outside the plane's outline, so the fold hangs below it instead of just
    // shading it.
    wing.lineTo(w * 0.4, h * 0.82);
    wing.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC9, 0xB8, 0xF5, alpha));
    p.drawPath(wing);
}

// A speech bubble with its tail at the lower left (or right) corner.
QPainterPath speechBubble(const QRectF& body, bool tailLeft)
{
    QPainterPath path;
    // At 0.42 of the height the corner radius is close to a half circle, which gives nearly round
    // ends.
    const qreal r = body.height() * 0.42;
    path.addRoundedRect(body, r, r);
    QPainterPath tail;
    const qreal x = tailLeft ? body.left() + body.width() * 0.22 : body.right() - body.width() * 0.22;
    const qreal dx = tailLeft ? -body.width() * 0.14 : body.width() * 0.14;
    // The tail starts 2 units inside the body so that the two shapes overlap. United, they form
    // one outline; as separate shapes the translucent brushes of the callers would show the
    // overlap as a darker patch.
    tail.moveTo(x - body.width() * 0.1, body.bottom() - 2);
    // The tip reaches 0.3 of the body height below the body, and callers must leave room for it:
    // the front bubble ends at 0.54 h and its tip at 0.666 h.
    tail.lineTo(x + dx, body.bottom() + body.height() * 0.3);
    tail.lineTo(x + body.width() * 0.1, body.bottom() - 2);
    tail.closeSubpath();
    return path.united(tail);
}

// The chat panel's empty state: two speech bubbles, the front one with three dots.
void paintChatEmpty(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFE, 0xDA, 0x66, 210));
    p.drawPath(speechBubble(QRectF(w * 0.36, h * 0.42, w * 0.58, h * 0.34), false));
    QLinearGradient g(0, h * 0.12, 0, h * 0.6);
    g.setColorAt(0, QColor(255, 255, 255, 240));
    g.setColorAt(1, QColor(0xE4, 0xDA, 0xFF, 240));
    p.setBrush(g);
    p.drawPath(speechBubble(QRectF(w * 0.04, h * 0.12, w * 0.68, h * 0.42), true));
    p.setBrush(kPurple);
    // Dot centres at 0.22, 0.38 and 0.54 of the width, around the front bubble's middle at 0.04 +
    // 0.68 / 2 = 0.38. Both radii come from the width, so the dots stay round on the 65 x 70
    // picture.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(w * (0.22 + 0.16 * i), h * 0.33), w * 0.05, w * 0.05);
}

enum class Avatar { Boy, Girl, Teacher, Fireman };

// A round avatar: a coloured disc, shoulders, a face and what tells the four apart (hair, glasses, helmet).
void paintAvatar(QPainter& p, const QSizeF& s, Avatar kind)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QColor top, bottom, shirt;
    // There is no default: a new Avatar needs its own case, or its three colours stay invalid.
    switch (kind) {
    case Avatar::Boy:
        top = QColor(0x8E, 0xC8, 0xFF), bottom = QColor(0x4A, 0x90, 0xE8), shirt = QColor(0x2F, 0x6B, 0xC9);
        break;
    case Avatar::Girl:
        top = QColor(0xFF, 0xC2, 0xD9), bottom = QColor(0xF2, 0x7A, 0xA8), shirt = QColor(0xE0, 0x4C, 0x8A);
        break;
    case Avatar::Teacher:
        top = QColor(0xC8, 0xB2, 0xFF), bottom = kPurple, shirt = kPurpleDeep;
        break;
    case Avatar::Fireman:
        top = QColor(0xFF, 0xC8, 0x8A), bottom = kOrange, shirt = QColor(0x3C, 0x46, 0x5A);
        break;
    }
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, w, h));
    // From here on the disc cuts off whatever is drawn past its edge, which the shoulders and the
    // stripe below rely on.
    p.setClipPath(disc);
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, top);
    bg.setColorAt(1, bottom);
    p.fillRect(QRectF(0, 0, w, h), bg);

    p.setPen(Qt::NoPen);
    p.setBrush(shirt);
    // The centre lies below the picture, at 1.06 h, so only the top of the ellipse shows, from
    // 0.76 h down.
    p.drawEllipse(QPointF(w * 0.5, h * 1.06), w * 0.38, h * 0.3);
    if (kind == Avatar::Fireman) { // reflective stripe
        p.setBrush(QColor(0xFE, 0xDA, 0x66));
        // The stripe runs from 0.12 to 0.88 of the width, wider than the disc, whose edges at 0.9
        // h are at 0.2 and 0.8; the clip trims its ends.
        p.drawRect(QRectF(w * 0.12, h * 0.88, w * 0.76, h * 0.04));
    }
    // Hair, helmet, eyes and mouth are placed from this centre, mostly in multiples of r, so the
    // head can be moved or resized here. The bunches above the shoulders of the girl have their
    // own fixed places.
    const QPointF face(w * 0.5, h * 0.47);
    const qreal r = w * 0.22;
    // Drawn before the face, which spans 0.28 to 0.72 of the width and hides the inner part of
    // each bunch.
    if (kind == Avatar::Girl) { // bunches behind the head
        p.setBrush(QColor(0x5A, 0x34, 0x2A));
        p.drawEllipse(QPointF(w * 0.25, h * 0.5), w * 0.09, w * 0.11);
        p.drawEllipse(QPointF(w * 0.75, h * 0.5), w * 0.09, w * 0.11);
    }
    p.setBrush(kSkin);
    p.drawEllipse(face, r, r);
    // Hair or helmet over the top of the head.
    QPainterPath cap;
    if (kind == Avatar::Fireman) {
        cap.moveTo(face.x() - r * 1.25, face.y() - r * 0.2);
        // The curve does not reach its control points: its top is at 0.25 * 0.2 + 0.75 * 1.6 =
        // 1.25 r above the face centre, a quarter of r above the head.
        cap.cubicTo(face.x() - r * 1.1, face.y() - r * 1.6, face.x() + r * 1.1, face.y() - r * 1.6, face.x() + r * 1.25,
            face.y() - r * 0.2);
        cap.closeSubpath();
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        p.drawPath(cap);
        p.setBrush(QColor(0xFE, 0xDA, 0x66));
        p.drawEllipse(QPointF(face.x(), face.y() - r * 0.75), r * 0.22, r * 0.22);
    } else {
        const QColor hair = kind == Avatar::Teacher ? QColor(0x2E, 0x24, 0x3A) : QColor(0x5A, 0x34, 0x2A);
        cap.moveTo(face.x() - r * 1.05, face.y() + r * 0.05);
        cap.cubicTo(face.x() - r * 1.1, face.y() - r * 1.45, face.x() + r * 1.1, face.y() - r * 1.45,
            face.x() + r * 1.05, face.y() + r * 0.05);
        // The way back is the fringe. It runs about 0.44 r above the face centre at its middle and
        // leaves the forehead free below; the uneven control points make it lopsided.
        cap.cubicTo(face.x() + r * 0.6, face.y() - r * 0.55, face.x() - r * 0.2, face.y() - r * 0.65,
            face.x() - r * 1.05, face.y() + r * 0.05);
        p.setBrush(hair);
        p.drawPath(cap);
        if (kind == Avatar::Girl) { // a bow
            p.setBrush(QColor(0xFF, 0x5C, 0x93));
            const QPointF bow(face.x() + r * 0.65, face.y() - r * 0.85);
            p.drawEllipse(bow + QPointF(-r * 0.2, 0), r * 0.22, r * 0.15);
            p.drawEllipse(bow + QPointF(r * 0.2, 0), r * 0.22, r * 0.15);
        }
    }
    // Eyes, cheeks and a smile.
    p.setBrush(kInk);
    const qreal eye = w * 0.024;
    p.drawEllipse(QPointF(face.x() - r * 0.38, face.y() + r * 0.1), eye, eye * 1.2);
    p.drawEllipse(QPointF(face.x() + r * 0.38, face.y() + r * 0.1), eye, eye * 1.2);
    p.setBrush(QColor(0xFF, 0x8A, 0x9A, 110));
    p.drawEllipse(QPointF(face.x() - r * 0.62, face.y() + r * 0.42), r * 0.16, r * 0.1);
    p.drawEllipse(QPointF(face.x() + r * 0.62, face.y() + r * 0.42), r * 0.16, r * 0.1);
    // Without a brush the teacher's lenses below stay clear and the eyes show through.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, w * 0.022, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 200 to
    // 340 degrees passes through the bottom, which makes a smile.
    p.drawArc(QRectF(face.x() - r * 0.3, face.y() + r * 0.2, r * 0.6, r * 0.42), 200 * 16, 140 * 16);
    if (kind == Avatar::Teacher) { // glasses
        p.setPen(QPen(kInk, w * 0.018));
        // The lenses share the eyes' centres. Their inner edges are at 0.38 - 0.24 = 0.14 r from
        // the middle, just where the bridge begins and ends.
        p.drawEllipse(QPointF(face.x() - r * 0.38, face.y() + r * 0.1), r * 0.24, r * 0.2);
        p.drawEllipse(QPointF(face.x() + r * 0.38, face.y() + r * 0.1), r * 0.24, r * 0.2);
        p.drawLine(
            QPointF(face.x() - r * 0.14, face.y() + r * 0.08), QPointF(face.x() + r * 0.14, face.y() + r * 0.08));
    }
    p.setClipping(false);
}

// The forced-quit notice's icon: an orange disc with a white loudspeaker.
void paintBroadcast(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xFF, 0x9A, 0x3C));
    g.setColorAt(1, kOrange);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(w * 0.02, h * 0.02, w * 0.96, h * 0.96));
    QPainterPath horn;
    horn.moveTo(w * 0.24, h * 0.42);
    horn.lineTo(w * 0.36, h * 0.42);
    horn.lineTo(w * 0.56, h * 0.26);
    horn.lineTo(w * 0.56, h * 0.74);
    horn.lineTo(w * 0.36, h * 0.58);
    horn.lineTo(w * 0.24, h * 0.58);
    horn.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::white, w * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(horn);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, w * 0.065, Qt::SolidLine, Qt::RoundCap));
    // Both waves run from -50 to 50 degrees around three o'clock and so open away from the horn.
    // Their right edges are at 0.68 and 0.8 of the width, and both are centred on the horn's axis
    // at 0.5 h.
    p.drawArc(QRectF(w * 0.5, h * 0.36, w * 0.18, h * 0.28), -50 * 16, 100 * 16);
    p.drawArc(QRectF(w * 0.5, h * 0.25, w * 0.3, h * 0.5), -50 * 16, 100 * 16);
}

// A person's head and shoulders inside a rectangle.
void paintPerson(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Both radii come from the width, so the head stays round in a rectangle that is not square,
    // as on the phone.
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.34), r.width() * 0.17, r.width() * 0.17);
    QPainterPath body;
    body.moveTo(r.left() + r.width() * 0.18, r.bottom());
    // With the control points at 0.55 of the height and the ends at the bottom, the shoulders peak
    // at about 0.66 of the height.
    body.cubicTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55, r.right() - r.width() * 0.2,
        r.top() + r.height() * 0.55, r.right() - r.width() * 0.18, r.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

// The kick-off notice's picture: a computer whose user was signed out, and the phone the account moved to.
void paintKickOff(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    // Soft ground shadow.
    p.setPen(Qt::NoPen);
    // The same purple as kPurple with an alpha of 28, written out here: a change of kPurple does
    // not reach it.
    p.setBrush(QColor(0x7A, 0x45, 0xE6, 28));
    p.drawEllipse(QPointF(w * 0.5, h * 0.93), w * 0.46, h * 0.05);
    // The computer.
    const QRectF screen(w * 0.04, h * 0.1, w * 0.62, h * 0.55);
    p.setBrush(kPurple);
    p.drawRoundedRect(screen, w * 0.05, w * 0.05);
    p.setBrush(kLavender);
    const QRectF glass = screen.adjusted(w * 0.035, w * 0.035, -w * 0.035, -w * 0.035);
    p.drawRoundedRect(glass, w * 0.025, w * 0.025);
    // Save and restore keep the glass clip to this person; the stand and the phone lie outside it.
    p.save();
    p.setClipRect(glass);
    // The width comes from the glass height, so the figure keeps its proportions on the wide
    // screen. 0.12 + 0.88 = 1 puts its shoulders on the lower edge of the glass.
    paintPerson(p,
        QRectF(glass.center().x() - glass.height() * 0.45, glass.top() + glass.height() * 0.12, glass.height() * 0.9,
            glass.height() * 0.88),
        QColor(0xBF, 0xB3, 0xD9));
    p.restore();
    QPainterPath stand;
    stand.moveTo(screen.center().x() - w * 0.06, screen.bottom());
    stand.lineTo(screen.center().x() + w * 0.06, screen.bottom());
    stand.lineTo(screen.center().x() + w * 0.11, h * 0.82);
    stand.lineTo(screen.center().x() - w * 0.11, h * 0.82);
    stand.closeSubpath();
    p.setBrush(kPurpleDeep);
    p.drawPath(stand);
    // The foot overlaps the stand, which ends at 0.82 h, so no gap opens between them.
    p.drawRoundedRect(QRectF(screen.center().x() - w * 0.17, h * 0.8, w * 0.34, h * 0.05), 2, 2);
    // The phone in front, with the account's owner on it.
    const QRectF phone(w * 0.66, h * 0.34, w * 0.28, h * 0.55);
    p.setBrush(QColor(0x3C, 0x46, 0x5A));
    p.drawRoundedRect(phone, w * 0.05, w * 0.05);
    const QRectF phoneGlass = phone.adjusted(w * 0.025, h * 0.06, -w * 0.025, -h * 0.06);
    p.setBrush(QColor(0xFF, 0xF3, 0xE0));
    p.drawRoundedRect(phoneGlass, w * 0.02, w * 0.02);
    p.save();
    p.setClipRect(phoneGlass);
    paintPerson(p,
        QRectF(phoneGlass.left(), phoneGlass.top() + phoneGlass.height() * 0.18, phoneGlass.width(),
            phoneGlass.height() * 0.82),
        kOrange);
    p.restore();
    // A warning badge on the computer's corner.
    const QPointF badge(screen.right() - w * 0.04, screen.top() + w * 0.02);
    p.setBrush(Qt::white);
    p.drawEllipse(badge, w * 0.1, w * 0.1);
    p.setBrush(kOrange);
    p.drawEllipse(badge, w * 0.082, w * 0.082);
    p.setPen(QPen(Qt::white, w * 0.028, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(badge + QPointF(0, -w * 0.042), badge + QPointF(0, w * 0.012));
    // With the round cap a point becomes a dot as wide as the pen, the lower part of the
    // exclamation mark.
    p.drawPoint(badge + QPointF(0, w * 0.045));
}

// Builds a closed five-pointed star with one tip straight up. The ratio of inner to outer radius
// sets its shape: 0.5 gives the plump reward star, about 0.26 the thin sparkles.
QPainterPath starPath(const QPointF& centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart. y grows downwards, so -90 degrees points up; even corners
        // are tips and odd ones notches. For the 512 picture corner 0 is at y = 271.36 - 204.8 =
        // 66.56.
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF at = centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

// The big reward star: a golden, rounded star with a warm glow and a glossy highlight.
void paintBigStar(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    // The lower tips reach only about 0.32 of the size below the centre while the top one reaches
    // 0.4 above it, so a centre at 0.53 h makes the star look centred: it spans about 0.13 to
    // 0.85.
    const QPointF centre(w * 0.5, h * 0.53);
    QRadialGradient glow(centre, w * 0.5);
    glow.setColorAt(0, QColor(0xFF, 0xE0, 0x6A, 120));
    glow.setColorAt(0.6, QColor(0xFF, 0xC8, 0x3A, 40));
    glow.setColorAt(1, QColor(0xFF, 0xC8, 0x3A, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QRectF(0, 0, w, h));
    const QPainterPath star = starPath(centre, w * 0.4, w * 0.2);
    QLinearGradient body(0, h * 0.12, 0, h * 0.92);
    body.setColorAt(0, QColor(0xFF, 0xF0, 0x7A));
    body.setColorAt(0.55, QColor(0xFF, 0xC9, 0x1E));
    body.setColorAt(1, QColor(0xFF, 0x9A, 0x00));
    // The wide pen with round joins is what rounds the star's tips; the path itself has sharp
    // corners.
    p.setPen(QPen(QColor(0xF0, 0x86, 0x00), w * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(star);
    p.save();
    // The clip keeps the highlight's ellipse inside the star. It follows the middle of the
    // outline, so the outer half of the stroke gets no gloss.
    p.setClipPath(star);
    p.setPen(Qt::NoPen);
    QLinearGradient shine(0, h * 0.15, 0, h * 0.5);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(w * 0.42, h * 0.36), w * 0.3, h * 0.16);
    // This lifts the clip, which would hide the second sparkle beside the star, and also brings
    // back the outline pen, so the pen must be cleared again.
    p.restore();
    // Two little sparkles.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawPath(starPath(QPointF(w * 0.4, h * 0.34), w * 0.045, w * 0.012));
    p.drawPath(starPath(QPointF(w * 0.82, h * 0.18), w * 0.035, w * 0.009));
}

// The project picture's background: a green chalkboard in a wooden frame, with a chalk tray and chalk dust.
void paintBlackboard(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QLinearGradient wood(0, 0, w, h);
    wood.setColorAt(0, QColor(0xB9, 0x7A, 0x45));
    wood.setColorAt(1, QColor(0x8A, 0x55, 0x2C));
    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(0, 0, w, h), 26, 26);
    // Fixed margins: 28 at the top and sides and 48 at the bottom, where the tray goes. At 1024 x
    // 768 the board is 968 x 692 and ends at y = 720, 4 above the tray.
    const QRectF board(28, 28, w - 56, h - 76);
    QLinearGradient green(0, board.top(), 0, board.bottom());
    green.setColorAt(0, QColor(0x34, 0x66, 0x52));
    green.setColorAt(1, QColor(0x22, 0x48, 0x3A));
    p.setBrush(green);
    p.drawRoundedRect(board, 10, 10);
    // Chalk dust: a few faint smudges.
    p.save();
    // At 1024 x 768 the smudges lie within the board. Their radii do not shrink with the picture,
    // so on a small one the clip keeps them off the frame.
    p.setClipRect(board);
    const struct
    {
        // x and y are fractions of the board, rx and ry fixed units, and alpha the strength at the
        // centre. The first smudge is centred near (241, 236) on the 1024 x 768 picture.
        qreal x, y, rx, ry;
        int alpha;
    } smudges[] = { { 0.22, 0.3, 160, 60, 14 }, { 0.7, 0.22, 200, 70, 10 }, { 0.5, 0.75, 260, 80, 12 },
        { 0.85, 0.7, 120, 50, 9 } };
    for (const auto& m : smudges) {
        QRadialGradient dust(QPointF(board.left() + board.width() * m.x, board.top() + board.height() * m.y), m.rx);
        dust.setColorAt(0, QColor(255, 255, 255, m.alpha));
        dust.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(dust);
        p.drawEllipse(dust.center(), m.rx, m.ry);
    }
    p.restore();
    // Inner bevel of the frame.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6B, 0x40, 0x20, 160), 3));
    // Moving the rectangle out by half the pen width puts the whole stroke on the wood, with its
    // inner side along the board's edge.
    p.drawRoundedRect(board.adjusted(-1.5, -1.5, 1.5, 1.5), 11, 11);
    // The chalk tray and two sticks of chalk.
    const QRectF tray(40, h - 44, w - 80, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7A, 0x4A, 0x26));
    p.drawRoundedRect(tray, 6, 6);
    p.setBrush(QColor(0xF4, 0xF1, 0xE8));
    // The chalk starts 6 above the tray and ends 5 below its top edge; being drawn after the tray,
    // it seems to lie on it.
    p.drawRoundedRect(QRectF(w * 0.68, tray.top() - 6, 54, 11), 5, 5);
    p.setBrush(QColor(0xFE, 0xDA, 0x66));
    p.drawRoundedRect(QRectF(w * 0.76, tray.top() - 5, 40, 10), 5, 5);
}

// The project tip's close button: a faint white disc with a white cross.
void paintTipClose(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // Only the width is used, so the picture has to be square. The inset of half a unit keeps the
    // disc's edge off the border.
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, w - 1));
    p.setPen(QPen(Qt::white, w * 0.12, Qt::SolidLine, Qt::RoundCap));
    const qreal a = w * 0.32, b = w * 0.68;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

} // namespace

bool ChatImagePainter::writeAll(const Write& write)
{
    using P = QPainter;
    using S = QSizeF;
    // &= does not short-circuit: after a failed write the remaining images are still attempted,
    // and the result is true only when each write succeeded.
    bool ok = true;
    const QString image = QStringLiteral("new/icon/image/");
    // The lambda fixes the extra argument, since the callback passes a painter and a size only.
    // The same plane with alpha 110 becomes the dimmed button.
    ok &= write(image + "send.png", QSize(24, 24), 2, [](P& p, const S& s) { paintPaperPlane(p, s, 255); });
    ok &= write(image + "sendMessage.png", QSize(24, 24), 2, [](P& p, const S& s) { paintPaperPlane(p, s, 110); });
    ok &= write(image + "chat.png", QSize(65, 70), 2, paintChatEmpty);
    ok &= write(image + "ChatBoy.png", QSize(40, 40), 2, [](P& p, const S& s) { paintAvatar(p, s, Avatar::Boy); });
    ok &= write(image + "ChatGirl.png", QSize(40, 40), 2, [](P& p, const S& s) { paintAvatar(p, s, Avatar::Girl); });
    ok &= write(
        image + "chatTeacher.png", QSize(40, 40), 2, [](P& p, const S& s) { paintAvatar(p, s, Avatar::Teacher); });
    ok &= write(image + "fireman.png", QSize(40, 40), 2, [](P& p, const S& s) { paintAvatar(p, s, Avatar::Fireman); });
    ok &= write(image + "messagebox/ico_boradcast.png", QSize(24, 24), 2, paintBroadcast);
    ok &= write(image + "ico_kickoff.png", QSize(108, 95), 2, paintKickOff);
    ok &= write(image + "star_big.png", QSize(512, 512), 1, paintBigStar);
    // The fixed margins and smudge radii of this painter are matched to this size; another size
    // changes the picture's proportions, not just its scale.
    ok &= write(image + "bg_blackboard.png", QSize(1024, 768), 1, paintBlackboard);
    ok &= write(image + "closeProjectDemo.png", QSize(14, 14), 2, paintTipClose);
    return ok;
}
