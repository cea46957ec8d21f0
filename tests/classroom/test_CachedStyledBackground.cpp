/*
 * Compares, pixel for pixel, a widget whose background goes through CachedStyledBackground with a
 * twin that the style sheet paints alone. Each sits on its own ColourBackdrop, so translucent
 * parts blend with the same known colour. renderCount() tells when the picture was made: a new
 * backdrop colour leaves it alone, a new size or background style adds one.
 */
#include "CCameraMaskWidget.h"
#include "CachedStyledBackground.h"
#include "RemoteCameraMaskWidget.h"

#include "WidgetPaint.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

// The overlays' style-sheet backgrounds drawn from their pictures look as the style's own fill over every frame,
// and the picture is made again only when size or style change.
TEST(CachedStyledBackground, LooksAsTheStyledBackgroundOverEveryFrame)
{
    RemoteCameraMaskWidget tag;
    CCameraMaskWidget camera;
    const struct
    {
        QString style;
        QSize size;
        bool label;
    } cases[] = {
        { tag.backdrop()->styleSheet(), QSize(97, 26), true },
        { camera.recDot()->styleSheet(), QSize(8, 8), false },
        { camera.bottomBar()->styleSheet(), QSize(231, 55), false },
        { QStringLiteral("background-color:rgba(255, 255, 255, 0.39)"), QSize(2, 40), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style.toStdString());
        ColourBackdrop kept, plain;
        QWidget* widget = c.label ? new QLabel(&kept) : new QWidget(&kept);
        QWidget* reference = c.label ? new QLabel(&plain) : new QWidget(&plain);
        auto* cache = CachedStyledBackground::install(widget);
        for (QWidget* w : { widget, reference }) {
            w->setObjectName(QStringLiteral("teacherNameBackdrop"));
            // A style-sheet id selector matches on the object name, so a style that mentions
            // bottomWidget_ needs the widget to bear that name.
            if (c.style.contains(QLatin1String("bottomWidget_")))
                w->setObjectName(QStringLiteral("bottomWidget_"));
            // The parent is 7 x 9 larger and the child sits at (3, 5), so backdrop shows on all
            // four sides: an 8 x 8 dot lies in a 15 x 17 parent.
            w->parentWidget()->resize(c.size + QSize(7, 9));
            w->setStyleSheet(c.style);
            w->setGeometry(QRect(QPoint(3, 5), c.size));
        }
        kept.show();
        plain.show();
        for (const QColor& colour : { QColor(40, 120, 200), QColor(250, 250, 250), QColor(0, 0, 0) }) {
            kept.colour = plain.colour = colour;
            EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage()) << colour.name().toStdString();
        }
        // Three frames in different colours were drawn from a single picture.
        EXPECT_EQ(cache->renderCount(), 1);
        kept.colour = plain.colour = QColor(40, 120, 200);
        reference->hide(); // the background is there
        // Guards the comparisons above: had neither widget painted a background, they would have
        // been equal as well, and hiding the reference would change nothing.
        EXPECT_NE(kept.grab().toImage(), plain.grab().toImage());
        reference->show();
        // A new size and a new style are drawn anew.
        for (QWidget* w : { widget, reference })
            w->resize(c.size + QSize(4, 2));
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(cache->renderCount(), 2);
        const QString green = QStringLiteral("background-color: rgba(0, 200, 0, 0.5); border-radius: 3px;");
        for (QWidget* w : { widget, reference })
            w->setStyleSheet(green);
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(cache->renderCount(), 3);
        // Without a background in its style the widget paints none.
        for (QWidget* w : { widget, reference })
            w->setStyleSheet(QStringLiteral("color: white;"));
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        // Still 3, since a style without a background needs no picture; the equal images above
        // show that the green one is not painted any longer.
        EXPECT_EQ(cache->renderCount(), 3);
    }
}
