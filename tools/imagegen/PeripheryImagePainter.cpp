/*
 * Draws the settings panel and eye-protection pictures with vector painting and passes them to the
 * caller's write function. writeAll pairs a path, a logical size and a scale with a small painter
 * function, and the same painter serves several pictures through its colours, size or style. The
 * painters keep no state between pictures: what they draw follows from the size and arguments they
 * get. The two dialog backgrounds share paintCard, which returns with the painter saved and
 * clipped, so they must restore it before drawing the outline.
 */
#include "PeripheryImagePainter.h"
#include "ImagePainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace {

const QColor kPurple(0x7A, 0x45, 0xE6);
const QColor kPurpleLight(0x9B, 0x6F, 0xFF);
const QColor kPurpleDeep(0x53, 0x24, 0xB3);
const QColor kLavender(0xF1, 0xEB, 0xFF);
const QColor kIconGrey(0x8E, 0x86, 0x9E);

QFont captionFont(qreal pixelSize)
{
    // The size is in pixels, so the caption does not depend on the screen's DPI. Pixel sizes are
    // whole numbers, hence the rounding: a 48 high pill asks for 48 * 0.38 = 18.24 and gets 18.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

// A soft shadow below a rounded panel, painted into the picture itself (the dialogs are translucent).
void paintPanelShadow(QPainter& p, const QSizeF& s, const QRectF& panel, qreal radius, int blur)
{
    // The shadow is built at device resolution. The painter's transform is taken to be an even
    // scale, so m11 stands for both directions: with m11 at 2, a 618x467 picture needs a 1236x934
    // shadow image.
    const QTransform scale = p.transform();
    QImage shadow((s * scale.m11()).toSize(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner block ends this painter before the blur works on the image's pixels.
        QPainter sp(&shadow);
        sp.setTransform(scale);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(60, 30, 120, 60));
        sp.drawRoundedRect(panel.translated(0, 3), radius, radius);
    }
    // The blur is given in logical pixels and converted here, since the image holds device pixels:
    // 6 becomes 12 at a scale of 2.
    blurImage(shadow, qRound(blur * scale.m11()));
    p.save();
    // The shadow is already at device size, so the scale has to be off while it is drawn or it
    // would be applied twice. The restore brings it back for the card.
    p.resetTransform();
    p.drawImage(0, 0, shadow);
    p.restore();
}

// A white rounded card over its shadow, tinted from the top down to tintHeight. Leaves the painter clipped to the
// card (saved once: the caller restores) and returns the card's outline.
QPainterPath paintCard(
    QPainter& p, const QSizeF& s, const QRectF& card, qreal radius, int blur, const QColor& tint, qreal tintHeight)
{
    // The shadow goes down before the clip is set, because it has to show outside the card's edge.
    paintPanelShadow(p, s, card, radius, blur);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(shape);
    // Antialiasing, the empty pen and the white brush are set before this save, so they are still
    // in force after the caller's restore, while the clip is gone.
    p.save();
    p.setClipPath(shape);
    // The tint's alpha falls to 0 exactly at tintHeight, where the filled rectangle ends, so no
    // lower edge shows.
    QLinearGradient band(0, card.top(), 0, card.top() + tintHeight);
    band.setColorAt(0, tint);
    band.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(card.left(), card.top(), card.width(), tintHeight), band);
    return shape;
}

// The settings panel: a white card with a lavender band behind the title and a few soft bubbles.
void paintSettingBackground(QPainter& p, const QSizeF& s)
{
    // The margins leave room for the shadow, with more below because it is shifted down by 3. At
    // 618x467 the card runs from (10, 8) to (608, 455), which leaves 12 at the bottom.
    const QRectF card(10, 8, s.width() - 20, s.height() - 20);
    const QPainterPath shape = paintCard(p, s, card, 24, 6, kLavender, 150);
    // x and y are fractions of the card and r is in logical pixels. The first bubble's centre
    // lands at (57.8, 34.8) on a 598x447 card; with radius 46 it reaches above the card's top, and
    // the clip cuts it there.
    const struct
    {
        qreal x, y, r;
        QColor c;
    } bubbles[] = { { 0.08, 0.06, 46, QColor(0xC7, 0xE6, 0x2E, 40) }, { 0.93, 0.9, 70, QColor(0x9B, 0x6F, 0xFF, 26) },
        { 0.86, 0.12, 26, QColor(0xFF, 0xD5, 0x00, 46) }, { 0.03, 0.95, 38, QColor(0xFF, 0xD5, 0x00, 30) } };
    for (const auto& b : bubbles) {
        p.setBrush(b.c);
        p.drawEllipse(QPointF(card.left() + card.width() * b.x, card.top() + card.height() * b.y), b.r, b.r);
    }
    // A thin divider between the two sections.
    p.setBrush(QColor(0xEE, 0xEA, 0xF5));
    // The offsets are fixed pixels, not fractions, so they fit the panel's present size: the line
    // sits at y 300 and runs from x 63 to 555. Another panel size needs new numbers here.
    p.drawRect(QRectF(card.left() + 53, card.top() + 292, card.width() - 106, 1));
    // Ends the clip set in paintCard. The outline is centred on the card's edge, so drawing it
    // under the clip would lose its outer half.
    p.restore();
    p.setPen(QPen(QColor(0xE6, 0xDE, 0xFA), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// A round close button: a pale disc with a cross.
void paintRoundClose(QPainter& p, const QSizeF& s, const QColor& disc, const QColor& cross)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
    p.setPen(QPen(cross, s.width() * 0.08, Qt::SolidLine, Qt::RoundCap));
    // Both coordinates come from the width, so the picture must be square for the cross to sit in
    // the middle. At 32 pixels the arms run from 11.2 to 20.8.
    const qreal a = s.width() * 0.35, b = s.width() * 0.65;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

// The caption's eye-protection button: an eye with its pupil.
void paintEye(QPainter& p, const QSizeF& s, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    QPainterPath lid;
    // Two curves meet at the corners of the eye. A quadratic curve gets only halfway to its
    // control point, so controls at 0.1 and 0.9 of the height give a lid from 0.3 to 0.7: 7.2 to
    // 16.8 in a 24 pixel icon.
    lid.moveTo(w * 0.08, h * 0.5);
    lid.quadTo(w * 0.5, h * 0.1, w * 0.92, h * 0.5);
    lid.quadTo(w * 0.5, h * 0.9, w * 0.08, h * 0.5);
    p.setPen(QPen(colour, w * 0.085, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(w / 2, h / 2), w * 0.14, w * 0.14);
    // The highlight is solid white whatever colour is passed, so it stays opaque even when the eye
    // itself is drawn translucent.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(w * 0.46, h * 0.45), w * 0.045, w * 0.045);
}

// A check mark box: an outlined square when off, a filled one with a tick when on.
void paintCheck(QPainter& p, const QSizeF& s, bool on)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 pen width, so the outline's outer half still fits inside the
    // picture.
    const QRectF box(0.75, 0.75, s.width() - 1.5, s.height() - 1.5);
    if (!on) {
        p.setPen(QPen(QColor(0xBE, 0xB6, 0xCE), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 3.5, 3.5);
        return;
    }
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, kPurpleLight);
    g.setColorAt(1, kPurple);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(box, 3.5, 3.5);
    QPainterPath tick;
    // The tick's corners are fractions of the picture. At 16x16 they are (3.84, 8.32), (6.88,
    // 11.2) and (12.32, 5.12).
    tick.moveTo(s.width() * 0.24, s.height() * 0.52);
    tick.lineTo(s.width() * 0.43, s.height() * 0.7);
    tick.lineTo(s.width() * 0.77, s.height() * 0.32);
    p.setPen(QPen(Qt::white, s.width() * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// Colours of one button state. top and bottom are the ends of the face's gradient; edge fills the
// strip below the face and also outlines a face whose top is pure white.
struct PillStyle
{
    QColor top, bottom, edge, text;
};

// A captioned pill button: a face with a thin darker edge below it and the caption in the middle.
void paintPill(QPainter& p, const QSizeF& s, const PillStyle& st, const QString& caption)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF outer(1, 1, s.width() - 2, s.height() - 2);
    const qreal r = outer.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(st.edge);
    // The whole pill is filled with the edge colour first. The face drawn over it is 3 pixels
    // shorter, and what remains uncovered is the darker strip at the bottom.
    p.drawRoundedRect(outer, r, r);
    const QRectF face(outer.x(), outer.y(), outer.width(), outer.height() - 3);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, st.top);
    g.setColorAt(1, st.bottom);
    p.setBrush(g);
    // A pure white top would be lost on a white card, so it gets an outline. This covers the
    // normal and hover white styles; the pressed one has a tinted top and keeps the empty pen set
    // above.
    if (st.top == Qt::white)
        p.setPen(QPen(st.edge, 1.5));
    p.drawRoundedRect(face.adjusted(0.75, 0.75, -0.75, -0.75), r - 1, r - 1);
    p.setFont(captionFont(s.height() * 0.38));
    p.setPen(st.text);
    // The caption is centred in the face, not in the whole pill, which puts it 1.5 pixels above
    // the picture's middle.
    p.drawText(face, Qt::AlignCenter, caption);
}

// Pressed starts from the colour where the normal gradient ends, so the button seems to sink,
// while hover is lighter than normal.
const PillStyle kPurplePill { kPurpleLight, kPurple, kPurpleDeep, Qt::white };
const PillStyle kPurplePillHover { QColor(0xAE, 0x88, 0xFF), QColor(0x8C, 0x58, 0xF5), kPurpleDeep, Qt::white };
const PillStyle kPurplePillPressed { kPurple, QColor(0x66, 0x33, 0xCC), QColor(0x45, 0x1C, 0x99), Qt::white };
const PillStyle kWhitePill { Qt::white, QColor(0xF8, 0xF5, 0xFF), QColor(0xB9, 0x9B, 0xF5), kPurple };
const PillStyle kWhitePillHover { Qt::white, QColor(0xEF, 0xE8, 0xFF), kPurpleLight, kPurple };
const PillStyle kWhitePillPressed { QColor(0xEC, 0xE4, 0xFF), QColor(0xE0, 0xD4, 0xFF), kPurple, kPurpleDeep };

// The eye-protection offers: a white card warmed at the top, with an eye drawn above the title's corner.
void paintEyeDialogBackground(QPainter& p, const QSizeF& s)
{
    const QRectF card(8, 6, s.width() - 16, s.height() - 16);
    const QPainterPath shape = paintCard(p, s, card, 26, 5, QColor(0xFF, 0xF6, 0xC8), 170);
    // The gradient's radius and the ellipse's must stay equal: the colour reaches alpha 0 at 110,
    // just where the ellipse ends. Its centre is near the lower right corner, and the clip trims
    // what passes the card.
    QRadialGradient leaf(QPointF(card.right() - 30, card.bottom() - 20), 110);
    leaf.setColorAt(0, QColor(0xC7, 0xE6, 0x2E, 60));
    leaf.setColorAt(1, QColor(0xC7, 0xE6, 0x2E, 0));
    p.setBrush(leaf);
    p.drawEllipse(leaf.center(), 110, 110);
    QRadialGradient glow(QPointF(card.left() + 20, card.bottom() - 10), 90);
    glow.setColorAt(0, QColor(0x9B, 0x6F, 0xFF, 40));
    glow.setColorAt(1, QColor(0x9B, 0x6F, 0xFF, 0));
    p.setBrush(glow);
    p.drawEllipse(glow.center(), 90, 90);
    p.restore();
    // A small eye mark at the upper left, in the colour of the title.
    p.save();
    // paintEye draws from the origin, so the painter is moved to the mark's place first. In the
    // 470x380 picture the mark covers (42, 32) to (82, 72).
    p.translate(card.left() + 34, card.top() + 26);
    paintEye(p, QSizeF(40, 40), QColor(0x53, 0x24, 0xB3, 90));
    p.restore();
    p.setPen(QPen(QColor(0xF1, 0xE6, 0xC0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// A speech bubble whose pointer sits at the top right, 30 px from the right edge.
void paintBubble(QPainter& p, const QSizeF& s)
{
    const qreal pointer = 9;
    const QRectF body(2, pointer + 1, s.width() - 4, s.height() - pointer - 4);
    const qreal r = 12;
    QPainterPath bubble;
    bubble.addRoundedRect(body, r, r);
    const qreal tipX = s.width() - 30;
    QPainterPath tip;
    // The pointer's base lies one pixel inside the body, so the two shapes overlap and unite into
    // one outline with no border line across the base.
    tip.moveTo(tipX - 8, body.top() + 1);
    tip.lineTo(tipX, 1.5);
    tip.lineTo(tipX + 8, body.top() + 1);
    tip.closeSubpath();
    bubble = bubble.united(tip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 30, 120, 36));
    // A copy moved down by 1.5 acts as the shadow. The opaque bubble covers all of it but the
    // lower rim.
    p.drawPath(bubble.translated(0, 1.5));
    p.setBrush(QColor(0xFF, 0xFD, 0xF3));
    p.setPen(QPen(QColor(0xE4, 0xD8, 0xFA), 1));
    p.drawPath(bubble);
}

} // namespace

bool PeripheryImagePainter::writeAll(const Write& write)
{
    using P = QPainter;
    using S = QSizeF;
    // &= does not short-circuit, so a failed picture makes the result false but the remaining ones
    // are still written.
    bool ok = true;
    const QString setting = QStringLiteral("new/icon/image/setting/");
    ok &= write(setting + "setting_background.png", QSize(618, 467), 2, paintSettingBackground);
    ok &= write(setting + "setting_close.png", QSize(32, 32), 2,
        [](P& p, const S& s) { paintRoundClose(p, s, kLavender, kPurple); });
    ok &= write(setting + "setting_normal.png", QSize(24, 24), 2, [](P& p, const S& s) { paintGear(p, s, kIconGrey); });
    ok &= write(setting + "setting_hover.png", QSize(24, 24), 2, [](P& p, const S& s) { paintGear(p, s, kPurple); });
    ok &= write(
        setting + "setting_click.png", QSize(24, 24), 2, [](P& p, const S& s) { paintGear(p, s, kPurpleDeep); });
    ok &= write(setting + "select_normal.png", QSize(16, 16), 2, [](P& p, const S& s) { paintCheck(p, s, false); });
    ok &= write(setting + "select_click.png", QSize(16, 16), 2, [](P& p, const S& s) { paintCheck(p, s, true); });
    const QString clear = QStringLiteral("清理缓存");
    ok &= write(setting + "clear_normal.png", QSize(154, 48), 2,
        [clear](P& p, const S& s) { paintPill(p, s, kPurplePill, clear); });
    // Hover is painted a little larger. The pill's radius and caption follow the height, so 51
    // high gives a 19 pixel caption against 18 for the normal state.
    ok &= write(setting + "clear_hover.png", QSize(162, 51), 2,
        [clear](P& p, const S& s) { paintPill(p, s, kPurplePillHover, clear); });
    ok &= write(setting + "clear_click.png", QSize(154, 48), 2,
        [clear](P& p, const S& s) { paintPill(p, s, kPurplePillPressed, clear); });

    const QString eye = QStringLiteral("new/icon/image/EyeProtection/");
    ok &= write(eye + "dialogBackground.png", QSize(470, 380), 2, paintEyeDialogBackground);
    ok &= write(eye + "close.png", QSize(28, 28), 2,
        [](P& p, const S& s) { paintRoundClose(p, s, QColor(0xF3, 0xEF, 0xE2), kIconGrey); });
    // The three sizes share one painter because the pointer is placed from the right edge: its tip
    // lands at x 122, 138 and 210.
    ok &= write(eye + "dialog_eye_open.png", QSize(152, 76), 2, paintBubble);
    ok &= write(eye + "dialog_eye_close.png", QSize(168, 62), 2, paintBubble);
    ok &= write(eye + "dialog_eye_guide.png", QSize(240, 117), 2, paintBubble);
    ok &= write(eye + "btn_eye_normal.png", QSize(24, 24), 2, [](P& p, const S& s) { paintEye(p, s, kIconGrey); });
    ok &= write(eye + "btn_eye_hover.png", QSize(24, 24), 2, [](P& p, const S& s) { paintEye(p, s, kPurple); });
    ok &= write(eye + "btn_eye_click.png", QSize(24, 24), 2, [](P& p, const S& s) { paintEye(p, s, kPurpleDeep); });
    // name is the file name's beginning, completed by the state: "btn_try_" gives
    // btn_try_normal.png, btn_try_hover.png and btn_try_click.png. The captions become part of the
    // pictures, so new wording means painting them again.
    const struct
    {
        const char* name;
        QString caption;
        PillStyle normal, hover, pressed;
    } buttons[] = { { "btn_try_", QStringLiteral("试试开启"), kWhitePill, kWhitePillHover, kWhitePillPressed },
        { "btn_default_", QStringLiteral("默认开启"), kPurplePill, kPurplePillHover, kPurplePillPressed },
        { "btn_close_", QStringLiteral("关闭护眼"), kPurplePill, kPurplePillHover, kPurplePillPressed } };
    for (const auto& b : buttons) {
        const QString base = eye + QLatin1String(b.name);
        ok &= write(
            base + "normal.png", QSize(160, 50), 2, [b](P& p, const S& s) { paintPill(p, s, b.normal, b.caption); });
        ok &= write(
            base + "hover.png", QSize(168, 52), 2, [b](P& p, const S& s) { paintPill(p, s, b.hover, b.caption); });
        ok &= write(
            base + "click.png", QSize(160, 50), 2, [b](P& p, const S& s) { paintPill(p, s, b.pressed, b.caption); });
    }
    return ok;
}
