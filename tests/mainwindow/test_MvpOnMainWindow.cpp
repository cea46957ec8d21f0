#include "MainWindowFixture.h"

#include "DialogUrgentMode.h"
#include "MVPClassWidget.h"
#include "MvpEntry.h"
#include "Ui_MainWindow.h"

#include <QPushButton>
#include <QStackedWidget>

class MvpOnMainWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        window->show();
        QCoreApplication::processEvents();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    bool noticeShown() const { return window->dialogNotice() && window->dialogNotice()->isVisible(); }
    QPushButton* button() const { return window->form()->btn_mvp_enter; }
};

TEST_F(MvpOnMainWindowTest, UrgentModeDuringAClassWaitsForTheExitThenShowsTheLastNote)
{
    emit window->signal_ShowNAClassUI("1v1", "c1", "s1", "auth", "p", "t");
    settle();
    emit MvpEntry::shared()->signal_MvpUrgentMode(true, "first");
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
    button()->click(); // hidden: a second list is never made
    settle();
    EXPECT_EQ(window->mvpClassWidget(), list);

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
        return QPoint(g.x() + (g.width() - d->width()) / 2,
            g.y() + window->form()->caption->height() + (g.height() - d->height()) / 2);
    };
    window->move(window->pos() + QPoint(37, 23));
    settle();
    EXPECT_EQ(window->dialogNotice()->pos(), expected());
    const QPoint before = window->dialogNotice()->pos();
    window->resize(window->size() + QSize(100, 60));
    settle();
    EXPECT_EQ(window->dialogNotice()->pos(), before);

    window->showMinimized();
    settle();
    EXPECT_FALSE(noticeShown()) << "minimised";
}
