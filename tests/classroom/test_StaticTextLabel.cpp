#include "CCameraMaskWidget.h"
#include "RemoteCameraMaskWidget.h"
#include "StaticTextLabel.h"

#include "WidgetPaint.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

// The teacher's name and REC over the video look as plain labels of their style, over every frame; a Latin text
// is laid out once while the frames change, other scripts are left to the label.
TEST(StaticTextLabel, LooksAsALabelOfItsStyleAndLaysOutOnce)
{
    RemoteCameraMaskWidget tag;
    CCameraMaskWidget camera;
    const QString nameStyle = tag.nameLabel()->styleSheet();
    const QString recStyle = camera.recLabel()->styleSheet();
    const struct
    {
        const QString& style;
        QString text;
        int height;
        bool kept;
    } cases[] = { { nameStyle, QStringLiteral("Ms. Lumo"), 18, true }, { recStyle, QStringLiteral("REC"), 12, true },
        { nameStyle, QStringLiteral("Mr. Venxo 老师"), 18, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ColourBackdrop kept, plain;
        auto* label = new StaticTextLabel(c.text, &kept);
        auto* reference = new QLabel(c.text, &plain);
        for (QLabel* l : { static_cast<QLabel*>(label), reference }) {
            l->parentWidget()->resize(140, 30);
            l->setStyleSheet(c.style);
            l->setGeometry(5, 6, 120, c.height);
        }
        kept.show();
        plain.show();
        for (const QColor& colour : { QColor(40, 120, 200), QColor(250, 250, 250), QColor(0, 0, 0) }) {
            kept.colour = plain.colour = colour;
            EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage()) << colour.name().toStdString();
        }
        EXPECT_EQ(label->layoutCount(), c.kept ? 1 : 0);
        label->setText(c.text + "!");
        reference->setText(c.text + "!");
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage());
        EXPECT_EQ(label->layoutCount(), c.kept ? 2 : 0);
    }
}
