/*
 * Checks how the main window swaps the pages of its stack: the browser view, the entering frame,
 * the classroom and the crashed frame. Most tests first let a native entry fail, which leaves a
 * hidden classroom behind the entering frame, and then emit the classroom's result signals by hand
 * to play success, refresh, crash or hand-over. The results are read from the current page, from
 * which page pointers are null and from how often a creation message stands in the UI log. Because
 * the signals come from the classroom object, an entry has to come before them.
 */
#include "MainWindowFixture.h"

#include "CefView.h"
#include "ClassRoom.h"
#include "FrameEnteringNARoom.h"
#include "FrameNARoomCrashed.h"
#include "OrvaleCoreNotifier.h"
#include "Ui_MainWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Searches the labels at every depth for part of their text, whether they are visible or not. A
// null frame gives false, so a wait can begin before the frame exists.
bool frameShows(QWidget* frame, const QString& text)
{
    if (!frame)
        return false;
    for (QLabel* label : frame->findChildren<QLabel*>())
        if (label->text().contains(text))
            return true;
    return false;
}

} // namespace

class MainWindowSubViewsTest : public MainWindowFixture
{
protected:
    // A native entry on the own line that fails: no room-authorization service is configured (201).
    void enterAndFail(const QString& classId = "c1")
    {
        // Afterwards the classroom exists but is hidden, the entering frame is the current page
        // and the main view is closed. The other tests build on this state.
        window->showNAClassUI("1v1", classId, "s1", "auth");
        ASSERT_TRUE(waitUntil([this] { return frameShows(window->enteringClassView(), "错误码: 201"); }, 3000));
    }

    // The classroom reports success (scripted).
    void succeed()
    {
        // Needs the classroom left by enterAndFail, and reports for "c1", the class that helper
        // enters by default.
        emit window->classRoom()->signal_enterClassResult("c1", true, 0, QString());
        ASSERT_TRUE(waitUntil([this] { return window->subViewStack()->currentWidget() == window->classRoom(); }));
    }
};

TEST_F(MainWindowSubViewsTest, StartsWithTheMainViewAndTheLoadReportTimer)
{
    ASSERT_NE(window->mainCefView(), nullptr);
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
    EXPECT_EQ(window->windowTitle(), "BRENZOEdvora");
    EXPECT_TRUE(window->systemInfoTimer()->isActive());
    EXPECT_EQ(window->systemInfoTimer()->interval(), 5000);
    EXPECT_EQ(window->refreshWaitMs(), 2000);
    // The main view spans the window below the caption.
    window->show();
    // Lets the pending show and layout events run, without which the sizes below could be out of
    // date.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->mainCefView()->width(), window->width());
    EXPECT_EQ(window->mainCefView()->height(), window->height() - window->form()->caption->height());
}

TEST_F(MainWindowSubViewsTest, SwitchingToEnteringTwiceCreatesOneFrameAndLogsOneIgnore)
{
    window->slot_swtichToSubView(MainWindow::SubView_EnteringClass);
    FrameEnteringNARoom* frame = window->enteringClassView();
    ASSERT_NE(frame, nullptr);
    // The page is already current, so the request is only logged as ignored, and the pointer check
    // proves that the frame was not rebuilt.
    window->slot_swtichToSubView(MainWindow::SubView_EnteringClass);
    EXPECT_EQ(window->enteringClassView(), frame);
    EXPECT_EQ(window->subViewStack()->currentWidget(), frame);
    EXPECT_EQ(uiLogs().count("signal_switchSubView ignore! : 1"), 1);
    EXPECT_EQ(uiLogs().count("create enterIng"), 1);
}

TEST_F(MainWindowSubViewsTest, SwitchingToTheMainViewAfterAClassRemovesEveryClassPage)
{
    enterAndFail();
    ASSERT_NE(window->classRoom(), nullptr);
    window->slot_swtichToSubView(MainWindow::SubView_NACrashed);
    EXPECT_NE(window->crashedView(), nullptr);
    EXPECT_EQ(window->classRoom(), nullptr); // type 3 removes the classroom and the entering frame
    EXPECT_EQ(window->enteringClassView(), nullptr);

    window->slot_swtichToSubView(MainWindow::SubView_EnteringClass);
    // Asked for while an entering frame exists, so the checks below show it being removed and not
    // merely covered.
    window->slot_swtichToSubView(MainWindow::SubView_CefView);
    EXPECT_EQ(window->classRoom(), nullptr);
    EXPECT_EQ(window->enteringClassView(), nullptr);
    EXPECT_EQ(window->crashedView(), nullptr);
}

TEST_F(MainWindowSubViewsTest, FailedEntryShowsTheCodeAndBackReturnsToTheStartPage)
{
    enterAndFail();
    EXPECT_EQ(window->mainCefView(), nullptr); // closed for the time of the class
    EXPECT_TRUE(window->classRoom()->isHidden());
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->enteringClassView());

    // A second entry puts the frame back into waiting before the new classroom starts; without a sign-in it
    // fails with missing data (200).
    window->showNAClassUI("1v1", "c2", "s1", "");
    // Read without running the event loop in between, so showNAClassUI itself must have cleared
    // the old error before it returned.
    EXPECT_FALSE(frameShows(window->enteringClassView(), "错误码"));
    EXPECT_EQ(window->classRoom()->classId(), "c2");
    // Still one creation after two entries: the frame is reused, while the classroom is now the
    // one for c2.
    EXPECT_EQ(uiLogs().count("create enterIng"), 1);
    ASSERT_TRUE(waitUntil([this] { return frameShows(window->enteringClassView(), "错误码: 200"); }, 3000));

    emit window->enteringClassView()->signal_exitNARoom();
    // Going back does two things, and the wait needs both: the classroom is removed and a main
    // view is created again.
    ASSERT_TRUE(waitUntil([this] { return window->classRoom() == nullptr && window->mainCefView(); }));
    int created = 0;
    for (const QString& message : events("app_ui_maincef"))
        created += message.startsWith("new: ") ? 1 : 0;
    EXPECT_EQ(created, 2); // at start and after back
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
}

TEST_F(MainWindowSubViewsTest, SuccessShowsTheClassroomAndStartsTheLoadReport)
{
    enterAndFail();
    // The timer already runs from the window's start. Stopping it here makes the later check prove
    // that the success started it.
    window->systemInfoTimer()->stop();
    succeed();
    EXPECT_EQ(window->enteringClassView(), nullptr);
    EXPECT_TRUE(window->systemInfoTimer()->isActive());

    // A plain leave that failed keeps the page and only stops the report.
    emit window->classRoom()->signal_leaveClassResult(false, QString());
    ASSERT_TRUE(waitUntil([this] { return !window->systemInfoTimer()->isActive(); }));
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->classRoom());
}

TEST_F(MainWindowSubViewsTest, RefreshEntersAgainAfterTheWait)
{
    enterAndFail();
    succeed();
    // Shortened from the default of 2000 ms. The look at 60 ms then falls well inside the wait.
    window->setRefreshWaitMs(150);
    QElapsedTimer clock;
    clock.start();
    emit window->classRoom()->signal_leaveClassResultForRefresh("s1", "c1", "auth");
    // Seen from inside the wait: the classroom is gone and the entering frame shows.
    bool sawGap = false;
    QTimer::singleShot(60, window.get(), [&] {
        sawGap
            = window->classRoom() == nullptr && window->subViewStack()->currentWidget() == window->enteringClassView();
    });
    // One message comes from enterAndFail and the second from the entry after the wait.
    ASSERT_TRUE(waitUntil([this] { return uiLogs().count("create naClass") == 2; }, 3000));
    EXPECT_TRUE(sawGap);
    ASSERT_NE(window->classRoom(), nullptr);
    // The clock was started before the signal, so an entry that skipped the wait would show up as
    // less than 150 ms.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(window->classRoom()->classId(), "c1");
    // The classroom is a new object that was entered once, not the old one entered again.
    EXPECT_EQ(window->classRoom()->enterCount(), 1);
    EXPECT_TRUE(uiLogs().contains("end waiting leaving room!"));
}

TEST_F(MainWindowSubViewsTest, RefreshDoesNotEnterWhenAnotherEntryBeganDuringTheWait)
{
    enterAndFail();
    succeed();
    window->setRefreshWaitMs(300);
    emit window->classRoom()->signal_leaveClassResultForRefresh("s1", "c1", "auth");
    // The refresh of c1 waits until 300 ms and the entry into c2 comes at 50 ms. When the wait
    // ends it must find c2 in place and leave it alone.
    QTimer::singleShot(50, window.get(), [this] { emit window->signal_ShowNAClassUI("1v1", "c2", "s1", "a", "", ""); });
    ASSERT_TRUE(waitUntil([this] { return uiLogs().contains("end waiting leaving room!"); }, 3000));
    // Gives an entry that might still be queued the chance to run, so that the count below would
    // catch it.
    QCoreApplication::processEvents();
    ASSERT_NE(window->classRoom(), nullptr);
    EXPECT_EQ(window->classRoom()->classId(), "c2");
    EXPECT_EQ(uiLogs().count("create naClass"), 2); // the first entry and c2, no third
}

TEST_F(MainWindowSubViewsTest, RefreshDoesNotEnterWhenACloseBeganDuringTheWait)
{
    enterAndFail();
    succeed();
    window->setRefreshWaitMs(300);
    const bool ended = loopEndsWithin(5000, [this] {
        emit window->classRoom()->signal_leaveClassResultForRefresh("s1", "c1", "auth");
        QTimer::singleShot(50, window.get(), [this] {
            // Forced, so that no exit question holds up the close at 50 ms while the refresh waits
            // until 300 ms.
            g_IsAppWillBeForceTerminated = true;
            window->close();
        });
    });
    EXPECT_TRUE(ended);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->classRoom(), nullptr);
    // Only the entry made by enterAndFail. A second message would mean that the refresh had opened
    // a classroom in a closing window.
    EXPECT_EQ(uiLogs().count("create naClass"), 1);
    EXPECT_TRUE(uiLogs().contains("refresh skipped: close or another entry began while waiting"));
}

TEST_F(MainWindowSubViewsTest, SdkCrashShowsTheCrashedFrameWhoseReloadEntersAgain)
{
    enterAndFail();
    succeed();
    // The signal carries the student, class and sign-in, which is what the reload button needs to
    // enter the same class again after the classroom is gone.
    emit window->classRoom()->signal_leaveClassResultForOrvaleSDKCrash("s1", "c1", "auth");
    ASSERT_TRUE(waitUntil([this] { return window->crashedView() != nullptr; }));
    EXPECT_EQ(window->classRoom(), nullptr);
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->crashedView());
    EXPECT_FALSE(window->systemInfoTimer()->isActive());

    // Searched without a name, so this relies on the reload button being the first push button
    // found in the frame.
    QPushButton* reload = window->crashedView()->findChild<QPushButton*>();
    ASSERT_NE(reload, nullptr);
    reload->click();
    ASSERT_TRUE(waitUntil([this] { return window->classRoom() != nullptr; }));
    EXPECT_EQ(window->classRoom()->classId(), "c1");
    EXPECT_EQ(window->crashedView(), nullptr);
    // The reload goes through the entering frame like any other entry; the classroom exists but is
    // not shown yet.
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->enteringClassView());
}

TEST_F(MainWindowSubViewsTest, HandOverToTheWebClassLeavesTheStackWithoutClassPages)
{
    enterAndFail();
    succeed();
    emit window->classRoom()->signal_leaveClassResultForSwitchLine("s1", "c1", "auth", "x7");
    ASSERT_TRUE(waitUntil([this] { return window->classRoom() == nullptr; }));
    EXPECT_EQ(window->mainCefView(), nullptr);
    // The main view was closed on entering and the hand-over removes the class pages, so nothing
    // is left. Code that uses the current page must cope with null here.
    EXPECT_EQ(window->subViewStack()->count(), 0); // until the framework's next request
}

TEST_F(MainWindowSubViewsTest, WebClassWithoutACheckServiceOpensAtOnce)
{
    // The setting is global to the process, so the old value is kept and put back at the end for
    // the tests that follow.
    const browla::SliceCheckConfig saved = g_enableSliceCheck.load();
    g_enableSliceCheck = browla::SliceCheckConfig { true, 10000 };
    CefView* before = window->mainCefView();
    emit window->signal_ShowWebClassUI("about:blank", "1v1", "c1", "s1", "auth", "", "");
    // A main view exists from the start, so only a pointer other than the old one shows that the
    // web class was opened.
    ASSERT_TRUE(waitUntil([&] { return window->mainCefView() && window->mainCefView() != before; }));
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
    g_enableSliceCheck = saved;
}

TEST_F(MainWindowSubViewsTest, EngineCoreDestroyedNoticeIsReEmittedAndTheReportNeedsAMainView)
{
    int notices = 0;
    QObject::connect(window.get(), &MainWindow::signal_naClassCoreDestorySuccess, [&notices] { ++notices; });
    emit OrvaleCoreNotifier::instance()->signal_naClassCoreDestorySuccess();
    // Checked right after the emit with no event loop between, so the notice has to be passed on
    // synchronously.
    EXPECT_EQ(notices, 1);

    // The report is built on every tick; without a main view nothing is sent.
    enterAndFail();
    // Called directly instead of waiting for the 5000 ms tick. The entry above has closed the main
    // view, yet the figures must still be filled in.
    window->onSystemInfoTimer();
    EXPECT_GT(window->systemInfoFigures().deviceMemory, 0.0);
}
