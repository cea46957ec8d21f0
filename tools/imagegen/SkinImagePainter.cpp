/*
 * Paints the skins' pictures from a table of palettes and saves them as PNG files under the given
 * folder. writeAll goes through the table: a palette yields a preview, one marked full also yields
 * a folder of its own images, and three chosen palettes lend their look to the category pictures.
 * The painting functions draw from a size and a palette alone, and write gives them a clear image,
 * makes the target folder and saves the result. Nothing is random, so a repeated run draws the
 * same shapes.
 */
#include "SkinImagePainter.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// Chooses the decoration laid over a background. Plain is not empty: it draws one faint disc.
enum class Motif { Plain, Sun, Leaf, Star };

// One skin's look. The table fills it by position, so the order of the fields matters, and id
// becomes a file or folder name, so two entries must not share one.
struct Palette
{
    int id;
    QColor top, bottom, accent;
    Motif motif;
    bool full; // a skin with images of its own
};

// The skins of the demo school's catalogue (tools/demo-school/SkinService.cpp names the same ids).
QList<Palette> palettes()
{
    QList<Palette> list {
        { 2000, QColor("#FFF7EF"), QColor("#FFE2C4"), QColor("#FF7400"), Motif::Plain, false },
        { 2001, QColor("#FFE9A8"), QColor("#FF9F43"), QColor("#E85D04"), Motif::Sun, true },
        { 2002, QColor("#D8F5EC"), QColor("#8EDFC6"), QColor("#1B9C85"), Motif::Plain, false },
        { 2101, QColor("#DFF3D2"), QColor("#6DBE63"), QColor("#2D6A4F"), Motif::Leaf, true },
        { 2201, QColor("#2B2D6E"), QColor("#0B0C2A"), QColor("#FFD166"), Motif::Star, true },
        { 2202, QColor("#F7C6D9"), QColor("#8E6CCF"), QColor("#5A3E99"), Motif::Plain, false },
    };
    // Adds ten plain skins with ids 2102 to 2111, which lie between the hand-written 2101 and
    // 2201. Ids must stay clear of those, as a repeated one would overwrite the other's preview.
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 36 degrees go once round the colour wheel, so no hue repeats. The start is
        // at 90, and the remainder wraps the last ones: i = 8 gives 378, which becomes 18.
        const int hue = (i * 36 + 90) % 360;
        list.append({ 2102 + i, QColor::fromHsv(hue, 50, 250), QColor::fromHsv(hue, 140, 220),
            QColor::fromHsv(hue, 200, 140), Motif::Plain, false });
    }
    return list;
}

using Paint = std::function<void(QPainter&, const QSizeF&)>;

bool write(const QString& path, QSize size, const Paint& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting; what stays unpainted
    // is then transparent.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, QSizeF(size));
    }
    // Saving does not create folders, so the path is made first. Its result is not needed: if the
    // folder can't be made, save fails and returns false.
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path, "PNG");
}

void paintMotif(QPainter& p, const QRectF& r, const Palette& pal)
{
    // Positions below use only r's width and height, so r has to start at (0, 0), as both callers
    // pass it.
    p.setPen(Qt::NoPen);
    switch (pal.motif) {
    case Motif::Plain:
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QPointF(r.width() * 0.8, r.height() * 0.2), r.height() * 0.25, r.height() * 0.25);
        break;
    case Motif::Sun:
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(r.width() * 0.78, r.height() * 0.26), r.height() * 0.14, r.height() * 0.14);
        p.setBrush(QColor(255, 255, 255, 60));
        // The larger, fainter disc has the same centre and lies over the first, which makes a glow
        // round the sun.
        p.drawEllipse(QPointF(r.width() * 0.78, r.height() * 0.26), r.height() * 0.24, r.height() * 0.24);
        break;
    case Motif::Leaf:
        for (int i = 0; i < 7; ++i) {
            // Each leaf starts from the untouched painter; without save and restore the shifts and
            // turns would add up. Moving before turning makes the leaf turn about its own stem.
            // The angles go from -30 to 42 degrees.
            p.save();
            p.translate(r.width() * (0.1 + 0.13 * i), r.height() * (0.85 - 0.07 * (i % 3)));
            p.rotate(-30 + 12 * i);
            QPainterPath leaf;
            const qreal s = r.height() * 0.12;
            leaf.moveTo(0, 0);
            // The leaf is drawn with its stem at the origin and its point 1.4 s above it, so its
            // length is about 0.17 of the height: 67 pixels in a 400 high background.
            leaf.quadTo(s * 0.6, -s * 0.5, 0, -s * 1.4);
            leaf.quadTo(-s * 0.6, -s * 0.5, 0, 0);
            // This green equals the accent of skin 2101 but is written out here, so a change in
            // the palette does not reach the leaves.
            p.setBrush(QColor(45, 106, 79, 120 + 15 * (i % 3)));
            p.drawPath(leaf);
            p.restore();
        }
        break;
    case Motif::Star:
        for (int i = 0; i < 40; ++i) {
            // Keeping only the fraction of a growing multiple spreads the stars without a visible
            // grid. In a 640x400 picture, star 1 gets x = 0.618 * 640 = 395.5 and y = 0.514 * 320
            // = 164.5. The factor 0.8 keeps the lowest fifth free of stars.
            const qreal x = std::fmod(i * 0.618034, 1.0) * r.width();
            const qreal y = std::fmod(i * 0.414214 + 0.1, 1.0) * r.height() * 0.8;
            // Star sizes are in pixels, from 1.0 to 2.8, and do not shrink with the picture, so
            // they look larger on a small category image.
            const qreal radius = 1.0 + (i % 4) * 0.6;
            p.setBrush(QColor(255, 240, 200, 120 + (i % 5) * 25));
            p.drawEllipse(QPointF(x, y), radius, radius);
        }
        p.setBrush(QColor(255, 209, 102, 200));
        p.drawEllipse(QPointF(r.width() * 0.82, r.height() * 0.22), r.height() * 0.09, r.height() * 0.09);
        break;
    }
}

void paintBackground(QPainter& p, const QSizeF& s, const Palette& pal)
{
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.fillRect(QRectF(QPointF(0, 0), s), g);
    paintMotif(p, QRectF(QPointF(0, 0), s), pal);
}

enum class Glyph { Back, Help, Flush, Theme };

void paintButton(QPainter& p, const QSizeF& s, const Palette& pal, Glyph glyph, bool hover)
{
    const QRectF r(2, 2, s.width() - 4, s.height() - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(hover ? pal.accent.lighter(125) : pal.accent);
    p.drawEllipse(r);
    QPen pen(Qt::white, s.width() / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // The glyphs are measured in units of a fifth of the disc's width, so the disc reaches 2.5
    // units from its centre. For a 40 pixel icon the unit is 7.2.
    const qreal u = r.width() / 5.0;
    switch (glyph) {
    case Glyph::Back: {
        QPainterPath arrow;
        arrow.moveTo(c + QPointF(u * 0.6, -u));
        arrow.lineTo(c + QPointF(-u * 0.6, 0));
        arrow.lineTo(c + QPointF(u * 0.6, u));
        p.drawPath(arrow);
        break;
    }
    case Glyph::Help: {
        QPainterPath q;
        q.moveTo(c + QPointF(-u * 0.7, -u * 0.5));
        q.cubicTo(c + QPointF(-u * 0.7, -u * 1.5), c + QPointF(u * 0.9, -u * 1.5), c + QPointF(u * 0.7, -u * 0.4));
        q.quadTo(c + QPointF(u * 0.4, u * 0.1), c + QPointF(0, u * 0.3));
        p.drawPath(q);
        // With a round cap, a point is drawn as a dot as wide as the pen, which makes the question
        // mark's dot.
        p.drawPoint(c + QPointF(0, u * 1.1));
        break;
    }
    case Glyph::Flush:
        // Angles are in sixteenths of a degree, counted anticlockwise from the right. The arc runs
        // from 30 to 330 degrees and leaves a gap on the right; the line then starts at the arc's
        // first end, (0.87 u, -0.5 u), as the arrow's barb.
        p.drawArc(QRectF(c - QPointF(u, u), QSizeF(2 * u, 2 * u)), 30 * 16, 300 * 16);
        p.drawLine(c + QPointF(u * 0.87, -u * 0.5), c + QPointF(u * 0.87, -u * 1.2));
        break;
    case Glyph::Theme:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c + QPointF(-u * 0.6, -u * 0.4), u * 0.35, u * 0.35);
        p.drawEllipse(c + QPointF(u * 0.6, -u * 0.4), u * 0.35, u * 0.35);
        p.drawEllipse(c + QPointF(0, u * 0.6), u * 0.35, u * 0.35);
        break;
    }
}

// A placeholder picture of an empty seat: a rounded panel with a person's outline.
void paintEmptySeat(QPainter& p, const QSizeF& s, const Palette& pal, bool female, bool teacher)
{
    const QRectF r(0, 0, s.width(), s.height());
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, pal.top.lighter(105));
    g.setColorAt(1, pal.bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, 10, 10);
    const QPointF c(r.center().x(), r.height() * 0.42);
    // The figure is built from the head's radius. On a 200x150 seat the head is 22.5 round (100,
    // 63), and the body runs from x 55 to 145 at y 138, with its top near y 105.
    const qreal head = r.height() * 0.15;
    p.setBrush(pal.accent);
    p.drawEllipse(c, head, head);
    QPainterPath body;
    body.moveTo(c.x() - head * 2, r.height() * 0.92);
    body.quadTo(c.x(), c.y() + head * 0.4, c.x() + head * 2, r.height() * 0.92);
    body.closeSubpath();
    p.drawPath(body);
    // The two flags are independent: one adds a darker disc beside the head, the other a white bar
    // on the chest, and a picture may carry both.
    if (female) {
        p.setBrush(pal.accent.darker(130));
        p.drawEllipse(c + QPointF(head * 0.9, -head * 0.6), head * 0.45, head * 0.45);
    }
    if (teacher) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - head * 0.5, r.height() * 0.78, head, head * 0.25));
    }
}

void paintPreview(QPainter& p, const QSizeF& s, const Palette& pal)
{
    // The background fills the whole picture, so it has to come first. The panels over it are
    // partly clear or in the accent colour, a rough sketch of a screen in this skin.
    paintBackground(p, s, pal);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(s.width() * 0.06, s.height() * 0.12, s.width() * 0.62, s.height() * 0.76), 6, 6);
    p.setBrush(pal.accent);
    p.drawRoundedRect(QRectF(s.width() * 0.74, s.height() * 0.12, s.width() * 0.2, s.height() * 0.76), 6, 6);
    p.setBrush(QColor(255, 255, 255, 200));
    // The three dots sit in the middle of the right column (0.74 + 0.2 / 2 = 0.84) at heights
    // 0.28, 0.50 and 0.72.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(s.width() * 0.84, s.height() * (0.28 + 0.22 * i)), s.height() * 0.06, s.height() * 0.06);
}

void paintCategory(QPainter& p, const QSizeF& s, const Palette& pal)
{
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 0, s.width(), s.height());
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setBrush(g);
    // A radius of half the height turns the rectangle into a pill.
    p.drawRoundedRect(QRectF(QPointF(0, 0), s), s.height() / 2, s.height() / 2);
    paintMotif(p, QRectF(QPointF(0, 0), s), pal);
}

bool writeFullSkin(const QString& folder, const Palette& pal)
{
    const QString dir = folder + QLatin1Char('/') + QString::number(pal.id) + QLatin1Char('/');
    const QSize icon(40, 40);
    const QSize seat(200, 150);
    bool ok = true;
    // The painters capture by reference, which holds because write calls them before it returns.
    ok &= write(dir + "bg.png", QSize(640, 400), [&](QPainter& p, const QSizeF& s) { paintBackground(p, s, pal); });
    ok &= write(
        dir + "back.png", icon, [&](QPainter& p, const QSizeF& s) { paintButton(p, s, pal, Glyph::Back, false); });
    ok &= write(
        dir + "back_hover.png", icon, [&](QPainter& p, const QSizeF& s) { paintButton(p, s, pal, Glyph::Back, true); });
    ok &= write(
        dir + "help.png", icon, [&](QPainter& p, const QSizeF& s) { paintButton(p, s, pal, Glyph::Help, false); });
    ok &= write(
        dir + "flush.png", icon, [&](QPainter& p, const QSizeF& s) { paintButton(p, s, pal, Glyph::Flush, false); });
    ok &= write(
        dir + "theme.png", icon, [&](QPainter& p, const QSizeF& s) { paintButton(p, s, pal, Glyph::Theme, false); });
    ok &= write(dir + "chat_empty.png", QSize(240, 160), [&](QPainter& p, const QSizeF& s) {
        paintBackground(p, s, pal);
        p.setPen(QPen(pal.accent, 4));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRoundedRect(QRectF(s.width() * 0.25, s.height() * 0.3, s.width() * 0.5, s.height() * 0.35), 12, 12);
    });
    ok &= write(
        dir + "teacher_empty.png", seat, [&](QPainter& p, const QSizeF& s) { paintEmptySeat(p, s, pal, false, true); });
    ok &= write(dir + "student_empty_f.png", seat,
        [&](QPainter& p, const QSizeF& s) { paintEmptySeat(p, s, pal, true, false); });
    ok &= write(dir + "student_empty_m.png", seat,
        [&](QPainter& p, const QSizeF& s) { paintEmptySeat(p, s, pal, false, false); });
    ok &= write(dir + "teacher_video_empty_f.png", seat,
        [&](QPainter& p, const QSizeF& s) { paintEmptySeat(p, s, pal, true, true); });
    return ok;
}

} // namespace

bool SkinImagePainter::writeAll(const QString& folder)
{
    // A failure is remembered but does not stop the run, since &= still calls the function on its
    // right.
    bool ok = true;
    const QList<Palette> list = palettes();
    for (const Palette& pal : list) {
        ok &= write(folder + QStringLiteral("/preview/%1.png").arg(pal.id), QSize(200, 120),
            [&](QPainter& p, const QSizeF& s) { paintPreview(p, s, pal); });
        if (pal.full)
            ok &= writeFullSkin(folder, pal);
    }
    // Category images: classic (7), nature (8), space (9).
    const int categoryIds[] = { 7, 8, 9 };
    // Matches categoryIds by position: category 8 takes the look of skin 2101. An id here must
    // also be in palettes(), because one that matches nothing paints no picture and leaves the
    // result unchanged.
    const int looks[] = { 2001, 2101, 2201 };
    for (int i = 0; i < 3; ++i) {
        for (const Palette& pal : list) {
            if (pal.id == looks[i])
                ok &= write(folder + QStringLiteral("/category/%1.png").arg(categoryIds[i]), QSize(120, 40),
                    [&](QPainter& p, const QSizeF& s) { paintCategory(p, s, pal); });
        }
    }
    return ok;
}
