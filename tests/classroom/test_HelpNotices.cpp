/*
 * Checks two notices around a help request: the list of sent issues with its cancel button, and
 * the closing notice that counts down from five and then accepts itself. Neither dialog is shown;
 * the tests read their forms and signals directly. The fixture replaces the classroom clock's
 * scale so that a counted second takes 10 ms, and resets it afterwards because that setting is
 * shared. The count has to be armed with resetCountRef() before startCountTimer() has any effect.
 */
#include "ClassRoomClock.h"
#include "ClassroomUiResources.h"
#include "DialogClassHelpResolved.h"
#include "DialogClassHelpSended.h"
#include "SignalCount.h"
#include "Ui_ClassHelpSended.h"
#include "Ui_DialogClassHelpResolved.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class HelpNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClassroomUiResources::init();
        ClassRoomClock::setForTests(nullptr, 0.01); // a second of the count-down is 10 ms
        anchor = new QPushButton(&screen);
    }
    void TearDown() override { ClassRoomClock::reset(); }

    // The issue texts of the sent list's rows, from the top.
    static QStringList rows(DialogClassHelpSended& sent)
    {
        QStringList texts;
        QVBoxLayout* layout = sent.listLayout();
        for (int i = 0; i < layout->count(); ++i) {
            // A row is told from a separator by its labels: a separator has none. The last label
            // in a row holds the issue text, and the id comes from the row's property.
            QWidget* w = layout->itemAt(i)->widget();
            const QList<QLabel*> labels = w->findChildren<QLabel*>();
            texts << (labels.isEmpty() ? QStringLiteral("line")
                                       : QString::number(w->property("id").toInt()) + " " + labels.last()->text());
        }
        return texts;
    }

    // Runs events until the notice is no longer counting; the texts it showed, each once, in order.
    static QStringList countDown(DialogClassHelpResolved& notice, qint64* elapsedMs = nullptr)
    {
        QStringList shown { notice.form()->label_first->text() };
        QElapsedTimer clock;
        clock.start();
        while (notice.isCounting() && clock.elapsed() < 3000) {
            // Passes of at most 1 ms are much shorter than a 10 ms tick, so each text is seen
            // before the next one replaces it. The time limit ends the loop if the count never
            // stops.
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            const QString now = notice.form()->label_first->text();
            if (now != shown.last())
                shown << now;
        }
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        return shown;
    }

    QWidget screen;
    QPushButton* anchor = nullptr;
};

} // namespace

TEST_F(HelpNotices, SentListRebuildsItsRowsAndCancelsWithWhatItShows)
{
    DialogClassHelpSended sent(&screen, anchor);
    EXPECT_EQ(sent.form()->label->text(), QStringLiteral("调试人员正在赶来的路上... 请稍等"));
    EXPECT_EQ(sent.height(), 400);
    QList<QMap<int, QString>> cancelled;
    QObject::connect(
        &sent, &DialogClassHelpSended::signal_cancelHelp, [&](QMap<int, QString> ids) { cancelled << ids; });

    sent.form()->pushButtonCancelHelp->click(); // before any list
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_TRUE(cancelled[0].isEmpty());

    sent.setSendHelpList({});
    EXPECT_EQ(rows(sent), QStringList());
    // The map sorts by id, so 3 comes before 7 although it is given second. The markup has to
    // appear literally, which the plain text format checked below ensures.
    sent.setSendHelpList({ { 7, "看不到" }, { 3, "<i>听不到</i>" } });
    EXPECT_EQ(rows(sent), QStringList({ "3 <i>听不到</i>", "line", "7 看不到", "line" }));
    EXPECT_EQ(sent.listLayout()->itemAt(0)->widget()->findChildren<QLabel*>().last()->textFormat(), Qt::PlainText);
    sent.setSendHelpList({ { 5, "卡顿" } });
    EXPECT_EQ(rows(sent), QStringList({ "5 卡顿", "line" }));

    // Cancelling sends the list shown now, not the 7 and 3 of the list before it.
    sent.form()->pushButtonCancelHelp->click();
    EXPECT_EQ(cancelled.last(), (QMap<int, QString> { { 5, "卡顿" } }));

    // Only status 0 enables the button. Returning to 0 after 1 and after 2 shows that neither of
    // them disables it for good.
    for (const auto& [status, enabled] : { std::pair { 1, false }, { 0, true }, { 2, false }, { 0, true } }) {
        sent.setCancelStatus(status);
        EXPECT_EQ(sent.form()->pushButtonCancelHelp->isEnabled(), enabled) << status;
    }
}

TEST_F(HelpNotices, CancelledNoticeCountsFiveToZeroAndIsAcceptedAtZero)
{
    DialogClassHelpResolved notice(&screen, anchor, DialogClassHelpResolved::Cancelled);
    EXPECT_EQ(notice.form()->label->text(), "您已取消求助问题");
    EXPECT_EQ(notice.form()->pushButtonResolved->text(), "已取消");
    EXPECT_FALSE(notice.form()->pushButtonResolved->isEnabled());
    // The label is recorded at the moment of acceptance. A single entry ending in 0 proves both
    // that the notice is accepted once and that the text is updated before the signal goes out.
    QStringList atAccept;
    QObject::connect(&notice, &QDialog::accepted, [&] { atAccept << notice.form()->label_first->text(); });

    notice.resetCountRef();
    notice.startCountTimer();
    qint64 elapsed = 0;
    notice.startCountTimer(); // a second start does not add a timer
    const QStringList shown = countDown(notice, &elapsed);
    EXPECT_EQ(shown,
        QStringList({ "已取消求助问题，5秒", "已取消求助问题，4秒", "已取消求助问题，3秒", "已取消求助问题，2秒",
            "已取消求助问题，1秒", "已取消求助问题，0秒" }));
    EXPECT_EQ(atAccept, QStringList { "已取消求助问题，0秒" });
    EXPECT_EQ(notice.form()->label_second->text(), "后 此弹窗自动关闭");
    // Five ticks take about 50 ms and two timers would need about 25, so 40 tells them apart and
    // still allows for ticks that come a little early.
    EXPECT_GE(elapsed, 40) << "five ticks of 10 ms, not twice as fast";
    EXPECT_FALSE(notice.isCounting());
}

TEST_F(HelpNotices, ResetStopsTheCountAndANoticeWithNothingToCountStartsNoTimer)
{
    DialogClassHelpResolved notice(&screen, anchor, DialogClassHelpResolved::Resolved);
    EXPECT_EQ(notice.form()->label->text(), "已解决求助问题");
    EXPECT_EQ(notice.form()->pushButtonResolved->text(), "已解决");
    Count accepted(&notice, &QDialog::accepted);

    notice.startCountTimer(); // never armed
    EXPECT_FALSE(notice.isCounting());

    notice.resetCountRef();
    notice.startCountTimer();
    QElapsedTimer clock;
    clock.start();
    // Lets the count get down to 3 or lower, so that the reset interrupts a count that is really
    // under way.
    while (notice.count() > 3 && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    notice.resetCountRef();
    EXPECT_EQ(notice.form()->label_first->text(), "已解决求助问题，5秒");
    EXPECT_FALSE(notice.isCounting());
    clock.restart();
    // 60 ms is room for six ticks; a timer that survived the reset would have moved the count away
    // from 5.
    while (clock.elapsed() < 60)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(notice.count(), 5);

    notice.startCountTimer();
    countDown(notice);
    EXPECT_EQ(notice.count(), 0);
    // One acceptance in all: the interrupted count gave none, the completed one gave one.
    EXPECT_EQ(accepted.count(), 1);
    notice.startCountTimer(); // counted down already: it neither runs nor goes below 0
    EXPECT_FALSE(notice.isCounting());
    EXPECT_EQ(notice.count(), 0);
}
