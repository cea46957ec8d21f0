/*
 * Closes the main window in several ways and checks when the event loop is allowed to end, what
 * happens to the browser views and whether the exit question appears. A typical test opens two
 * views with live browsers, prepares the answer to the question or watches for it, and starts the
 * close from inside loopEndsWithin. It then reads the before-close counter, the window's state and
 * the UI log. openTwoViews has to come before the close, because it fills the second view and
 * connects the counter. The injected loop quitter and clock let the tests look at the moment of
 * ending and pass time without waiting.
 */
#include "MainWindowFixture.h"

#include "CefView.h"
#include "CefViewImplementation.h"
#include "ClassRoom.h"
#include "DialogEnsureExist.h"

#include "Util.h"

#include <QAction>
#include <QPointer>

namespace {

// A null view, a missing implementation or a missing handler counts as "no browser yet", so this
// can be polled from the moment a view is requested. A current browser of -1 counts as none.
bool browserExists(CefView* view)
{
    CefView::Implementation* impl = view ? view->implementation() : nullptr;
    return impl && impl->handler() && impl->handler()->GetCurrentBrowser() != -1;
}

} // namespace

class MainWindowCloseTest : public MainWindowFixture
{
protected:
    // The main view and a second view, both with a live browser on the helper program.
    void openTwoViews()
    {
        window->show();
        // extra is null until this call sets it, and the wait below cannot succeed before that.
        window->createCefView(window.get(), QStringLiteral("about:blank"), QRect(0, 0, 200, 100), extra);
        ASSERT_TRUE(waitUntil([this] { return browserExists(window->mainCefView()) && browserExists(extra); }));
        // Both views feed one counter, so beforeCloses reaches 2 only when each of them has
        // reported.
        for (CefView* view : window->cefViews())
            QObject::connect(view, &CefView::browserOnBeforeClose, window.get(), [this] { ++beforeCloses; });
    }

    // Flags any exit question that appears.
    void watchForQuestion()
    {
        // The timer fires in whichever event loop is running, so a question shown modally inside
        // close() is noticed too. Its parent is the window, which ends the polling when it goes.
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<DialogEnsureExist*>(w) && w->isVisible())
                    questionSeen = true;
        });
        poll->start(5);
    }

    CefView* extra = nullptr;
    int beforeCloses = 0;
    // Only ever set to true, so a question that appears and vanishes again still counts.
    bool questionSeen = false;
};

TEST_F(MainWindowCloseTest, QuitAnswerClosesEveryViewAndEndsTheLoopAfterTheLastBeforeClose)
{
    openTwoViews();
    int beforeClosesAtEnd = -1;
    int viewsAtEnd = -1;
    window->setLoopQuitter([&] {
        // Only the first request to end the loop takes the snapshot, so later ones cannot
        // overwrite the state being checked.
        if (loopEnds++ == 0) {
            beforeClosesAtEnd = beforeCloses;
            viewsAtEnd = window->cefViews().size();
        }
    });
    // Arranged before close(), since the question opens during that call.
    answerDialog<DialogEnsureExist>(1);
    // close() returns false although the answer was to quit: the window refuses the event for now
    // and ends the loop once the views are gone.
    const bool ended = loopEndsWithin(8000, [this] { EXPECT_FALSE(window->close()); });
    ASSERT_TRUE(ended);
    // Still -1 here would mean the quitter never ran.
    EXPECT_EQ(beforeClosesAtEnd, 2);
    EXPECT_EQ(viewsAtEnd, 0);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(beforeCloses, 2);
    EXPECT_TRUE(window->cefViews().isEmpty());
    EXPECT_TRUE(window->quitWhenAllClosed());
    const QStringList logs = uiLogs();
    EXPECT_TRUE(logs.contains("close normal"));
    // The list compares whole entries, so the longer message that also starts with
    // "browser_destroyed" is not part of these two.
    EXPECT_EQ(logs.count("browser_destroyed_"), 2);
    EXPECT_TRUE(logs.contains("browser_destroyed and window_want_close!"));
    EXPECT_TRUE(logs.contains("close when browser_destroyed_"));
}

TEST_F(MainWindowCloseTest, ForcedQuitAsksNothingAndEndsAfterTheViews)
{
    openTwoViews();
    watchForQuestion();
    g_IsAppWillBeForceTerminated = true;
    const bool ended = loopEndsWithin(8000, [this] { window->close(); });
    ASSERT_TRUE(ended);
    EXPECT_FALSE(questionSeen);
    EXPECT_TRUE(window->cefViews().isEmpty());
    EXPECT_TRUE(uiLogs().contains("close by quit"));
}

TEST_F(MainWindowCloseTest, ForcedQuitWithoutViewsLeavesTheClassroomFirst)
{
    window->showNAClassUI("1v1", "c1", "s1", "auth");
    // Entering a class closes the main view. With no view left to wait for, the close below is
    // accepted at once and returns true.
    ASSERT_TRUE(waitUntil([this] { return window->cefViews().isEmpty(); }));
    g_IsAppWillBeForceTerminated = true;
    ASSERT_TRUE(loopEndsWithin(3000, [this] { EXPECT_TRUE(window->close()); }));
    EXPECT_TRUE(events("app_click").contains("leave_class"));
}

TEST_F(MainWindowCloseTest, AttemptsWhileViewsCloseAreIgnoredForSevenSecondsThenTheLoopEnds)
{
    openTwoViews();
    qint64 now = 0;
    window->setCloseClock([&now] { return now; });
    answerDialog<DialogEnsureExist>(1);
    int viewsLeftAtEnd = -1;
    const bool ended = loopEndsWithin(8000, [&] {
        // All four attempts run in one callback, before the views have finished closing, which is
        // why two are left at the end.
        EXPECT_FALSE(window->close()); // the question: quit; the views begin closing
        now = 1000;
        EXPECT_FALSE(window->close());
        now = 1003;
        EXPECT_FALSE(window->close());
        // The time-out runs from the first ignored attempt at 1000, not from the question at 0:
        // 1003 is 3 later and ignored, 1007 is 7 later and accepted.
        now = 1007;
        EXPECT_TRUE(window->close());
        viewsLeftAtEnd = window->cefViews().size();
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(viewsLeftAtEnd, 2); // ended by the time-out, not by the views
    const QStringList logs = uiLogs();
    EXPECT_EQ(logs.count("close ignore when browser_closing_"), 2);
    EXPECT_EQ(logs.count("close ignore when browser_closing_ but timeout, now close app"), 1);
}

TEST_F(MainWindowCloseTest, AnsweringNoKeepsEveryViewOpen)
{
    openTwoViews();
    answerDialog<DialogEnsureExist>(0);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->cefViews().size(), 2);
    // Answering no must leave no closing state behind, or the next attempt would be taken for one
    // made while views close.
    EXPECT_FALSE(window->isAllBrowserClosing());
    EXPECT_FALSE(window->windowWantClose());
}

TEST_F(MainWindowCloseTest, QuitActionClosesWithoutTheQuestion)
{
    openTwoViews();
    watchForQuestion();
    QAction* quit = window->findChild<QAction*>("actionQuit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    // No answer is prepared: the action itself turns on the forced-quit state checked below, and
    // that skips the question.
    ASSERT_TRUE(loopEndsWithin(8000, [quit] { quit->trigger(); }));
    EXPECT_FALSE(questionSeen);
    EXPECT_TRUE(Util_IsAppWillBeForceTerminated());
}
