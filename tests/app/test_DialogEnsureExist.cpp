/*
 * Checks the quit confirmation dialog: the modal result of each control, the click event each one
 * leaves in the analytics outbox, and the form's texts and images. Clicks travel through the local
 * log, so a test flushes it before it reads the outbox back.
 */
#include "AnalyticsOutbox.h"
#include "CGroupPushButton.h"
#include "CLocalLog.h"
#include "DialogEnsureExist.h"
#include "TempHome.h"
#include "WindowHandler.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog modally, doing `action` once its loop turns; returns the modal result.
int runWith(CDialogBase& dialog, std::function<void()> action)
{
    QTimer::singleShot(0, &dialog, action);
    return dialog.exec();
}

class DialogEnsureExistTest : public ::testing::Test
{
protected:
    // TearDown runs before the fixture's members are destroyed, so the log is released while the
    // temporary home still exists.
    void TearDown() override { CLocalLog::PureInstance(); }
    QStringList clicks()
    {
        // Without the flush, clicks still held by the log might not be in the outbox yet.
        CLocalLog::ShareInstance()->flush();
        QStringList ids;
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == "app_click")
                ids << e.message;
        return ids;
    }
    TempHome home;
};

} // namespace

TEST_F(DialogEnsureExistTest, ResultsAndClickIds)
{
    const struct
    {
        const char* control;
        int result;
        const char* id;
    } cases[] = { { "btn_quit", 1, "DialogEnsureExit-quit" }, { "btn_cancel", 0, "DialogEnsureExit-cancel" },
        { "close", 0, "DialogEnsureExit-close" } };
    QStringList expected;
    for (const auto& c : cases) {
        // A new dialog for each row keeps the rows independent; the clicks add up in the one
        // outbox of this test's home.
        DialogEnsureExist dialog;
        // The close button is reached through the window handler, the other two by their object
        // names in the form.
        QPushButton* button = QString(c.control) == "close" ? dialog.windowHandler()->closeBtn()
                                                            : dialog.findChild<QPushButton*>(c.control);
        ASSERT_NE(button, nullptr) << c.control;
        EXPECT_EQ(runWith(dialog, [button] { emit button->clicked(false); }), c.result) << c.control;
        expected << c.id;
    }
    // Comparing the whole list checks order and number as well: each control leaves exactly one
    // click, in the order pressed.
    EXPECT_EQ(clicks(), expected);
}

TEST_F(DialogEnsureExistTest, FormTextsAndImages)
{
    DialogEnsureExist dialog;
    EXPECT_EQ(dialog.size(), QSize(514, 250));
    EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), "确定要退出应用？");
    EXPECT_EQ(dialog.findChild<QPushButton*>("btn_quit")->text(), "确定");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btn_quit")
                    ->styleSheet()
                    .contains("QPushButton:pressed{border-image: url(:/imgs/btn_update_s);}"));
    EXPECT_EQ(dialog.findChild<QLabel*>("label_exit")->styleSheet(), "QLabel{border-image: url(:/imgs/exit);} ");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}
