/*
 * Drives the dialogs and the screen that hosts them as real widgets: a test fills one, clicks its
 * buttons and reads back texts, geometry, visibility and emitted signals. The dialogs work on the
 * process-wide MvpEntry, so the fixture saves its query id and cachePath before each test and puts
 * them back afterwards. What a confirm reports is looked up in the analytics outbox, counted from
 * the length the outbox had when the test began.
 */
#include "AnalyticsOutbox.h"
#include "CustomPopWindowBtn.h"
#include "DialogChooseChild.h"
#include "DialogMVPNotice.h"
#include "DialogUrgentMode.h"
#include "MVPClassWidget.h"
#include "MvpEntry.h"
#include "MvpTestEnv.h"
#include "SignalCount.h"
#include "ThemeManager.h"
#include "Ui_DialogUrgentMode.h"
#include "Ui_MVPClassWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The shared service's query id, put back after each test.
class MvpDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousId = MvpEntry::shared()->GetQueryId();
        previousCache = cachePath;
        cachePath.clear();
        // Reports left by earlier tests stay in the outbox; without this mark one of them could
        // satisfy sent().
        outboxStart = readAnalyticsOutbox().size();
    }
    // The chooser's confirm reports the chosen id.
    bool sent(const QString& id) const
    {
        const QString message = QStringLiteral("selectedchildrenid=") + id;
        // The outbox is read again at each poll, so an event that is written after the click has
        // returned is still found. False means that the wait ran out.
        return mvptest::waitUntil([&] {
            for (const OutboxEvent& e : readAnalyticsOutbox().mid(outboxStart))
                if (e.event == "app_MVP_selectedchildrenid" && e.message == message)
                    return true;
            return false;
        });
    }
    // GoogleTest calls this after a failed ASSERT too, so the next test finds the shared state as
    // it was.
    void TearDown() override
    {
        MvpEntry::shared()->SetQueryId(previousId);
        cachePath = previousCache;
    }
    QString previousId;
    QString previousCache;
    int outboxStart = 0;
};

TEST_F(MvpDialogs, TheChooserChecksTheCurrentOrFirstChildAndConfirmsIt)
{
    MvpEntry::shared()->SetQueryId(QString());
    DialogChooseChild chooser;
    Count ok(&chooser, &DialogChooseChild::signal_choosechild_ok);
    // The first name is percent-encoded and has to come out as "A B"; the second has to keep its
    // tags as plain characters.
    chooser.ShowLayout_ChooseChild({ { "11", "A%20B" }, { "12", "<b>C</b>" } });
    const QList<QAbstractButton*> buttons = chooser.radioButtons();
    ASSERT_EQ(buttons.size(), 2);
    QStringList texts;
    for (QAbstractButton* b : buttons)
        texts << b->text();
    EXPECT_TRUE(texts.contains("A B"));
    EXPECT_TRUE(texts.contains("<b>C</b>"));
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[0]->styleSheet().contains("Checked.png"));
    EXPECT_EQ(chooser.selectedId(), "11");

    // A later call keeps the first buttons.
    chooser.ShowLayout_ChooseChild({ { "99", "Z" } });
    EXPECT_EQ(chooser.radioButtons().size(), 2);

    chooser.confirmButton()->click();
    EXPECT_TRUE(sent("11"));
    EXPECT_EQ(ok.count(), 1);
    EXPECT_TRUE(chooser.isHidden());

    // A fresh chooser, since the first one keeps its buttons. It again starts on 11, so the 12
    // reported below can only come from the click on the second button.
    DialogChooseChild second;
    second.ShowLayout_ChooseChild({ { "11", "A" }, { "12", "C" } });
    ASSERT_TRUE(second.radioButtons()[1]->isChecked() == false);
    second.radioButtons()[1]->click();
    EXPECT_EQ(second.selectedId(), "12");
    second.confirmButton()->click();
    EXPECT_TRUE(sent("12"));
}

TEST_F(MvpDialogs, AnEmptyChooserConfirmsTheCurrentId)
{
    MvpEntry::shared()->SetQueryId(QString());
    // Read back instead of taken as empty: given an empty id, the service tries the first
    // remembered child, so there may be a current id here.
    const QString current = MvpEntry::shared()->GetQueryId();
    DialogChooseChild chooser;
    chooser.ShowLayout_ChooseChild({});
    EXPECT_TRUE(chooser.radioButtons().isEmpty());
    chooser.confirmButton()->click();
    EXPECT_TRUE(sent(current));
}

TEST_F(MvpDialogs, TheNoticeBubbleFitsAOneLineNote)
{
    DialogMVPNotice notice;
    notice.ShowLayout_MVPNotice("<b>Today</b> classes move online.");
    notice.show();
    // Lets the pending show and layout events run, so that the sizes read below are the final
    // ones.
    QApplication::processEvents();
    EXPECT_EQ(notice.size(), QSize(244, 150));
    EXPECT_EQ(notice.noteLabel()->height(), 85);
    EXPECT_EQ(notice.noteLabel()->text(), "<b>Today</b> classes move online.");
    EXPECT_EQ(notice.noteLabel()->textFormat(), Qt::PlainText);

    DialogMVPNotice longNotice;
    // Each of the 40 spaces becomes the 23-character phrase, 920 characters in all; replace() does
    // not look again at the spaces it has put in.
    longNotice.ShowLayout_MVPNotice(QString(40, QLatin1Char(' ')).replace(" ", "a long note that wraps "));
    longNotice.show();
    QApplication::processEvents();
    EXPECT_GT(longNotice.noteLabel()->height(), 85);
    // The dialog grows with its label by a fixed 65 pixels: the one-line note above has 85 + 65 =
    // 150.
    EXPECT_EQ(longNotice.height(), longNotice.noteLabel()->height() + 65);
}

TEST_F(MvpDialogs, TheUrgentDialogShowsTheNoteAndSendsToClass)
{
    DialogUrgentMode dialog;
    EXPECT_EQ(dialog.size(), QSize(718, 545));
    EXPECT_EQ(dialog.form()->label->text(), "提示");
    dialog.ShowLayout_Loginotice("<i>note</i>");
    EXPECT_EQ(dialog.note(), "<i>note</i>");
    EXPECT_EQ(dialog.form()->textEdit->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog.form()->btn_enterClassroom->styleSheet().contains("btn_goToClass_normal.png"));
    EXPECT_TRUE(dialog.form()->btn_enterClassroom->graphicsEffect());
    Count go(&dialog, &DialogUrgentMode::signal_btnEnterClassroom);
    dialog.form()->btn_enterClassroom->click();
    EXPECT_EQ(go.count(), 1);
}

TEST_F(MvpDialogs, TheScreenPlacesAndTogglesItsBubbles)
{
    MvpEntry::shared()->SetQueryId("11");
    MVPClassWidget screen;
    screen.resize(1161, 590);
    screen.show();
    QApplication::processEvents();
    Count chosen(&screen, &MVPClassWidget::signal_choosechild_ok);

    screen.form()->pushButton_notice->click();
    ASSERT_TRUE(screen.notice());
    DialogMVPNotice* notice = screen.notice();
    const QRect button = screen.form()->pushButton_notice->geometry();
    // QRect::bottom() is the last row inside the button, so the 1 steps to the first row below it.
    // A button with top 20 and height 40 has bottom() 59, which puts the bubble at 59 + 1 + 30 =
    // 90.
    EXPECT_EQ(notice->pos(), QPoint(button.left() - 167, button.bottom() + 1 + 30));
    EXPECT_TRUE(notice->isVisible());
    screen.form()->pushButton_notice->click(); // while shown: nothing
    EXPECT_EQ(screen.notice(), notice);
    EXPECT_TRUE(notice->isVisible());

    // The same button opens and closes the chooser. Three rounds show that a closed chooser opens
    // again, and at the right place each time.
    for (int i = 0; i < 3; ++i) {
        screen.form()->pushButton_switchChild->click();
        ASSERT_TRUE(screen.chooser());
        EXPECT_TRUE(screen.chooser()->isVisible()) << i;
        const QRect sw = screen.form()->pushButton_switchChild->geometry();
        EXPECT_EQ(screen.chooser()->pos(), QPoint(sw.left(), sw.bottom() + 1 + 6));
        screen.form()->pushButton_switchChild->click();
        EXPECT_TRUE(screen.chooser()->isHidden()) << i;
    }
    screen.form()->pushButton_switchChild->click();
    screen.chooser()->confirmButton()->click();
    // The screen passes the chooser's confirm on as its own signal. A count of 1 also shows that
    // the three closings by the button emitted nothing.
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(screen.chooser()->isHidden());
}

} // namespace
