/*
 * Checks a button that chooses its image from pressed, hovered, inactive and normal states and
 * shares hover and activity with the other buttons of its group. Events are sent directly, so no
 * real pointer is needed, and currentImagePath shows the outcome. The groups live in a
 * process-wide registry, so each test uses group names of its own to keep its buttons apart from
 * those of other tests.
 */
#include "CGroupPushButton.h"
#include "ResourceNames.h"
#include "Util.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Expectations go through the same path lookup as the images given to the button, so they hold
// wherever the resources resolve to.
QString img(const char* name)
{
    return getQrcResFullPath(name);
}

// Every state gets an image of its own, so the current path tells which state won. An empty group
// makes a button that stands alone.
std::unique_ptr<CGroupPushButton> makeButton(const QString& group)
{
    using namespace ResourceNames::Img;
    auto button = std::make_unique<CGroupPushButton>();
    button->resize(12, 12);
    button->SetGroupID(group);
    button->setNormalImg(img(mac_close_n));
    button->setHoverdImg(img(mac_close_h));
    button->setPushedImg(img(mac_close_s));
    button->setNoActivedImg(img(mac_disa));
    button->setActived(true);
    return button;
}

// sendEvent delivers before it returns, so the state can be checked on the next line without
// running an event loop.
void send(QWidget* w, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(w, &event);
}

// The first button is the one that caused the event; the second value holds those still down after
// it, so a plain left release passes LeftButton and NoButton.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(CGroupPushButton, HoverSpreadsToTheGroup)
{
    auto a = makeButton("g1");
    auto b = makeButton("g1");
    auto loner = makeButton(QString());
    send(a.get(), QEvent::Enter);
    EXPECT_EQ(a->currentImagePath(), img("mac_close_h"));
    // This button got no Enter event of its own; the hover reached it through the group.
    EXPECT_EQ(b->currentImagePath(), img("mac_close_h"));
    EXPECT_EQ(loner->currentImagePath(), img("mac_close_n"));
    send(a.get(), QEvent::Leave);
    EXPECT_EQ(a->currentImagePath(), img("mac_close_n"));
    EXPECT_EQ(b->currentImagePath(), img("mac_close_n"));

    send(loner.get(), QEvent::Enter); // no group: only itself
    EXPECT_EQ(loner->currentImagePath(), img("mac_close_h"));
    EXPECT_EQ(a->currentImagePath(), img("mac_close_n"));
}

TEST(CGroupPushButton, ImageOrderAndFallThrough)
{
    auto b = makeButton("g2");
    CGroupPushButton::setActivedByGroupID("g2", false);
    EXPECT_EQ(b->currentImagePath(), img("mac_disa"));
    send(b.get(), QEvent::Enter); // hover wins over inactive
    EXPECT_EQ(b->currentImagePath(), img("mac_close_h"));
    mouse(b.get(), QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(b->currentImagePath(), img("mac_close_s")); // pressed wins over hover

    // Images that cannot be loaded fall through to the next state.
    b->setPushedImg(QString());
    // The button is still pressed and hovered, as no release or leave was sent. Taking images away
    // one at a time therefore walks down the whole order: pressed, hover, inactive, normal, then
    // an empty path.
    EXPECT_EQ(b->currentImagePath(), img("mac_close_h"));
    b->setHoverdImg(":/imgs/no_such_image");
    EXPECT_EQ(b->currentImagePath(), img("mac_disa"));
    b->setNoActivedImg(QString());
    EXPECT_EQ(b->currentImagePath(), img("mac_close_n"));
    b->setNormalImg(":/imgs/missing");
    EXPECT_EQ(b->currentImagePath(), QString());
    b->grab(); // painting without any image draws nothing and does not fail
}

TEST(CGroupPushButton, ClickOnLeftReleaseWhereverThePointerIs)
{
    auto b = makeButton(QString());
    int clicks = 0, presses = 0;
    // Starts as true so that the false expected below must come from the signal's argument.
    bool checked = true;
    QObject::connect(b.get(), &QPushButton::clicked, [&](bool c) {
        ++clicks;
        checked = c;
    });
    QObject::connect(b.get(), &QPushButton::pressed, [&] { ++presses; });
    mouse(b.get(), QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton, Qt::LeftButton);
    // The release is far outside the 12x12 button. A plain QPushButton would not emit clicked
    // there, this one does.
    mouse(b.get(), QEvent::MouseButtonRelease, { 300, 300 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(checked);
    EXPECT_EQ(presses, 0); // the push button's own press handling is not used

    // The right button alone must not count, neither on press nor on release, so the total stays
    // at 1.
    mouse(b.get(), QEvent::MouseButtonPress, { 5, 5 }, Qt::RightButton, Qt::RightButton);
    mouse(b.get(), QEvent::MouseButtonRelease, { 5, 5 }, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);

    // A release while the left button is still held is not the end of the press.
    mouse(b.get(), QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton, Qt::LeftButton);
    mouse(b.get(), QEvent::MouseButtonRelease, { 5, 5 }, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    mouse(b.get(), QEvent::MouseButtonRelease, { 5, 5 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 2);
}

TEST(CGroupPushButton, RegistryHoldsEachButtonOnce)
{
    auto a = makeButton("g3");
    // Setting the same group a second time must not add a second entry.
    a->SetGroupID("g3");
    EXPECT_EQ(SearchFromMapGroupButtons("g3").size(), 1);
    {
        auto b = makeButton("g3");
        // The newest member comes first. At the end of this block the button is destroyed and
        // takes itself out of the registry, or the list would keep a dangling pointer.
        EXPECT_EQ(SearchFromMapGroupButtons("g3"), (QList<CGroupPushButton*> { b.get(), a.get() }));
    }
    EXPECT_EQ(SearchFromMapGroupButtons("g3"), QList<CGroupPushButton*> { a.get() });
    a->SetGroupID("g4");
    EXPECT_TRUE(SearchFromMapGroupButtons("g3").isEmpty());
    a.reset();
    EXPECT_TRUE(SearchFromMapGroupButtons("g4").isEmpty());
    // A null button is ignored, and the empty group ID never names a list.
    addToMapGroupButtons(nullptr);
    EXPECT_TRUE(SearchFromMapGroupButtons(QString()).isEmpty());
}

TEST(CGroupPushButton, HidingDropsTheHover)
{
    auto b = makeButton(QString());
    b->show();
    send(b.get(), QEvent::Enter);
    EXPECT_EQ(b->currentImagePath(), img("mac_close_h"));
    // No Leave event is sent here: hiding alone has to clear the hover, or the button would come
    // back with the hover image while the pointer is elsewhere.
    b->setHidden(true);
    b->setHidden(false);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->currentImagePath(), img("mac_close_n"));

    auto member = makeButton("g5");
    send(member.get(), QEvent::Enter);
    member->setHoverd(false); // also clears its own pointer bit
    EXPECT_EQ(member->currentImagePath(), img("mac_close_n"));
}
