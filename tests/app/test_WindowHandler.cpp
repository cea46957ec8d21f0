/*
 * Drives WindowHandler and the window capture functions with real widgets and made-up input.
 * MainForm builds a window with a caption bar, and mouse() and drag() send it events at global
 * positions, after which the tests compare geometry, hit region, cursor and buttons. The hit
 * region set by a press decides what the following move does, so the events must come in that
 * order. Capture tests redirect TMPDIR to a folder of their own. Showing or changing a window
 * state is followed by processEvents() where later checks depend on it.
 */
#include "CGroupPushButton.h"
#include "CLocalLog.h"
#include "DialogEnsureExist.h"
#include "TempHome.h"
#include "Util.h"
#include "WindowHandler.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A main-window form: caption bar (40 high) with the caption-buttons layout, then a body.
struct MainForm
{
    // The default flags ask for close, minimize and maximize; the handler derives its caption
    // buttons from such hints. The handler is created last because it takes the finished layouts.
    explicit MainForm(Qt::WindowFlags flags
        = Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
    {
        window.setWindowFlags(flags);
        root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);
        captionBar = new QWidget(&window);
        captionBar->setFixedHeight(40);
        caption = new QHBoxLayout(captionBar);
        caption->setContentsMargins(0, 0, 0, 0);
        buttons = new QHBoxLayout();
        extra = new QHBoxLayout();
        caption->addLayout(buttons);
        caption->addLayout(extra);
        caption->addStretch();
        root->addWidget(captionBar);
        // The stretch of 1 gives the body all the height the fixed caption bar leaves.
        root->addWidget(new QWidget(&window), 1);
        handler = new WindowHandler(&window, root, caption, buttons, extra, true);
    }

    // Events are processed so that the geometry has taken effect before a test computes positions
    // from it.
    void showAt(const QRect& geometry)
    {
        window.setGeometry(geometry);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    // The layouts and the caption bar belong to window through Qt's parent relation and go with
    // it; these pointers only give the tests access.
    QVBoxLayout* root;
    QWidget* captionBar;
    QHBoxLayout* caption;
    QHBoxLayout* buttons;
    QHBoxLayout* extra;
    WindowHandler* handler;
};

// Qt names the button that caused a press or release separately from those held down. A move has
// no causing button, and on release the button is no longer held. The local position is worked out
// for each event, so it stays right after the window has moved.
void mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, w->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Goes to the target in one move. The release sits at the same point, so it adds no further
// distance.
void drag(QWidget* w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

TEST(WindowHandler, HitTestBandsAndCursors)
{
    MainForm form;
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    form.showAt(QRect(100, 100, 800, 600));
    const QRect f = form.window.frameGeometry();
    // The positions below assume that the frame adds nothing around the content. With this
    // geometry f.right() is 899 and f.bottom() is 699, since QRect counts the last pixel inside.
    ASSERT_EQ(f, QRect(100, 100, 800, 600));

    // The right band starts 7 pixels inside the edge: x = 892 hits it and 891 does not. It also
    // reaches outside, as 906 shows. Where two bands meet the corner wins, and the top band wins
    // over the caption: 7 pixels down is HitTop, 20 down is HitCaption.
    const struct
    {
        QPoint at;
        int region;
        Qt::CursorShape cursor;
    } cases[] = {
        { { f.right() - 7, 400 }, WindowHandler::HitRight, Qt::SizeHorCursor },
        { { f.right() - 8, 400 }, WindowHandler::HitClient, Qt::ArrowCursor },
        { { f.right() + 7, 400 }, WindowHandler::HitRight, Qt::SizeHorCursor }, // outside, within the band
        { { f.left() + 3, f.top() + 5 }, WindowHandler::HitTopLeft, Qt::SizeFDiagCursor },
        { { f.right() - 2, f.top() + 2 }, WindowHandler::HitTopRight, Qt::SizeBDiagCursor },
        { { f.left() + 1, f.bottom() }, WindowHandler::HitBottomLeft, Qt::SizeBDiagCursor },
        { { f.right(), f.bottom() - 7 }, WindowHandler::HitBottomRight, Qt::SizeFDiagCursor },
        { { 400, f.top() + 7 }, WindowHandler::HitTop, Qt::SizeVerCursor },
        { { 400, f.bottom() - 1 }, WindowHandler::HitBottom, Qt::SizeVerCursor },
        { { f.left() + 7, 400 }, WindowHandler::HitLeft, Qt::SizeHorCursor },
        { { 400, f.top() + 20 }, WindowHandler::HitCaption, Qt::ArrowCursor },
        { { 400, f.top() + 300 }, WindowHandler::HitClient, Qt::ArrowCursor },
    };
    for (const auto& c : cases) {
        // A cursor that hitTestAt does not use for these cases is set first, so that an expected
        // arrow must have been set by the call.
        form.window.setCursor(Qt::WaitCursor);
        form.handler->hitTestAt(c.at, true, true);
        EXPECT_EQ(form.handler->hitRegion(), c.region) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(form.window.cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
    // Without store the region stays; hover feedback only sets the cursor.
    form.handler->hitTestAt({ f.right(), 400 }, false, true);
    // HitClient is left over from the last case in the table, although the point tested is on the
    // right edge.
    EXPECT_EQ(form.handler->hitRegion(), WindowHandler::HitClient);
    EXPECT_EQ(form.window.cursor().shape(), Qt::SizeHorCursor);
    // The bar is 40 high, so 39 is its last row counted from 0.
    EXPECT_EQ(form.handler->captionHeight(), 39);
}

TEST(WindowHandler, DragByCaptionOnly)
{
    MainForm form;
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    form.showAt(QRect(100, 100, 800, 600));
    // y = 120 is 20 pixels below the window's top and so on the caption. The window follows by the
    // distance dragged, 50 each way, from 100 to 150.
    drag(&form.window, { 400, 120 }, { 450, 170 });
    EXPECT_EQ(form.window.pos(), QPoint(150, 150));
    // The release clears the region, so a later move without a press has nothing to act on.
    EXPECT_EQ(form.handler->hitRegion(), WindowHandler::HitNone);
    drag(&form.window, { 400, 500 }, { 300, 300 }); // below the caption: nothing moves
    EXPECT_EQ(form.window.geometry(), QRect(150, 150, 800, 600));
}

TEST(WindowHandler, ResizeClampsToMinimumAndMaximum)
{
    MainForm form;
    form.window.setMinimumSize(400, 300);
    form.window.setMaximumSize(1000, 700);
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);

    form.showAt(QRect(100, 100, 400, 500)); // at the minimum width
    // Following the pointer to 150 would leave a width of 350, below the minimum of 400, so the
    // window stays as it is.
    drag(&form.window, { 102, 350 }, { 150, 350 });
    EXPECT_EQ(form.window.geometry(), QRect(100, 100, 400, 500)); // the left edge may only move outward
    // The edge goes to the pointer's own position, 80, not by the distance dragged, which would
    // give 78. The right edge stays at 499, which makes the width 420.
    drag(&form.window, { 102, 350 }, { 80, 350 });
    EXPECT_EQ(form.window.geometry(), QRect(80, 100, 420, 500));

    form.window.setGeometry(100, 100, 600, 700); // at the maximum height
    QApplication::processEvents();
    drag(&form.window, { 300, 799 }, { 300, 830 });
    EXPECT_EQ(form.window.geometry(), QRect(100, 100, 600, 700)); // downward changes nothing
    // The pointer marks the new last row: 749 - 100 + 1 = 650.
    drag(&form.window, { 300, 799 }, { 300, 749 });
    EXPECT_EQ(form.window.geometry(), QRect(100, 100, 600, 650)); // upward shrinks

    // By the same count the width becomes 729 - 100 + 1 = 630 and the height 769 - 100 + 1 = 670.
    drag(&form.window, { 699, 749 }, { 729, 769 }); // bottom-right corner: both edges follow
    EXPECT_EQ(form.window.geometry(), QRect(100, 100, 630, 670));
}

TEST(WindowHandler, DialogsAreNeitherResizedNorDragged)
{
    DialogEnsureExist dialog;
    dialog.move(200, 200);
    dialog.show();
    QApplication::processEvents();
    WindowHandler* handler = dialog.windowHandler();
    // On a resizable window this point, 2 pixels in from both edges, would be HitTopLeft.
    handler->hitTestAt(dialog.frameGeometry().topLeft() + QPoint(2, 2), true, true);
    EXPECT_EQ(handler->hitRegion(), WindowHandler::HitClient);
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
    const QRect before = dialog.geometry();
    // Starts 5 pixels below the top, where a main window would react to the press.
    drag(&dialog, before.topLeft() + QPoint(100, 5), before.topLeft() + QPoint(150, 50));
    EXPECT_EQ(dialog.geometry(), before);

    // The pop close button: 50 x 50 at the top-right corner of the 514-wide dialog.
    ASSERT_NE(handler->closeBtn(), nullptr);
    // 514 - 50 = 464 puts its right side on the dialog's edge.
    EXPECT_EQ(handler->closeBtn()->geometry(), QRect(464, 0, 50, 50));
    EXPECT_TRUE(handler->closeBtn()->groupID().isEmpty());
    EXPECT_EQ(handler->minBtn(), nullptr);
    EXPECT_EQ(handler->maxBtn(), nullptr);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
}

TEST(WindowHandler, CaptionButtonsFollowTheHints)
{
    // The minimize hint is left out on purpose, so minBtn() has to stay null.
    MainForm form(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    ASSERT_NE(form.handler->closeBtn(), nullptr);
    ASSERT_NE(form.handler->fullsrceenBtn(), nullptr);
    EXPECT_EQ(form.handler->minBtn(), nullptr);
    EXPECT_EQ(form.handler->restoreBtn(), nullptr);
    EXPECT_EQ(form.handler->closeBtn()->size(), QSize(12, 12));
    EXPECT_EQ(form.buttons->count(), 2);
    // Both buttons are registered under the handler's group id, unlike a dialog's close button,
    // whose group is empty.
    EXPECT_EQ(SearchFromMapGroupButtons(form.handler->groupId()).size(), 2);

    int closes = 0, fulls = 0;
    QObject::connect(form.handler, &WindowHandler::closeClicked, [&] { ++closes; });
    QObject::connect(form.handler, &WindowHandler::fullSrceenClicked, [&] { ++fulls; });
    // Emitting clicked directly tests the forwarding to the handler's own signals without a shown
    // window or mouse events.
    emit form.handler->closeBtn()->clicked(false);
    emit form.handler->fullsrceenBtn()->clicked(false);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(fulls, 1);

    // Removing a hint and calling again deletes that button; the others are reused, signals not doubled.
    CGroupPushButton* close = form.handler->closeBtn();
    form.window.setWindowFlags(form.window.windowFlags() & ~Qt::WindowMaximizeButtonHint);
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    EXPECT_EQ(form.handler->fullsrceenBtn(), nullptr);
    EXPECT_EQ(form.handler->closeBtn(), close);
    emit close->clicked(false);
    // A second connection made by the repeated call would bring this to 3.
    EXPECT_EQ(closes, 2);
}

TEST(WindowHandler, InactiveWindowShowsDisabledImages)
{
    MainForm form;
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    // The event is sent by hand, so the result does not depend on the platform giving the window
    // focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form.window, &deactivate);
    // While inactive, the three buttons share one picture; on activation each goes back to its own
    // normal one.
    for (CGroupPushButton* b : { form.handler->closeBtn(), form.handler->minBtn(), form.handler->fullsrceenBtn() })
        EXPECT_EQ(b->currentImagePath(), getQrcResFullPath("mac_disa"));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form.window, &activate);
    EXPECT_EQ(form.handler->closeBtn()->currentImagePath(), getQrcResFullPath("mac_close_n"));
    EXPECT_EQ(form.handler->minBtn()->currentImagePath(), getQrcResFullPath("mac_min_n"));
}

TEST(WindowHandler, FullScreenTakesTheCaptionOut)
{
    MainForm form;
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    form.showAt(QRect(100, 100, 800, 600));
    form.window.showFullScreen();
    QApplication::processEvents();
    ASSERT_TRUE(form.window.isFullScreen());
    // The caption is no longer the first item of the root layout, so the content can use its
    // space.
    EXPECT_NE(form.root->itemAt(0)->widget(), form.captionBar);
    const QRect full = form.window.geometry();
    // This starts in the corner, where a normal window would be resized; in full screen neither
    // resizing nor moving may happen.
    drag(&form.window, full.topLeft() + QPoint(1, 1), full.topLeft() + QPoint(200, 200));
    EXPECT_EQ(form.window.geometry(), full);

    form.window.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form.root->itemAt(0)->widget(), form.captionBar);
    EXPECT_TRUE(form.captionBar->isVisible());
}

// Esc leaves full screen for the state before it; the caption shows over the content once the pointer has
// rested at the top edge, and goes when the pointer leaves it.
TEST(WindowHandler, FullScreenEscAndTopEdge)
{
    MainForm form;
    form.handler->setWindowFramelessFlags(WindowHandler::Resizable, true);
    form.showAt(QRect(100, 100, 800, 600));
    // Maximized first, so that leaving full screen can be told apart from a plain return to the
    // normal state.
    form.window.showMaximized();
    form.window.showFullScreen();
    QApplication::processEvents();
    ASSERT_TRUE(form.window.isFullScreen());
    EXPECT_FALSE(form.captionBar->isVisible());

    QPoint pointer;
    // The handler asks this function instead of the real cursor. It reads pointer at the time of
    // the call, so assigning pointer is enough to move the mouse for the next poll.
    form.handler->setPointerSource([&] { return form.window.mapToGlobal(pointer); });
    // A poll interval of 100 and a rest of 300 give the three polls in a row that the steps below
    // count on.
    form.handler->setTopEdgeTiming(100, 300);
    struct Step
    {
        QPoint at;
        bool revealed;
    };
    // Rows 0 and 1 both count as the top edge and x does not matter. Two polls there are not
    // enough, and the one at y = 200 starts the count again; the next 0, 1, 0 then reveal the bar.
    // Once shown it stays while the pointer is on it, at y = 20, and goes at 45, below its 40
    // rows.
    const Step steps[] = {
        { { 400, 0 }, false }, { { 400, 1 }, false }, { { 400, 200 }, false }, // left before it rested
        { { 400, 0 }, false }, { { 10, 1 }, false }, { { 600, 0 }, true }, // three polls in a row
        { { 600, 20 }, true }, // on the caption it stays
        { { 600, form.captionBar->height() + 5 }, false }, // below it, it goes
    };
    for (const Step& step : steps) {
        pointer = step.at;
        // Called directly instead of waiting for time to pass, so one step is exactly one poll.
        form.handler->pollTopEdge();
        EXPECT_EQ(form.handler->captionRevealed(), step.revealed) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(form.captionBar->isVisible(), step.revealed);
    }
    pointer = QPoint(300, 0);
    for (int i = 0; i < 3; ++i)
        form.handler->pollTopEdge();
    ASSERT_TRUE(form.captionBar->isVisible());
    EXPECT_EQ(form.captionBar->geometry(), QRect(0, 0, form.window.width(), 40)) << "at the top again";
    EXPECT_EQ(form.root->itemAt(0)->widget(), form.captionBar);

    // A window shortcut only fires in the active window, so the window is made active before Esc
    // is sent.
    QApplication::setActiveWindow(&form.window);
    QTest::keyClick(&form.window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form.window.isFullScreen());
    EXPECT_TRUE(form.window.isMaximized()) << "back to the state before full screen";
    EXPECT_EQ(form.root->itemAt(0)->widget(), form.captionBar);
    EXPECT_TRUE(form.captionBar->isVisible());
    EXPECT_FALSE(form.handler->leaveFullScreenAction()->isEnabled()) << "Esc belongs to the content again";

    pointer = QPoint(300, 0);
    // Five polls are more than the three that reveal the caption in full screen.
    for (int i = 0; i < 5; ++i)
        form.handler->pollTopEdge();
    EXPECT_FALSE(form.handler->captionRevealed()) << "no top-edge watch outside full screen";
}

// Points TMPDIR to a folder of the test's own, so captures do not touch the real temporary folder
// and each test starts without a capture folder.
class WindowCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        // Unset and empty are different states, so whether the variable existed is kept apart from
        // its value.
        m_hadTmp = old != nullptr;
        // Copied into a string because the pointer from getenv may no longer be valid after
        // setenv.
        m_oldTmp = old ? old : "";
        setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        CLocalLog::PureInstance();
    }
    // The folder name carries the user id, so different users get different folders under one
    // TMPDIR.
    QString privateFolder() const { return tmp.path() + "/lumovenxo-" + QString::number(getuid()); }

    TempHome home;
    QTemporaryDir tmp;
    bool m_hadTmp = false;
    std::string m_oldTmp;
};

TEST_F(WindowCaptureTest, NullWindowLeavesThePath)
{
    QString path = "unchanged";
    EXPECT_FALSE(captureWindowAndSaveToFile(nullptr, path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(WindowCaptureTest, WritesIntoAPrivateFolder)
{
    QWidget window;
    window.resize(120, 80);
    window.show();
    // Lets the window be shown and painted before its picture is taken.
    QApplication::processEvents();
    QString path;
    const bool written = captureWindowAndSaveToFile(window.windowHandle(), path);
    EXPECT_TRUE(path.startsWith(privateFolder() + "/brenzo_")) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".jpg"));
    struct stat st = {};
    // lstat does not follow links, so S_ISDIR is true only for a real folder at this path. Mode
    // 0700 gives access to its owner alone.
    ASSERT_EQ(lstat(QFile::encodeName(privateFolder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(written);
    // Looks at the written image, not just at the .jpg ending of its name.
    EXPECT_EQ(QImageReader(path).format(), "jpeg");
}

TEST_F(WindowCaptureTest, RefusesAPlantedLink)
{
    QTemporaryDir elsewhere;
    // Puts a link to an existing folder where the private one would be. The capture must fail and
    // write nothing through the link, and windowCaptureFolder() answers an empty path.
    ASSERT_TRUE(QFile::link(elsewhere.path(), privateFolder()));
    QWidget window;
    window.resize(50, 50);
    window.show();
    QString path;
    EXPECT_FALSE(captureWindowAndSaveToFile(window.windowHandle(), path));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_TRUE(windowCaptureFolder().isEmpty());
}

TEST(WindowHandlerPaint, PopWindowPanelLeavesTheCloseBand)
{
    DialogEnsureExist dialog; // root margins (0, 15, 15, 0)
    dialog.show();
    QApplication::processEvents();
    const QImage picture = dialog.grab().toImage();
    // With a width of 514 and margins of 15 at the top and right, the panel covers x up to 498 and
    // starts at y = 15. So (250, 130) lies on it, while y = 5 and x = 510 fall in the transparent
    // bands.
    EXPECT_EQ(picture.pixelColor(250, 130), QColor(Qt::white)); // the panel
    EXPECT_EQ(picture.pixelColor(250, 5).alpha(), 0); // the free band at the top
    EXPECT_EQ(picture.pixelColor(510, 200).alpha(), 0); // and at the right
}

TEST(WindowHandlerCentre, CentresOnTheNextIdleTurn)
{
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    QWidget window(&parent, Qt::Window | Qt::FramelessWindowHint);
    // The odd width shows the rounding: (800 - 201) / 2 is 299 in integers, so x becomes 399, and
    // y becomes 100 + 250 = 350.
    window.resize(201, 100);
    auto* handler = new WindowHandler(&window, nullptr, WindowHandler::AttachNone);
    handler->centerWindow();
    EXPECT_EQ(window.pos(), QPoint(0, 0)); // not yet
    // centerWindow() only schedules the move; it takes place when the event loop runs.
    QApplication::processEvents();
    EXPECT_EQ(window.pos(), QPoint(100 + (800 - 201) / 2, 100 + (600 - 100) / 2));
}
