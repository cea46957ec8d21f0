/*
 * Checks the emergency entry on the main window: the caption's button, the class list it opens and
 * the urgent notice. The first fixture emits the signals of the shared MvpEntry by hand and lets
 * the events settle before looking at the window. The second keeps the window's own service and
 * has it ask a local server, so the same signs must appear from a real answer. There the server
 * and the configuration file must be ready before the base SetUp creates the window.
 */
#include "MainWindowFixture.h"

#include "../support/LocalServer.h"
#include "CConfigJson.h"
#include "DialogUrgentMode.h"
#include "MVPClassWidget.h"
#include "MvpEntry.h"
#include "Ui_MainWindow.h"

#include <QFile>
#include <QPushButton>
#include <QStackedWidget>

class MvpOnMainWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it provides the window shown here.
        MainWindowFixture::SetUp();
        window->show();
        QCoreApplication::processEvents();
    }
    static void settle()
    {
        // Handling one event can post another, so a single pass might stop halfway. This does not
        // wait for timers that are not yet due.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The dialog may not have been created yet, so a null pointer counts as not shown.
    bool noticeShown() const { return window->dialogNotice() && window->dialogNotice()->isVisible(); }
    QPushButton* button() const { return window->form()->btn_mvp_enter; }
};

TEST_F(MvpOnMainWindowTest, UrgentModeDuringAClassWaitsForTheExitThenShowsTheLastNote)
{
    emit window->signal_ShowNAClassUI("1v1", "c1", "s1", "auth", "p", "t");
    settle();
    emit MvpEntry::shared()->signal_MvpUrgentMode(true, "first");
    // The notice is held back during the class, but its text is still updated: "second" is what
    // appears after the exit.
    emit MvpEntry::shared()->signal_MvpUrgentMode(true, "second");
    settle();
    EXPECT_FALSE(noticeShown()) << "hidden while in class";

    emit window->signal_exitClass();
    settle();
    ASSERT_TRUE(noticeShown());
    EXPECT_EQ(window->dialogNotice()->note(), "second");
    EXPECT_EQ(events("app_MVP_urgentShow").size(), 1) << "a repeated state sends no event";
}

TEST_F(MvpOnMainWindowTest, BackFromTheListShowsTheButtonEvenWithNormalEntryOff)
{
    EXPECT_FALSE(button()->isVisible());
    emit MvpEntry::shared()->signal_MvpNormalEntry(true);
    settle();
    ASSERT_TRUE(button()->isVisible());
    button()->click();
    settle();
    ASSERT_NE(window->mvpClassWidget(), nullptr);
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mvpClassWidget());
    EXPECT_FALSE(button()->isVisible());
    MVPClassWidget* list = window->mvpClassWidget();
    // In Qt, click() works on a hidden button as long as it is enabled, so being invisible alone
    // would not prevent a second list.
    button()->click(); // hidden: a second list is never made
    settle();
    EXPECT_EQ(window->mvpClassWidget(), list);

    // Switched off while the list is open. Going back must still show the button, or the user who
    // came from the list would lose the way in.
    emit MvpEntry::shared()->signal_MvpNormalEntry(false);
    settle();
    emit window->mvpClassWidget()->signal_MVPClassBackBtnClicked();
    settle();
    EXPECT_EQ(window->mvpClassWidget(), nullptr);
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
    EXPECT_TRUE(button()->isVisible());
    EXPECT_TRUE(button()->isEnabled());
}

TEST_F(MvpOnMainWindowTest, NoticeStaysCentredUnderTheCaptionWhenTheWindowMovesButNotOnResize)
{
    emit MvpEntry::shared()->signal_MvpUrgentMode(true, "note");
    settle();
    ASSERT_TRUE(noticeShown());
    const auto expected = [this] {
        const QRect g = window->geometry();
        DialogUrgentMode* d = window->dialogNotice();
        // Centred across the window, and down by the caption's height. With a window at (100, 50)
        // of 800x600, a caption of 40 and a dialog of 300x200 this gives x = 100 + 250 = 350 and y
        // = 50 + 40 + 200 = 290.
        return QPoint(g.x() + (g.width() - d->width()) / 2,
            g.y() + window->form()->caption->height() + (g.height() - d->height()) / 2);
    };
    window->move(window->pos() + QPoint(37, 23));
    settle();
    EXPECT_EQ(window->dialogNotice()->pos(), expected());
    const QPoint before = window->dialogNotice()->pos();
    // A notice that followed the resize would move by half the growth, 50 to the right and 30
    // down, so the unchanged position is a real check.
    window->resize(window->size() + QSize(100, 60));
    settle();
    EXPECT_EQ(window->dialogNotice()->pos(), before);

    window->showMinimized();
    settle();
    EXPECT_FALSE(noticeShown()) << "minimised";
}

// The window's own emergency service against a local switch service that answers at once.
class MvpSwitchOnMainWindowTest : public MainWindowFixture
{
protected:
    // The test depends on the window asking the switch service by itself; the fixture above emits
    // the signals instead.
    bool keepsEmergencyService() const override { return true; }
    void SetUp() override
    {
        // Started first because its address is written into the configuration below.
        ASSERT_TRUE(server.start());
        LocalServer::Reply reply;
        // The next cycle would come only after a minute.
        reply.body = R"({"code":0,"data":{"ri":60,"normalEntry":"on","urgentEntry":"on","urgentNote":"now"}})";
        server.setReply("GET", "/api/qosurgent/classroom/student/pcapp/status", reply);
        const QString config = home.path() + "/config.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"version": "1.0.0", "service": {"mvpswitch": "%1", "mvpclass": "%1"}})")
                       .arg(QString::fromStdString(server.baseUrl()))
                       .toUtf8());
        file.close();
        // Set before the base SetUp, so that the window's service finds the local address when it
        // is created.
        CConfigJson::setConfigPathForTest(config);
        CConfigJson::PureInstance();
        MainWindowFixture::SetUp();
        window->show();
    }
    void TearDown() override
    {
        // The base is torn down while the test configuration is still in place; only then is the
        // path reset for later tests.
        MainWindowFixture::TearDown();
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
    }

    LocalServer server;
};

TEST_F(MvpSwitchOnMainWindowTest, TheFirstSwitchAnswerShowsTheButtonAndTheUrgentNotice)
{
    // Both signs are awaited together, since one answer carries the entry switch and the urgent
    // note.
    QPushButton* button = window->form()->btn_mvp_enter;
    // Well before the second cycle, a minute later: the first answer did it.
    ASSERT_TRUE(waitUntil(
        [&] { return button->isVisible() && window->dialogNotice() && window->dialogNotice()->isVisible(); }, 30000))
        << "switch requests " << server.requests().size();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(window->dialogNotice()->note(), "now");
    // A single request proves that no second cycle helped: with "ri" at 60 the next one is a
    // minute away, beyond the 30 second limit.
    EXPECT_EQ(server.requests().size(), 1u);
}
