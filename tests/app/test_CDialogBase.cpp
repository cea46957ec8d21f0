#include "CDialogBase.h"
#include "Util.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A main window that can refuse to close and records the dark-mask requests of dialogs.
class FakeMainWindow : public QWidget
{
    Q_OBJECT
public:
    bool refuseClose = false;
    QList<QWidget*> masked;
    QList<QWidget*> released;

    // Being invokable, this slot can be reached by name through the meta-object, so a caller needs
    // no knowledge of this class. Each request is kept in order, repeats included.
    Q_INVOKABLE void showAlphaLayoutMask(QWidget* dialog, bool show) { (show ? masked : released) << dialog; }

protected:
    // An ignored close event makes close() return false and leaves the window visible.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

class MaskedDialog : public CDialogBase
{
public:
    using CDialogBase::CDialogBase;

protected:
    // The mask is asked for on every show, so a dialog brought back after a minimise asks again;
    // the restore test counts on that second entry.
    void showEvent(QShowEvent* event) override
    {
        showMainWindowMask();
        CDialogBase::showEvent(event);
    }
};

class DialogBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<FakeMainWindow>();
        main->setGeometry(100, 50, 600, 400);
        main->show();
        QApplication::processEvents();
        Util_SetMainWindow(main.get());
        dialog = std::make_unique<MaskedDialog>(main.get());
        dialog->resize(200, 100);
    }
    void TearDown() override
    {
        // The order matters: the dialog was built on the main window and must go first, or the
        // window could delete it as its child and leave this pointer to delete it again. The
        // registered pointer is cleared while the window still exists.
        dialog.reset();
        Util_SetMainWindow(nullptr);
        main.reset();
    }
    // With the main window at (100, 50) this gives (100 + 200, 50 + 150) = (300, 200). It reads
    // the current geometry, so it stays right after a move.
    QPoint centredOnMain() const { return main->geometry().topLeft() + QPoint((600 - 200) / 2, (400 - 100) / 2); }

    std::unique_ptr<FakeMainWindow> main;
    std::unique_ptr<MaskedDialog> dialog;
};

} // namespace

TEST(DialogBaseCentre, WorkedExample)
{
    // The results are differences of QRect centre points, which round down. The area's centre is
    // (719, 462) and that of a 514x250 rectangle at the origin (256, 124), giving (463, 338). For
    // the odd size below it is (399, 299) minus (100, 50), giving (299, 249).
    EXPECT_EQ(
        CDialogBase::centeredPosition(QRect(QPoint(0, 25), QPoint(1439, 899)), QSize(514, 250)), QPoint(463, 338));
    EXPECT_EQ(CDialogBase::centeredPosition(QRect(0, 0, 800, 600), QSize(201, 101)), QPoint(299, 249));
}

TEST(DialogBaseCentre, ExecCentresOnTheScreenAndWorksWithoutMainWindow)
{
    CDialogBase dialog;
    dialog.resize(514, 250);
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    EXPECT_FALSE(dialog.allowElegantClose());
    QPoint seen;
    bool showing = true;
    // Queued before exec, this runs once the modal loop turns, which is the only time the position
    // of the open dialog can be read. It must end the dialog, or exec would not return.
    QTimer::singleShot(0, &dialog, [&] {
        seen = dialog.pos();
        showing = dialog.isShowing();
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(seen, CDialogBase::centeredPosition(area, QSize(514, 250)));
    EXPECT_FALSE(showing); // exec does not set the flag
    dialog.autoReposPosition(); // no main window: nothing happens
}

TEST_F(DialogBaseTest, ShownDialogFollowsMinimiseAndRestore)
{
    dialog->show();
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(main->masked, QList<QWidget*> { dialog.get() });
    main->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->isShowing()); // hidden for the minimise, not closed

    main->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->pos(), centredOnMain());
    // The mask is given back while it is away and taken again when it returns.
    EXPECT_EQ(main->released, QList<QWidget*> { dialog.get() });
    // Two entries for the same dialog: one from the first show and one from the return.
    EXPECT_EQ(main->masked, (QList<QWidget*> { dialog.get(), dialog.get() }));
}

TEST_F(DialogBaseTest, ADialogHiddenAnyOtherWayStaysHiddenAndGivesTheMaskBack)
{
    const struct
    {
        const char* name;
        std::function<void(CDialogBase&)> hideIt;
    } cases[] = {
        { "accept", [](CDialogBase& d) { d.accept(); } },
        { "reject", [](CDialogBase& d) { d.reject(); } },
        { "done", [](CDialogBase& d) { d.done(7); } },
        { "hide", [](CDialogBase& d) { d.hide(); } },
        { "close", [](CDialogBase& d) { d.close(); } },
    };
    // One dialog serves all rows, so each row also shows that a dialog hidden in the previous way
    // can be shown again.
    for (const auto& c : cases) {
        main->masked.clear();
        main->released.clear();
        dialog->show();
        EXPECT_EQ(main->masked, QList<QWidget*> { dialog.get() }) << c.name;
        c.hideIt(*dialog);
        EXPECT_FALSE(dialog->isShowing()) << c.name;
        EXPECT_EQ(main->released, QList<QWidget*> { dialog.get() }) << c.name;
        main->showMinimized();
        QApplication::processEvents();
        main->showNormal();
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible()) << c.name << ": brought back by the restore";
        // Still one request: the minimise and restore did not show the dialog again, not even
        // briefly.
        EXPECT_EQ(main->masked, QList<QWidget*> { dialog.get() }) << c.name;
    }
}

TEST_F(DialogBaseTest, DialogMovesWithTheMainWindow)
{
    dialog->show();
    dialog->autoReposPosition();
    const QPoint before = dialog->pos();
    EXPECT_EQ(before, centredOnMain());
    main->move(main->pos() + QPoint(100, 0));
    QApplication::processEvents();
    EXPECT_EQ(dialog->pos(), before + QPoint(100, 0));
}

TEST_F(DialogBaseTest, ModalDialogStaysWhenTheMainWindowIsMinimised)
{
    bool visibleWhileMinimised = false;
    // The main window is restored before the dialog is rejected, so the fixture ends with it in
    // its normal state. The visibility is stored because it can only be seen inside the modal
    // loop.
    QTimer::singleShot(0, dialog.get(), [&] {
        main->showMinimized();
        QApplication::processEvents();
        visibleWhileMinimised = dialog->isVisible();
        main->showNormal();
        dialog->reject();
    });
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_TRUE(visibleWhileMinimised);
}

TEST_F(DialogBaseTest, CloseRequestClosesDialogsEvenWhenRefused)
{
    dialog->show();
    main->refuseClose = true;
    // The refusal and the closing of the dialogs are separate: the window stays open, yet its
    // dialog is already gone when close() returns.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isShowing());

    // Closed: minimise and restore do not bring it back.
    main->showMinimized();
    QApplication::processEvents();
    main->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DialogBaseTest, FilterGoesWithTheDialog)
{
    dialog.reset();
    main->move(main->pos() + QPoint(10, 10)); // no dangling filter
    QApplication::processEvents();
    SUCCEED();
}

#include "test_CDialogBase.moc"
