/*
 * Paints the skin chooser's small pictures and the frames of its dinosaur animation. The two entry
 * points work apart: writeAll hands painters to the caller's write function with a path, size and
 * scale, while writeDinoFrames makes its own images and saves them straight into a folder. Shapes
 * are placed by fractions of the picture's size, with some pen widths and corner radii in fixed
 * pixels. Spots and animation phases come from loop counters and the time t, so a repeated run
 * draws the same pictures.
 */
#include "ThemePickerImagePainter.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// The unnamed namespace keeps these to this file. PeripheryImagePainter.cpp has a kPurple and a
// kPurpleDeep too, with other values, so a change here does not carry over.
const QColor kOrange(0xFA, 0x62, 0x25);
const QColor kPurple(0x57, 0x3B, 0xA3);
const QColor kPurpleDeep(0x3C, 0x17, 0xA3);
const QColor kLilac(0xA0, 0x85, 0xEB);
const QColor kGreen(0x1C, 0xC8, 0x3B);
const QColor kDino(0x5C, 0xC8, 0x6E);
const QColor kDinoDark(0x2F, 0x8E, 0x48);

// A translucent white ring with a white cross.
void paintClose(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 leaves room for the outer half of the 2.5 wide ring, 1.25 pixels. The ring
    // and its fill are translucent and let the window behind show through.
    const QRectF disc(2, 2, s.width() - 4, s.height() - 4);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2.5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(disc);
    const qreal a = s.width() * 0.34, b = s.width() * 0.66;
    p.setPen(QPen(Qt::white, s.width() * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(b, a), QPointF(a, b));
}

// A round paging button with a chevron pointing left or right.
void paintPaging(QPainter& p, const QSizeF& s, bool left)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawEllipse(QRectF(1.5, 1.5, s.width() - 3, s.height() - 3));
    const qreal w = s.width();
    QPainterPath chevron;
    // The right-hand values mirror the left ones about the middle (1 - 0.38 = 0.62). At 40 pixels
    // the left chevron has its tip at 15.2 and its ends at 22.4. The heights also come from w, so
    // the button must be square.
    const qreal tip = left ? w * 0.38 : w * 0.62, back = left ? w * 0.56 : w * 0.44;
    chevron.moveTo(back, w * 0.28);
    chevron.lineTo(tip, w * 0.5);
    chevron.lineTo(back, w * 0.72);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, w * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

// The chosen mark: a green disc with a white tick.
void paintSelected(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The pen adds a white rim that sets the disc off from the preview under it.
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
    QPainterPath tick;
    // At 25x25 the tick goes through (6.75, 13), (11, 17) and (18.5, 8.5).
    tick.moveTo(s.width() * 0.27, s.height() * 0.52);
    tick.lineTo(s.width() * 0.44, s.height() * 0.68);
    tick.lineTo(s.width() * 0.74, s.height() * 0.34);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, s.width() * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

// The "new" badge: an orange ribbon with a white "NEW".
void paintNew(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ribbon;
    const qreal r = s.height() / 2;
    ribbon.moveTo(0, 0);
    ribbon.lineTo(s.width() - r, 0);
    // The arc has to begin where the last line ended, or the path gets an extra joining line. At
    // 60x26, r is 13: the line stops at (47, 0), and the half turn, clockwise because the sweep is
    // negative, ends at (47, 26). The left end stays square.
    ribbon.arcTo(QRectF(s.width() - 2 * r, 0, 2 * r, 2 * r), 90, -180);
    ribbon.lineTo(0, s.height());
    ribbon.closeSubpath();
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, kOrange);
    g.setColorAt(1, QColor(0xFF, 0x9A, 0x3C));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(ribbon);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Pixel sizes are whole numbers: 26 * 0.6 = 15.6 becomes 16.
    font.setPixelSize(qRound(s.height() * 0.6));
    p.setFont(font);
    p.setPen(Qt::white);
    // The text area stops short of the rounded end, so the word is centred at x 26.1 rather than
    // 30 and looks balanced on the ribbon.
    p.drawText(QRectF(0, 0, s.width() - r * 0.6, s.height()), Qt::AlignCenter, QStringLiteral("NEW"));
}

// A preview still loading: a dark card with a ring of fading dots.
void paintLoadingPreview(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x2C, 0x6E));
    p.drawRect(QRectF(QPointF(0, 0), s));
    const QPointF c(s.width() / 2, s.height() / 2);
    const qreal radius = s.height() * 0.16;
    for (int i = 0; i < 8; ++i) {
        // Taking off 90 degrees puts the first dot at the top, and since y grows downwards the
        // rest follow clockwise.
        const qreal a = qDegreesToRadians(i * 45.0 - 90.0);
        QColor dot = Qt::white;
        // Opacity climbs from 0.25 at the first dot to 1.0 at the eighth. The 7.0 matters:
        // dividing by a whole 7 would give 0 for all but the last.
        dot.setAlphaF(0.25 + 0.75 * (i / 7.0));
        p.setBrush(dot);
        p.drawEllipse(
            QPointF(c.x() + radius * qCos(a), c.y() + radius * qSin(a)), s.height() * 0.035, s.height() * 0.035);
    }
}

// The built-in skin's preview: the classroom in miniature (purple sky, slide area, two videos, chat).
void paintDefaultPreview(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, s.height());
    sky.setColorAt(0, QColor(0x2B, 0x1B, 0x6B));
    sky.setColorAt(1, QColor(0x6A, 0x3F, 0xC6));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(QPointF(0, 0), s));
    const qreal w = s.width(), h = s.height();
    p.setBrush(QColor(255, 255, 255, 140));
    // The remainders scatter the stars in a fixed pattern: star 1 is at 0.37 of the width and 0.23
    // of the height. The remainder by 30 keeps them in the upper 30 percent, and the panels
    // painted later cover those that fall beneath them.
    for (int i = 0; i < 14; ++i)
        p.drawEllipse(QPointF(w * ((i * 37) % 100) / 100.0, h * ((i * 53) % 30) / 100.0), 0.8, 0.8);
    // Top bar buttons.
    p.setBrush(kPurple);
    p.setPen(QPen(kLilac, 1));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(w * (0.78 + i * 0.07), h * 0.08), h * 0.035, h * 0.035);
    p.drawEllipse(QPointF(w * 0.06, h * 0.08), h * 0.04, h * 0.04);
    // Slide area, the two videos and the chat.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The panels share their edges: the slide area spans 0.20 to 0.86 of the height, and so do the
    // two videos with the 0.02 gap between them. A change to one panel needs the others moved with
    // it.
    p.drawRoundedRect(QRectF(w * 0.04, h * 0.2, w * 0.5, h * 0.66), 3, 3);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(QRectF(w * 0.56, h * 0.2, w * 0.2, h * 0.32), 3, 3);
    p.drawRoundedRect(QRectF(w * 0.56, h * 0.54, w * 0.2, h * 0.32), 3, 3);
    p.setBrush(QColor(80, 54, 149, 120));
    p.setPen(QPen(QColor(0xA0, 0x85, 0xEB, 200), 1));
    p.drawRoundedRect(QRectF(w * 0.78, h * 0.2, w * 0.18, h * 0.66), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawRoundedRect(QRectF(w * 0.2, h * 0.48, w * 0.18, h * 0.06), 2, 2);
}

// One frame of the dinosaur that hops while a skin is put on; t runs from 0 to 1 over the animation.
void paintDino(QPainter& p, const QSizeF& s, qreal t)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    // The absolute value turns one sine wave into two hops, highest at t = 0.25 and 0.75, which is
    // 16 pixels in a 200 high frame. The height is 0 at both t = 0 and t = 1, so the animation can
    // loop without a jump.
    const qreal hop = qAbs(qSin(t * 2 * M_PI)) * h * 0.08;
    // Shadow on the ground, smaller while in the air.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The shadow's half width shrinks from 0.32 to 0.24 of the frame at the top of a hop. It is
    // drawn before the painter is moved, so it stays on the ground.
    const qreal shadow = w * (0.32 - hop / h);
    p.drawEllipse(QPointF(w * 0.5, h * 0.88), shadow, h * 0.03);
    // Lifts everything drawn from here up to the resetTransform before the sparkles. That call
    // clears the whole transform, so the painter has to arrive without a scale or shift of its
    // own.
    p.translate(0, -hop);
    // Tail, body, head.
    QPainterPath body;
    // One closed outline, starting at the tail's tip, along the back to the head, round the snout,
    // and down the belly to the tail again.
    body.moveTo(w * 0.16, h * 0.70);
    body.quadTo(w * 0.30, h * 0.56, w * 0.42, h * 0.54);
    body.quadTo(w * 0.58, h * 0.40, w * 0.62, h * 0.30);
    body.quadTo(w * 0.66, h * 0.16, w * 0.80, h * 0.18);
    body.quadTo(w * 0.90, h * 0.22, w * 0.86, h * 0.32);
    body.quadTo(w * 0.78, h * 0.36, w * 0.72, h * 0.38);
    body.quadTo(w * 0.72, h * 0.62, w * 0.60, h * 0.76);
    body.quadTo(w * 0.44, h * 0.82, w * 0.30, h * 0.74);
    body.closeSubpath();
    QLinearGradient skin(0, h * 0.2, 0, h * 0.8);
    skin.setColorAt(0, kDino.lighter(110));
    skin.setColorAt(1, kDinoDark);
    p.setBrush(skin);
    p.setPen(QPen(kDinoDark.darker(130), w * 0.012));
    p.drawPath(body);
    // Spikes along the back, changing colour as the skin goes on.
    const QColor spikes[] = { kOrange, QColor(0xFF, 0xC8, 0x2E), QColor(0x4F, 0xC3, 0xF7), kLilac };
    for (int i = 0; i < 4; ++i) {
        const qreal x = w * (0.36 + i * 0.07), y = h * (0.58 - i * 0.06);
        QPainterPath spike;
        spike.moveTo(x - w * 0.03, y);
        spike.lineTo(x, y - h * 0.07);
        spike.lineTo(x + w * 0.03, y - h * 0.01);
        spike.closeSubpath();
        // The colours move on by one at each quarter of the animation: at t = 0.5 the first spike
        // takes the third colour. The remainder keeps the index inside the four entries, provided
        // t is not negative.
        p.setBrush(spikes[(i + int(t * 4)) % 4]);
        p.drawPath(spike);
    }
    // Legs, stepping with the hop.
    p.setPen(Qt::NoPen);
    p.setBrush(kDinoDark);
    // Unlike the hop, this keeps the sine's sign, so the legs swing one way in the first hop and
    // the other way in the second. They move in opposite directions, by up to 4 pixels in a 200
    // wide frame.
    const qreal step = qSin(t * 2 * M_PI) * w * 0.02;
    p.drawRoundedRect(QRectF(w * 0.38 + step, h * 0.72, w * 0.07, h * 0.14), 4, 4);
    p.drawRoundedRect(QRectF(w * 0.52 - step, h * 0.72, w * 0.07, h * 0.14), 4, 4);
    // Eye and smile.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(w * 0.78, h * 0.24), w * 0.028, w * 0.028);
    p.setBrush(kPurpleDeep);
    p.drawEllipse(QPointF(w * 0.785, h * 0.245), w * 0.014, w * 0.014);
    p.setPen(QPen(kDinoDark.darker(150), w * 0.012, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: from 200 degrees over 120 more, anticlockwise, which
    // is the lower part of the ellipse and so a smile.
    p.drawArc(QRectF(w * 0.74, h * 0.26, w * 0.1, h * 0.06), 200 * 16, 120 * 16);
    // A paint brush with sparkles.
    p.resetTransform();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The sparkles make one full turn over the animation, so they loop as the hop does. The
        // 2.1 radians between them is about a third of a circle, which keeps them from brightening
        // together.
        const qreal a = t * 2 * M_PI + i * 2.1;
        QColor c = spikes[i];
        c.setAlphaF(0.5 + 0.5 * qAbs(qSin(a)));
        p.setBrush(c);
        p.drawEllipse(
            QPointF(w * (0.2 + 0.3 * i) + qCos(a) * w * 0.04, h * 0.16 + qSin(a) * h * 0.04), w * 0.025, w * 0.025);
    }
}

} // namespace

bool ThemePickerImagePainter::writeAll(const Write& write)
{
    using P = QPainter;
    using S = QSizeF;
    const QString themes = QStringLiteral("new/icon/image/themes/");
    // A picture that fails does not hold back the later ones; the result is true when all were
    // written.
    bool ok = true;
    ok &= write(themes + "close.png", QSize(48, 48), 2, paintClose);
    ok &= write(themes + "PrePage.png", QSize(40, 40), 2, [](P& p, const S& s) { paintPaging(p, s, true); });
    ok &= write(themes + "NextPage.png", QSize(40, 40), 2, [](P& p, const S& s) { paintPaging(p, s, false); });
    ok &= write(themes + "selected.png", QSize(25, 25), 2, paintSelected);
    ok &= write(themes + "NEW.png", QSize(60, 26), 2, paintNew);
    ok &= write(themes + "loadPreTheme.png", QSize(200, 150), 2, paintLoadingPreview);
    ok &= write(themes + "default-theme.png", QSize(200, 150), 2, paintDefaultPreview);
    return ok;
}

bool ThemePickerImagePainter::writeDinoFrames(const QString& folder, int frames)
{
    QDir().mkpath(folder);
    bool ok = true;
    // With frames at 0 or less nothing is painted and the result is true. Files from an earlier,
    // longer run are not removed.
    for (int i = 0; i < frames; ++i) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // t stops short of 1, because that frame would repeat the first: with 20 frames the
            // last t is 0.95.
            paintDino(p, QSizeF(200, 200), qreal(i) / frames);
        }
        // The number is padded to three digits, as in frame_007.png, so the files sort in playing
        // order by name up to 999.
        ok &= image.save(QStringLiteral("%1/frame_%2.png").arg(folder).arg(i, 3, 10, QLatin1Char('0')), "PNG");
    }
    return ok;
}
