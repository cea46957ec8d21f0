/*
 * Drives a CustomPopWindowBtn with synthetic mouse events and checks the style sheet and size it
 * takes in each state. setBtnParameter hands over three styles and two sizes, and the events then
 * choose among them.
 */
#include "CustomPopWindowBtn.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A press reports the left button as held; a release does not, because the button is already up by
// then.
void send(QWidget* w, QEvent::Type type)
{
    if (type == QEvent::Enter || type == QEvent::Leave) {
        QEvent event(type);
        QApplication::sendEvent(w, &event);
        return;
    }
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(CustomPopWindowBtn, StyleAndSizeFollowTheMouse)
{
    CustomPopWindowBtn button;
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    send(&button, QEvent::Enter); // nothing set yet: no change
    EXPECT_TRUE(button.styleSheet().isEmpty());

    button.setBtnParameter({ "n", "h", "p", QSize(100, 40), QSize(110, 44) });
    EXPECT_EQ(button.styleSheet(), "n");
    EXPECT_EQ(button.size(), QSize(100, 40));
    const struct
    {
        QEvent::Type event;
        const char* style;
        QSize size;
    } steps[] = { { QEvent::Enter, "h", { 110, 44 } }, { QEvent::MouseButtonPress, "p", { 100, 40 } },
        { QEvent::MouseButtonRelease, "h", { 100, 40 } }, { QEvent::Leave, "n", { 100, 40 } } };
    // Equal minimum and maximum sizes are what fixes a widget's size, so both are checked. Only
    // Enter gives the larger 110 by 44: a release brings back the hover style "h" but stays at 100
    // by 40.
    for (const auto& s : steps) {
        send(&button, s.event);
        EXPECT_EQ(button.styleSheet(), s.style) << int(s.event);
        EXPECT_EQ(button.minimumSize(), s.size) << int(s.event);
        EXPECT_EQ(button.maximumSize(), s.size) << int(s.event);
    }
}

TEST(CustomPopWindowBtn, OrangeDropShadow)
{
    CustomPopWindowBtn button;
    button.setDropShadowEffect();
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(button.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->blurRadius(), 20);
    EXPECT_EQ(effect->offset(), QPointF(0, 4));
    // rgb() ignores the opacity, which is therefore checked apart.
    EXPECT_EQ(effect->color().rgb(), QColor("#FF7400").rgb());
    EXPECT_NEAR(effect->color().alphaF(), 0.5, 0.01);
}

TEST(CustomPopWindowBtn, AnExplicitSizeKeepsTheLooks)
{
    CustomPopWindowBtn button;
    button.setBtnParameter({ "n", "h", "p", QSize(200, 50), QSize(210, 52) });
    button.setPushButtonSize(QSize(120, 30));
    EXPECT_EQ(button.maximumSize(), QSize(120, 30));
    // The explicit size lasts only until an event sets another: hovering brings back 210 by 52.
    send(&button, QEvent::Enter);
    EXPECT_EQ(button.maximumSize(), QSize(210, 52));
}
