/*
 * Paints the lesson's slides and saves them as JPEG files. For each page writeAll makes a fresh
 * image, lets paintPage fill it and saves it; paintPage lays down the scene first, then the page's
 * own figure and text, and last the border. Everything is drawn in fixed pixel positions on a 960
 * x 720 canvas. The helpers set their own pens and brushes and leave them set, so each one has to
 * choose its colours before it draws.
 */
#include "DemoSlidePainter.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// The hill, the page number and the text boxes repeat 960 and 720 or positions derived from them
// as plain numbers, so a new size here needs those changed as well.
const QSize kSize(960, 720);
const QColor kInk(0x2B, 0x3A, 0x55);
const QColor kGrass(0x7C, 0xC5, 0x5A);
const QColor kGrassDeep(0x4E, 0x9A, 0x3C);

// The size is in pixels, not points, so the text fills the same part of a slide whatever
// resolution the system reports. The named family holds both Latin and Chinese characters, which
// the captions need; Qt picks a substitute where it isn't installed.
QFont font(int pixels, bool bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Sky, a band of grass and the page number in the corner.
void paintScene(QPainter& p, int page)
{
    QLinearGradient sky(0, 0, 0, kSize.height());
    sky.setColorAt(0, QColor(0xE3, 0xF4, 0xFF));
    sky.setColorAt(1, QColor(0xF7, 0xFB, 0xFF));
    p.fillRect(QRect(QPoint(0, 0), kSize), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrass);
    QPainterPath hill;
    // The wavy top edge runs from y = 520 at the left to y = 500 at the right; the two lines then
    // take the shape down to the image's lower corners so that the grass fills the rest.
    hill.moveTo(0, 520);
    hill.cubicTo(260, 470, 620, 560, 960, 500);
    hill.lineTo(960, 720);
    hill.lineTo(0, 720);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setPen(kInk);
    p.setFont(font(26, false));
    // Pages count from 0 in code but from 1 on the slide: page 0 of 4 reads "1 / 4".
    p.drawText(QRect(820, 660, 120, 40), Qt::AlignRight | Qt::AlignVCenter,
        QStringLiteral("%1 / %2").arg(page + 1).arg(DemoSlidePainter::kPages));
}

// Both lines sit on the grass. Their boxes overlap by 8 pixels, 540-620 and 612-668, which draws
// them close together, as each text is centred in its own box. The pen is set again because a
// figure painted before may have left another colour.
void paintCaption(QPainter& p, const QString& english, const QString& chinese)
{
    p.setPen(kInk);
    p.setFont(font(64, true));
    p.drawText(QRect(0, 540, 960, 80), Qt::AlignCenter, english);
    p.setFont(font(40, false));
    p.drawText(QRect(0, 612, 960, 56), Qt::AlignCenter, chinese);
}

// The roof takes the upper 35 percent of the rectangle and its eaves stick out 20 pixels beyond it
// on both sides. For the title page's 380, 340, 200 x 200 the eaves are at y = 410 from x = 360 to
// 600, and the door spans x = 444 to 516 down to the ground at 540.
void paintBarn(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x22), 4));
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    QPainterPath roof;
    roof.moveTo(r.left() - 20, r.top() + r.height() * 0.35);
    roof.lineTo(r.center().x(), r.top());
    roof.lineTo(r.right() + 20, r.top() + r.height() * 0.35);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(0xC9, 0x9A, 0x5B));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.65));
    p.setBrush(QColor(0xF3, 0xE6, 0xC8));
    p.drawRect(
        QRectF(r.center().x() - r.width() * 0.18, r.top() + r.height() * 0.55, r.width() * 0.36, r.height() * 0.45));
}

// The point is the middle of the body and the offsets are fixed pixels, so the cow can be moved
// but not resized. It takes 130 pixels to the left, 220 to the right where the head is, 140 up and
// 130 down. Legs come first so that the body covers their tops.
void paintCow(QPainter& p, const QPointF& c)
{
    const QPen outline(kInk, 4);
    p.setPen(outline);
    p.setBrush(QColor(0x3B, 0x2F, 0x2A));
    for (qreal dx : { -90.0, -50.0, 50.0, 90.0 })
        p.drawRoundedRect(QRectF(c.x() + dx - 12, c.y() + 40, 24, 90), 8, 8);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(c.x() - 130, c.y() - 70, 260, 140), 60, 60);
    // The patches have no outline; the pen comes back for the head.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x2F, 0x2A));
    p.drawEllipse(QRectF(c.x() - 80, c.y() - 50, 70, 55));
    p.drawEllipse(QRectF(c.x() + 20, c.y() - 10, 60, 50));
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(c.x() + 110, c.y() - 120, 110, 100));
    p.setBrush(QColor(0xF4, 0xC2, 0xC8));
    p.drawEllipse(QRectF(c.x() + 135, c.y() - 60, 70, 45));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(c.x() + 145, c.y() - 85), 6, 6);
    p.drawEllipse(QPointF(c.x() + 185, c.y() - 85), 6, 6);
    p.setBrush(QColor(0xE8, 0xD8, 0xB0));
    p.drawEllipse(QRectF(c.x() + 112, c.y() - 140, 22, 34));
    p.drawEllipse(QRectF(c.x() + 196, c.y() - 140, 22, 34));
}

void paintSheep(QPainter& p, const QPointF& c)
{
    p.setPen(QPen(kInk, 4));
    p.setBrush(kInk);
    for (qreal dx : { -70.0, -30.0, 30.0, 70.0 })
        p.drawRoundedRect(QRectF(c.x() + dx - 9, c.y() + 30, 18, 80), 6, 6);
    p.setBrush(QColor(0xFA, 0xF7, 0xF0));
    // Ten outlined circles around an ellipse form the woolly edge. The plain ellipse drawn after
    // them without a pen hides the outlines inside the body, so only the outer scallops stay
    // visible.
    for (int i = 0; i < 10; ++i) {
        const qreal a = qDegreesToRadians(i * 36.0);
        p.drawEllipse(QPointF(c.x() + 95 * qCos(a), c.y() + 50 * qSin(a)), 42, 42);
    }
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(c), 100, 56);
    p.setPen(QPen(kInk, 4));
    p.setBrush(QColor(0x55, 0x4A, 0x44));
    p.drawEllipse(QRectF(c.x() + 100, c.y() - 90, 80, 95));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(c.x() + 125, c.y() - 50), 8, 8);
    p.drawEllipse(QPointF(c.x() + 158, c.y() - 50), 8, 8);
}

void paintStar(QPainter& p, const QPointF& c, qreal outer)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const qreal r = i % 2 ? outer * 0.45 : outer;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(0xE0, 0x9A, 0x10), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xFF, 0xD2, 0x3C));
    p.drawPath(star);
}

void paintPage(QPainter& p, int page)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintScene(p, page);
    switch (page) {
    case 0:
        p.setPen(kInk);
        p.setFont(font(84, true));
        p.drawText(QRect(0, 90, 960, 110), Qt::AlignCenter, QStringLiteral("Animals on the Farm"));
        p.setFont(font(48, false));
        p.drawText(QRect(0, 200, 960, 70), Qt::AlignCenter, QStringLiteral("农场里的动物"));
        p.setFont(font(32, false));
        p.drawText(QRect(0, 270, 960, 50), Qt::AlignCenter, QStringLiteral("Level 2 · Unit 3"));
        paintBarn(p, QRectF(380, 340, 200, 200));
        break;
    case 1:
        paintCow(p, QPointF(420, 360));
        paintCaption(p, QStringLiteral("This is a cow."), QStringLiteral("这是一头奶牛。"));
        break;
    case 2:
        paintSheep(p, QPointF(440, 380));
        paintCaption(p, QStringLiteral("This is a sheep."), QStringLiteral("这是一只羊。"));
        break;
    // Handles page 3, the closing page. The stars stand at x = 300, 480 and 660; the middle one is
    // 40 pixels higher and has a radius of 110 instead of 80.
    default:
        for (int i = 0; i < 3; ++i)
            paintStar(p, QPointF(300 + i * 180, 300 - (i == 1 ? 40 : 0)), i == 1 ? 110 : 80);
        paintCaption(p, QStringLiteral("Well done!"), QStringLiteral("真棒！"));
        break;
    }
    p.setPen(QPen(kGrassDeep, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, kSize.width() - 3, kSize.height() - 3));
}

} // namespace

bool DemoSlidePainter::writeAll(const QString& folder)
{
    // mkpath also succeeds when the folder is already there. If it can't be made, nothing is
    // painted.
    if (!QDir().mkpath(folder))
        return false;
    bool ok = true;
    for (int page = 0; page < kPages; ++page) {
        // A new QImage holds undefined pixels; no fill is needed because the sky covers the whole
        // canvas. The format has no alpha, and neither has JPEG.
        QImage image(kSize, QImage::Format_RGB32);
        QPainter p(&image);
        paintPage(p, page);
        // Painting has to be finished before the image is saved.
        p.end();
        ok &= image.save(folder + QStringLiteral("/slide-%1.jpg").arg(page), "JPEG", 88);
    }
    return ok;
}
