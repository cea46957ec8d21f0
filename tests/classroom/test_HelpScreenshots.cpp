// Pictures of the help popups, the help banner and the line-switch popup over the classroom screen, for a visual
// check: runs only when LUMO_SHOTS_DIR names a folder (scripts/screenshots-dialogs runs it under Xvfb).
#include "ClassHelpManager.h"
#include "ClassHelpSendedTextTicker.h"
#include "ClassRoomFixture.h"
#include "DialogClassHelp.h"
#include "DialogClassHelpSended.h"
#include "DialogMessageBox.h"
#include "HelpButtonIssue.h"
#include "HelpInfoWidget.h"
#include "HelpService.h"
#include "ParseJson.h"
#include "SwitchWidget.h"
#include "Ui_ClassHelpSended.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>

#include <cstdlib>

namespace {

// Turns the event loop for at least ms of wall-clock time, so that shows, repaints and timers due
// in that span are handled before a picture is taken; a plain sleep would leave them queued.
void settle(int ms = 250)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What the screen shows of the classroom's area, translucent popups over it included.
void shoot(QWidget& room, const QString& name)
{
    settle();
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    // The room is a top-level window, so its geometry is in screen coordinates and fits a grab of
    // window 0, the whole screen.
    const QRect area = room.geometry();
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // A platform that does not allow screen grabs gives a null pixmap. The fallback draws the room
    // and its children, so popups that are windows of their own are missing from that picture.
    if (shot.isNull())
        shot = room.grab();
    // A fatal assertion leaves this function, not the test that called it: a failed save is
    // reported and the later pictures are still taken.
    ASSERT_TRUE(shot.save(folder + "/" + name + ".png")) << name.toStdString();
}

} // namespace

TEST_F(ClassRoomFixture, HelpScreenshots)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    ClassRoomClock::setForTests([this] { return now; }, 1.0); // count-downs at their own pace
    room = std::make_unique<ClassRoom>();
    room->move(0, 0);
    room->resize(1149, 560);
    form()->labelClass->setText(QStringLiteral("Animals on the Farm"));
    HelpInfoWidget* banner = form()->helpInfoWidget;
    banner->setLabelText(QStringLiteral("Teacher正在求助中:0.听不到老师的声音,1.老师听不到我的声音"));
    banner->setVisible(true);
    banner->setTextTickerVisible(true);
    room->show();

    ClassHelpManager* manager = room->helpManager();
    std::map<QString, std::vector<ClassHelpIssue>> catalogue;
    ASSERT_TRUE(ParseJson::parseHelpIssueFromJson(QByteArray::fromStdString(HelpService::catalogueJson()), catalogue));
    manager->setHelpIssueList(catalogue);
    manager->showUI();
    // Index 1 is the second button, so the catalogue has to give at least two issues.
    manager->issueList()->findChildren<HelpButtonIssue*>().at(1)->click();
    shoot(*room, "Help-issue-list");

    // A reference into the room: the edits below change the room's own help state, and
    // refreshStudentHelpStatus() has to follow each of them before the popup is shown again.
    Tobrin_Help_Impl& help = room->studentHelp();
    help.status = 1;
    help.issues = { { 3, QStringLiteral("听不到老师的声音") }, { 7, QStringLiteral("老师听不到我的声音") } };
    manager->refreshStudentHelpStatus();
    manager->showUI();
    for (int i = 0; i < 6; ++i)
        manager->sentList()->form()->label->updateOffsetImage(); // the notice part-way through its scroll
    shoot(*room, "Help-sent-list");

    manager->slot_cancelHelpToServer(help.issues);
    shoot(*room, "Help-cancel-confirmation");
    manager->cancelConfirmation()->close();

    help.status = 0;
    help.issues.clear();
    manager->refreshStudentHelpStatus();
    manager->showUI();
    shoot(*room, "Help-resolved");

    // The request is made active and refreshed first, so that status 2 arrives as a change from 1
    // and not from the 0 left by the previous picture.
    help.status = 1;
    manager->refreshStudentHelpStatus();
    help.status = 2;
    manager->refreshStudentHelpStatus();
    manager->showUI();
    shoot(*room, "Help-cancelled");
    manager->closeAllWindowByKillFocus();

    form()->pushButtonSwitch->click();
    settle();
    shoot(*room, "Help-switch-popup");
    room->switchWidget()->close();

    // The banner alone, at its own height.
    HelpInfoWidget alone;
    // Gives a new width only; the height passed back is the one the banner has after construction.
    alone.resize(420, alone.height());
    alone.setLabelText(QStringLiteral("Teacher求助问题已解决"));
    alone.show();
    settle();
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    ASSERT_TRUE(alone.grab().save(folder + "/Help-banner.png"));
}
