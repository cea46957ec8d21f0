/*
 * Draws a set of button, backdrop, dialog and portrait pictures with QPainter, in code rather than
 * from artwork. One entry point walks a table of buttons and hands the caller's write function a
 * path, a size, a scale and a painter, so storing the files is left to that function. A single
 * state number, 0 to 2, picks both the file suffix and the colour shift, which ties the two
 * together. The small shape helpers share the painter's pen, brush and font, so the order of calls
 * matters. The portraits take another path: they are painted and saved here directly.
 */
#include "MvpImagePainter.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The Deep shades are the lower ends of the pill gradients; the plain ones are the upper ends or
// flat fills.
const QColor kPurple(0x6A, 0x3C, 0xD6);
const QColor kPurpleDeep(0x48, 0x22, 0xA8);
const QColor kTeal(0x3D, 0xCC, 0xCC);
const QColor kOrange(0xFF, 0x8A, 0x1F);
const QColor kOrangeDeep(0xF0, 0x5A, 0x00);
const QColor kGrey(0xC4, 0xC0, 0xCC);

// The three looks of every button: normal, hover (lighter) and pressed (darker).
QColor stateColour(const QColor& base, int state)
{
    // Both calls scale the HSV value and keep alpha. A colour already at full value cannot get
    // brighter, so lighter() takes the excess from its saturation: kOrange turns paler, and white
    // stays white. darker(118) divides, so white drops from 255 to about 216.
    return state == 1 ? base.lighter(115) : state == 2 ? base.darker(118) : base;
}

// Fills the whole picture with a capsule, shaded from top to bottom. The radius is half the
// height, which makes the ends semicircles: a 200 by 50 button gives a 199 by 49 shape with radius
// 24.5.
void pill(QPainter& p, const QSizeF& s, const QColor& top, const QColor& bottom)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// Centres the text in the full picture and leaves its font and pen set on the painter. The pixel
// size loses its fraction, so 30 * 0.47 = 14.1 becomes 14. Call it after pill(), which would
// otherwise cover the text.
void caption(QPainter& p, const QSizeF& s, const QString& text, qreal size, const QColor& colour = Qt::white)
{
    QFont font = p.font();
    font.setPixelSize(int(size));
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(QPointF(0, 0), s), Qt::AlignCenter, text);
}

// A white disc with a purple symbol, for the header's round buttons.
void roundButton(QPainter& p, const QSizeF& s, int state, const std::function<void(QPainter&, const QRectF&)>& symbol)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(stateColour(QColor(255, 255, 255, 235), state));
    const QRectF r(1, 1, s.width() - 2, s.height() - 2);
    p.drawEllipse(r);
    // The symbol inherits this pen, whose width follows the button: 7.2 for a width of 80. The
    // empty brush set next makes paths come out as outlines instead of filled shapes.
    p.setPen(QPen(stateColour(kPurple, state), s.width() * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    symbol(p, r);
}

// Strokes a chevron with the caller's pen. x0 holds the two open ends and x1 the tip; the
// fractions for left and right mirror each other around 0.5. In the 78 wide disc of an 80 button,
// the left arrow runs from x = 46.24 to its tip at 30.64.
void arrow(QPainter& p, const QRectF& r, bool left)
{
    const qreal x0 = r.left() + r.width() * (left ? 0.58 : 0.42);
    const qreal x1 = r.left() + r.width() * (left ? 0.38 : 0.62);
    QPainterPath path;
    path.moveTo(x0, r.top() + r.height() * 0.3);
    path.lineTo(x1, r.center().y());
    path.lineTo(x0, r.top() + r.height() * 0.7);
    p.drawPath(path);
}

void bell(QPainter& p, const QRectF& r)
{
    const qreal w = r.width(), h = r.height();
    QPainterPath path;
    path.moveTo(r.left() + w * 0.3, r.top() + h * 0.66);
    path.lineTo(r.left() + w * 0.3, r.top() + h * 0.45);
    // Both control points lie above the ends of the sides, which bends the line into a dome;
    // closing the path then draws the flat rim.
    path.cubicTo(r.left() + w * 0.3, r.top() + h * 0.22, r.left() + w * 0.7, r.top() + h * 0.22, r.left() + w * 0.7,
        r.top() + h * 0.45);
    path.lineTo(r.left() + w * 0.7, r.top() + h * 0.66);
    path.closeSubpath();
    p.drawPath(path);
    // With the round-capped pen from roundButton() a single point becomes a dot as wide as the
    // stroke, which serves as the clapper.
    p.drawPoint(QPointF(r.center().x(), r.top() + h * 0.76));
}

void refreshSymbol(QPainter& p, const QRectF& r)
{
    const QRectF ring = r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one runs
    // from 40 to 330 degrees and leaves a 70 degree gap on the right.
    p.drawArc(ring, 40 * 16, 290 * 16);
    // The arc's starting point: 0.77 and 0.64 are the cosine and sine of 40 degrees, and y is
    // subtracted because it grows downwards. Change them together with the start angle, or the
    // arrowhead comes away from the ring.
    const QPointF end(ring.center().x() + ring.width() / 2 * 0.77, ring.center().y() - ring.height() / 2 * 0.64);
    p.drawLine(end, end + QPointF(0, -r.height() * 0.12));
    p.drawLine(end, end + QPointF(-r.width() * 0.12, 0));
}

// The switch-child button: a white pill with a child's head and "切换孩子".
void switchChild(QPainter& p, const QSizeF& s, int state)
{
    pill(p, s, stateColour(QColor(255, 255, 255, 240), state), stateColour(QColor(236, 230, 250), state));
    p.setPen(Qt::NoPen);
    p.setBrush(stateColour(kTeal, state));
    p.drawEllipse(QRectF(s.height() * 0.25, s.height() * 0.22, s.height() * 0.56, s.height() * 0.56));
    QFont font = p.font();
    font.setPixelSize(int(s.height() * 0.36));
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(stateColour(kPurple, state));
    // The text area starts right of the disc. At height 46 the disc ends at 37.26, and the text
    // has from 41.4 to 125.4 of the 130 wide pill.
    p.drawText(
        QRectF(s.height() * 0.9, 0, s.width() - s.height(), s.height()), Qt::AlignCenter, QStringLiteral("切换孩子"));
}

// The list's backdrop: a deep purple sky with soft lights.
void background(QPainter& p, const QSizeF& s)
{
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, QColor(0x5B, 0x2E, 0xC8));
    g.setColorAt(1, QColor(0x8C, 0x5C, 0xF0));
    p.fillRect(QRectF(QPointF(0, 0), s), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Centres as fractions of the picture, so the lights keep their places at another size.
    const QPointF lights[] = { { 0.1, 0.2 }, { 0.85, 0.15 }, { 0.7, 0.85 }, { 0.2, 0.9 }, { 0.5, 0.4 } };
    for (const QPointF& l : lights) {
        const QPointF c(l.x() * s.width(), l.y() * s.height());
        QRadialGradient rg(c, s.height() * 0.25);
        rg.setColorAt(0, QColor(255, 255, 255, 40));
        // Alpha reaches zero at the same radius as the ellipse below, so the light fades out
        // without a visible rim. Keep the two radii equal.
        rg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(rg);
        p.drawEllipse(c, s.height() * 0.25, s.height() * 0.25);
    }
}

// The card's header: a purple banner with rounded top corners.
void classPageBackground(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, kPurple);
    g.setColorAt(1, QColor(0x9B, 0x6B, 0xF2));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 24, 24);
    p.setBrush(QColor(255, 255, 255, 36));
    // A faint disc that runs past the top and right edges: at 279 by 115 its centre is near
    // (245.5, 23) and its radius is 46, so only part of it shows.
    p.drawEllipse(QPointF(s.width() * 0.88, s.height() * 0.2), s.height() * 0.4, s.height() * 0.4);
}

// No class today: an empty calendar sheet with a sleepy moon.
void noClass(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(w * 0.18, h * 0.22, w * 0.64, h * 0.6), 24, 24);
    p.setBrush(kTeal);
    p.drawRoundedRect(QRectF(w * 0.18, h * 0.22, w * 0.64, h * 0.14), 12, 12);
    p.setBrush(QColor(0xD9, 0xD2, 0xEE));
    // Twelve day cells, placed to stay inside the sheet: columns span 0.25 to 0.73 of the width
    // and rows 0.42 to 0.74 of the height, below the teal strip that ends at 0.36.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRoundedRect(QRectF(w * (0.25 + col * 0.13), h * (0.42 + row * 0.12), w * 0.09, h * 0.08), 4, 4);
    p.setBrush(QColor(0xFF, 0xD2, 0x4A));
    QPainterPath moon;
    moon.addEllipse(QPointF(w * 0.78, h * 0.2), w * 0.1, w * 0.1);
    QPainterPath bite;
    bite.addEllipse(QPointF(w * 0.83, h * 0.16), w * 0.09, w * 0.09);
    // Subtracting the second circle leaves a true crescent, so the sheet's corner under the moon
    // still shows through the cut. Both radii come from the width, which keeps the circles round
    // in a picture that isn't square.
    p.drawPath(moon.subtracted(bite));
}

void checked(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kTeal);
    p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    QPainterPath tick;
    tick.moveTo(s.width() * 0.27, s.height() * 0.52);
    tick.lineTo(s.width() * 0.44, s.height() * 0.69);
    tick.lineTo(s.width() * 0.74, s.height() * 0.35);
    // The stroke scales with the disc, about 2 units at a width of 16.
    p.setPen(QPen(Qt::white, s.width() * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// The urgent-mode dialog: a white card with a purple rim and a ribbon at the top.
void urgentDialog(QPainter& p, const QSizeF& s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(30, 40, s.width() - 60, s.height() - 70);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 20, 120, 60));
    // The shadow has to come first: the card then covers all but the strip that sticks out 8 units
    // below.
    p.drawRoundedRect(card.translated(0, 8), 36, 36);
    p.setBrush(QColor(0xB7, 0x9B, 0xF5));
    p.drawRoundedRect(card, 36, 36);
    p.setBrush(Qt::white);
    // The rim is what remains of the lilac card around this white one, 8 units on each side.
    p.drawRoundedRect(card.adjusted(8, 8, -8, -8), 30, 30);
    p.setBrush(kOrange);
    // Spans y = 18 to 54 and so straddles the card's top edge at 40; the yellow dot sits at its
    // middle, 36.
    p.drawRoundedRect(QRectF(s.width() / 2 - 70, 18, 140, 36), 18, 18);
    p.setBrush(QColor(0xFF, 0xD2, 0x4A));
    p.drawEllipse(QPointF(s.width() / 2, 36), 9, 9);
}

// One row of the button table. The stem becomes the middle of the file name, and paint receives
// the state number as its last argument.
struct Button
{
    const char* stem;
    QSize size;
    std::function<void(QPainter&, const QSizeF&, int)> paint;
};

} // namespace

bool MvpImagePainter::writeAll(const Write& write)
{
    const QString folder = QStringLiteral("new/icon/image/MVP/");
    // The order must match the numbers stateColour() tests: 1 is hover and 2 is pressed.
    const char* states[] = { "_normal", "_hover", "_click" };
    const Button buttons[] = {
        { "back", QSize(80, 80),
            [](QPainter& p, const QSizeF& s, int st) {
                roundButton(p, s, st, [](QPainter& q, const QRectF& r) { arrow(q, r, true); });
            } },
        { "notice", QSize(53, 53), [](QPainter& p, const QSizeF& s, int st) { roundButton(p, s, st, bell); } },
        { "refresh", QSize(53, 53),
            [](QPainter& p, const QSizeF& s, int st) { roundButton(p, s, st, refreshSymbol); } },
        { "prePage", QSize(70, 84),
            [](QPainter& p, const QSizeF& s, int st) {
                // The disc is drawn in a 70 by 70 square at the top, not in the full 70 by 84
                // picture, so the lowest 14 units get no paint and the circle isn't stretched.
                roundButton(p, QSizeF(70, 70), st, [](QPainter& q, const QRectF& r) { arrow(q, r, true); });
                Q_UNUSED(s);
            } },
        { "nextPage", QSize(70, 84),
            [](QPainter& p, const QSizeF& s, int st) {
                roundButton(p, QSizeF(70, 70), st, [](QPainter& q, const QRectF& r) { arrow(q, r, false); });
                Q_UNUSED(s);
            } },
        { "switchChild", QSize(130, 46), switchChild },
        { "btn_enterClassroom", QSize(200, 50),
            [](QPainter& p, const QSizeF& s, int st) {
                pill(p, s, stateColour(kOrange, st), stateColour(kOrangeDeep, st));
                caption(p, s, QStringLiteral("进入教室"), s.height() * 0.46);
            } },
        { "btn_goToClass", QSize(200, 50),
            [](QPainter& p, const QSizeF& s, int st) {
                pill(p, s, stateColour(kOrange, st), stateColour(kOrangeDeep, st));
                caption(p, s, QStringLiteral("去上课"), s.height() * 0.46);
            } },
        { "btn_chooseChild", QSize(80, 30),
            [](QPainter& p, const QSizeF& s, int st) {
                pill(p, s, stateColour(kPurple, st), stateColour(kPurpleDeep, st));
                caption(p, s, QStringLiteral("确定"), s.height() * 0.47);
            } },
        { "btn_known", QSize(80, 30),
            [](QPainter& p, const QSizeF& s, int st) {
                pill(p, s, stateColour(kPurple, st), stateColour(kPurpleDeep, st));
                caption(p, s, QStringLiteral("知道了"), s.height() * 0.47);
            } },
    };
    bool ok = true;
    for (const Button& b : buttons)
        for (int st = 0; st < 3; ++st) {
            // The lambda below holds its own copy of the painter and the state, and so turns a
            // three-argument painter into the two-argument form that write takes.
            const auto paint = b.paint;
            // &= does not short-circuit, so a failed picture does not keep the later ones from
            // being written; the result is false if one failed.
            ok &= write(folder + QLatin1String(b.stem) + QLatin1String(states[st]) + QStringLiteral(".png"), b.size, 1,
                [paint, st](QPainter& p, const QSizeF& s) { paint(p, s, st); });
        }
    // The disabled look has a single file without a state suffix, and no caption is drawn on it.
    ok &= write(folder + "btn_disable.png", QSize(200, 50), 1,
        [](QPainter& p, const QSizeF& s) { pill(p, s, kGrey, kGrey.darker(110)); });
    ok &= write(folder + "background.png", QSize(1161, 590), 1, background);
    ok &= write(folder + "classPageBackground.png", QSize(279, 115), 1, classPageBackground);
    ok &= write(folder + "noClass.png", QSize(300, 300), 1, noClass);
    ok &= write(folder + "Checked.png", QSize(16, 16), 2, checked);
    ok &= write(folder + "DialogUrgentMode.png", QSize(718, 545), 1, urgentDialog);
    return ok;
}

// Saves one 180 by 180 PNG per table row, named after the id. A folder that cannot be created ends
// the work at once, while a failed save only turns the result false.
bool MvpImagePainter::writeTeachers(const QString& folder)
{
    struct Teacher
    {
        int id;
        QColor backdrop, hair, shirt;
        bool longHair;
    };
    // 7001 and 7003 share all their values, so their portraits are identical.
    const Teacher teachers[] = {
        { 7001, QColor(0xFF, 0xE0, 0xB3), QColor(0x5A, 0x3A, 0x22), QColor(0xF0, 0x6B, 0x4F), true },
        { 7003, QColor(0xFF, 0xE0, 0xB3), QColor(0x5A, 0x3A, 0x22), QColor(0xF0, 0x6B, 0x4F), true },
        { 7004, QColor(0xC8, 0xE6, 0xFF), QColor(0x22, 0x22, 0x2A), QColor(0x3D, 0x7E, 0xD6), false },
        { 7005, QColor(0xD4, 0xF5, 0xD0), QColor(0x33, 0x26, 0x1E), QColor(0x2E, 0xA0, 0x6A), false },
        { 7006, QColor(0xF5, 0xD8, 0xF0), QColor(0x7A, 0x3B, 0x1A), QColor(0x9B, 0x5C, 0xE0), true },
    };
    // QImage::save() does not create folders, so this must come first. mkpath() also succeeds when
    // the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    bool ok = true;
    for (const Teacher& t : teachers) {
        QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels until it is filled.
        image.fill(t.backdrop);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Later shapes cover earlier ones, so long hair goes in before the shirt and face and
        // shows only around them.
        if (t.longHair) {
            p.setBrush(t.hair);
            p.drawRoundedRect(QRectF(46, 40, 88, 110), 40, 40);
        }
        p.setBrush(t.shirt);
        // Reaches down to y = 240 in a 180 high picture, so only the upper curve shows, as
        // shoulders.
        p.drawEllipse(QRectF(30, 130, 120, 110));
        p.setBrush(QColor(0xF6, 0xCF, 0xB0));
        p.drawEllipse(QRectF(56, 48, 68, 80));
        p.setBrush(t.hair);
        // The upper half of an ellipse, with its flat edge at y = 68. It covers the forehead and
        // stays clear of the eyes at 88.
        p.drawChord(QRectF(52, 38, 76, 60), 0, 180 * 16);
        p.setBrush(QColor(0x33, 0x2A, 0x28));
        p.drawEllipse(QPointF(78, 88), 4, 4);
        p.drawEllipse(QPointF(102, 88), 4, 4);
        p.setPen(QPen(QColor(0xC2, 0x5B, 0x4A), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // From 200 to 340 degrees is the lower part of the ellipse, which gives a smile.
        p.drawArc(QRectF(80, 96, 20, 14), 200 * 16, 140 * 16);
        // Finishes painting before the image is saved.
        p.end();
        ok &= image.save(folder + QStringLiteral("/%1.png").arg(t.id));
    }
    return ok;
}
