/*
 * Drives two class notices by hand: one that splits a text over two labels and counts down on its
 * close button, and one whose quit and retry buttons each emit a signal. Each test builds its own
 * dialogs, reaches their widgets through form() and counts signals with Count. The count-down test
 * also shortens the tick interval, which belongs to the dialog class and not to one dialog, and
 * puts it back before the first assertion that can end the test early.
 */
#include "DialogForceQuitRoom.h"
#include "DialogRoomUserKickOff.h"
#include "SignalCount.h"
#include "Ui_DialogForceQuitRoom.h"
#include "Ui_DialogRoomUserKickOff.h"
#include "WindowHandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    QString text, first, second;
    bool twoLines;
};

// Records the close button's caption before every count-down step, and whether the dialog was still open.
class TickRecorder : public QObject
{
public:
    QStringList captions;
    QPushButton* button = nullptr;
    // The filter runs before the dialog handles its timer event, so the caption read is the one
    // from before the step. Returning false lets the event go on to the dialog; without that the
    // count would stand still.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && static_cast<QWidget*>(watched)->isVisible())
            captions << button->text();
        return false;
    }
};

} // namespace

TEST(DialogForceQuitRoom, SplitsAtTheReturnOrAfterTwentyOneCharacters)
{
    const QString c21(21, QChar(0x4E00));
    const QString c30 = QString(21, 'a') + QString(9, 'b');
    const QString cr5 = QStringLiteral("12345\r67890");
    const QString cr0 = QStringLiteral("\r") + QString(29, 'x');
    // A return inside the text splits before itself and stays in the second part: "12345\r67890"
    // gives "12345" and "\r67890". Without one the cut comes after 21, so 30 characters give 21
    // and 9, while exactly 21 stay on one line. A leading return does not split; that text is cut
    // at 21 too.
    const SplitCase cases[] = {
        { c21, c21, QString(), false },
        { c30, QString(21, 'a'), QString(9, 'b'), true },
        { cr5, "12345", "\r67890", true },
        { cr0, cr0.left(21), cr0.mid(21), true },
    };
    for (const SplitCase& c : cases) {
        DialogForceQuitRoom dialog;
        dialog.setText(c.text);
        Ui_DialogForceQuitRoom* ui = dialog.form();
        EXPECT_EQ(ui->label_first->text(), c.first) << c.text.toStdString();
        EXPECT_EQ(ui->label_second->text(), c.second) << c.text.toStdString();
        const Qt::Alignment expected = c.twoLines ? Qt::AlignLeft : Qt::AlignHCenter;
        for (QLabel* line : { ui->label_first, ui->label_second }) {
            // Alignment exists twice, on the layout item and on the label's own text, and both
            // must follow the number of lines.
            EXPECT_EQ(ui->verticalLayout->itemAt(ui->verticalLayout->indexOf(line))->alignment(), expected);
            EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, c.twoLines ? Qt::AlignLeft : Qt::AlignHCenter);
        }
        if (c.twoLines)
            EXPECT_TRUE(ui->label_first->styleSheet().contains("margin-right:57px"));
        else
            EXPECT_EQ(ui->label_first->styleSheet(), "font: 18px; color:#596876;margin-top:15px");
    }
}

TEST(DialogForceQuitRoom, ServiceTextIsPlainText)
{
    DialogForceQuitRoom dialog;
    dialog.setText(QStringLiteral("<b>bold</b>\r<img src=x>"));
    EXPECT_EQ(dialog.form()->label_first->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.form()->label_second->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.form()->label_first->text(), "<b>bold</b>");
}

TEST(DialogForceQuitRoom, CountsDownFromTenAndClosesOnTheEleventhStep)
{
    DialogForceQuitRoom::setTickIntervalMs(2);
    DialogForceQuitRoom dialog;
    Count finished(&dialog, &QDialog::finished);
    TickRecorder ticks;
    ticks.button = dialog.form()->btnClose;
    dialog.installEventFilter(&ticks);
    dialog.show();
    EXPECT_EQ(dialog.form()->btnClose->text(), QStringLiteral("关闭 (10s)"));
    QElapsedTimer clock;
    clock.start();
    // The 5000 ms limit turns a dialog that never closes into a failure instead of an endless
    // loop.
    while (dialog.isVisible() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    DialogForceQuitRoom::setTickIntervalMs(1000);
    ASSERT_FALSE(dialog.isVisible());
    QStringList expected;
    for (int n = 10; n >= 0; --n)
        expected << QStringLiteral("关闭 (%1s)").arg(n);
    EXPECT_EQ(ticks.captions, expected); // eleven steps, the last one closing
    EXPECT_EQ(finished.count(), 1);
}

TEST(DialogForceQuitRoom, ButtonClosesAtOnce)
{
    DialogForceQuitRoom dialog;
    Count finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.form()->btnClose->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(finished.count(), 1);
}

TEST(DialogRoomUserKickOff, EachButtonEmitsItsOneSignalAndCloses)
{
    for (const bool quit : { true, false }) {
        DialogRoomUserKickOff dialog;
        Count quits(&dialog, &DialogRoomUserKickOff::signal_clickedBtnQuit);
        Count retries(&dialog, &DialogRoomUserKickOff::signal_clickedBtnRetry);
        dialog.show();
        (quit ? dialog.form()->btn_quit : dialog.form()->btn_retry)->click();
        EXPECT_EQ(quits.count(), quit ? 1 : 0);
        EXPECT_EQ(retries.count(), quit ? 0 : 1);
        EXPECT_FALSE(dialog.isVisible());
    }

    // Closing through the window handler is the third way out: the dialog goes, but neither signal
    // may come.
    DialogRoomUserKickOff dialog;
    Count quits(&dialog, &DialogRoomUserKickOff::signal_clickedBtnQuit);
    Count retries(&dialog, &DialogRoomUserKickOff::signal_clickedBtnRetry);
    dialog.show();
    emit dialog.windowHandler()->closeClicked();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(quits.count() + retries.count(), 0);
}
