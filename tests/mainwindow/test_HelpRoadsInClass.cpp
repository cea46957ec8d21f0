// The roads of the help button in a native class of the demo school, through the real main window, classroom
// screen, help popups and cancel confirmation: whichever way a help request ends, the class is not left dimmed,
// takes clicks (chat, leave) and opens no help popup the child did not ask for.
#include "NativeClassFixture.h"

#include "AlphaLayoutMaskWidget.h"
#include "ChatBox.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "CustomSendMessageButton.h"
#include "DialogClassHelp.h"
#include "DialogClassHelpResolved.h"
#include "DialogClassHelpSended.h"
#include "DialogMessageBox.h"
#include "HelpButtonIssue.h"
#include "HelpService.h"
#include "Ui_ClassHelp.h"
#include "Ui_ClassHelpSended.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <ostream>

class HelpRoadsInClass;

namespace {

struct HelpRoad
{
    const char* name;
    int resolveAfterMs; // the school resolves an open request this long after it was made (negative: never)
    // What the child does; false when a step did not come as expected.
    std::function<bool(HelpRoadsInClass&)> walk;
};

void PrintTo(const HelpRoad& road, std::ostream* out)
{
    *out << road.name;
}

} // namespace

class HelpRoadsInClass : public NativeClassFixture, public ::testing::WithParamInterface<HelpRoad>
{
public:
    ClassRoom* room() const { return window->classRoom(); }
    ClassHelpManager* help() const { return room()->helpManager(); }

    // A click where the child clicks: on the main window at the widget's place, so that whatever lies on top of
    // the class there takes it. The click brings the focus to the main window, as the window system does.
    void clickInWindow(QWidget* target)
    {
        window->activateWindow();
        QApplication::processEvents();
        const QPoint at = target->mapTo(window.get(), target->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }

    QString openPopups() const
    {
        QStringList open;
        if (help()->issueList()->isVisible())
            open << "issues";
        if (help()->sentList()->isVisible())
            open << "sent";
        if (help()->resolvedNotice()->isVisible())
            open << "resolved";
        if (help()->cancelledNotice()->isVisible())
            open << "cancelled";
        return open.join(',');
    }

    bool opens(const QString& popups)
    {
        return waitUntil([&] { return openPopups() == popups; }, 10000);
    }

    bool pressHelp()
    {
        clickInWindow(room()->form()->pushButtonHelp);
        return waitUntil([this] { return !openPopups().isEmpty(); }, 5000);
    }

    // Ticks the first issue of the open list and sends it; true when the sent list shows.
    bool tickAndSend()
    {
        const auto issues = help()->issueList()->findChildren<HelpButtonIssue*>();
        if (issues.isEmpty() || !help()->issueList()->isVisible())
            return false;
        QTest::mouseClick(issues.first(), Qt::LeftButton);
        QTest::mouseClick(help()->issueList()->form()->pushButtonSendHelp, Qt::LeftButton);
        return opens("sent") && room()->studentHelp().status == 1;
    }

    // The cancel button of the sent list, then one of the confirmation's buttons as the child clicks it.
    bool cancel(bool confirm)
    {
        QTest::mouseClick(help()->sentList()->form()->pushButtonCancelHelp, Qt::LeftButton);
        DialogMessageBox* box = nullptr;
        waitUntil([&] { return (box = shownMessageBox()) != nullptr; }, 5000);
        if (!box)
            return false;
        QTest::mouseClick(box->findChild<QPushButton*>(confirm ? "btn_left" : "btn_right"), Qt::LeftButton);
        return waitUntil([&] { return !box->isVisible(); }, 5000);
    }

    bool clickElsewhere()
    {
        clickInWindow(room()->form()->labelClass);
        return opens("");
    }

    // The count-downs have run out (the notices' texts are then at 0).
    bool countDownsOver()
    {
        return waitUntil(
            [this] { return !help()->resolvedNotice()->isCounting() && !help()->cancelledNotice()->isCounting(); },
            10000);
    }

    static DialogMessageBox* shownMessageBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<DialogMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }

protected:
    void moreRoutes() override
    {
        HelpService::Settings settings;
        settings.resolveAfterMs = GetParam().resolveAfterMs;
        helpDesk = std::make_unique<HelpService>(children, settings);
        helpDesk->registerOn(school);
        // The class events carry the student's help as the school's help desk sees it.
        school.Get(R"(/class/([^/]+)/native/student/([^/]+)/events)",
            [this](const httplib::Request& req, httplib::Response& res) {
                res.set_content(R"({"help":)" + helpDesk->helpJson(req.matches[1]) + "}", "application/json");
            });
    }
    void SetUp() override
    {
        NativeClassFixture::SetUp();
        pollTheSchool();
        ClassRoomClock::setForTests(nullptr, 0.05); // the poll every 150 ms, a count-down in 250 ms
        window->resize(1280, 760);
        window->show();
    }
    void TearDown() override
    {
        ClassRoomClock::reset();
        NativeClassFixture::TearDown();
    }

    std::unique_ptr<HelpService> helpDesk;
};

TEST_P(HelpRoadsInClass, TheClassIsFreeAfterTheRoadAndNoPopupOpensByItself)
{
    const HelpRoad& road = GetParam();
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    ASSERT_TRUE(waitUntil([this] { return room()->helpIssuesState() == 2; }, 10000)) << "the help catalogue";
    ASSERT_TRUE(road.walk(*this)) << road.name << ": " << openPopups().toStdString();

    // Not dimmed, no box left over.
    QApplication::processEvents();
    EXPECT_FALSE(window->alphaLayoutMask()->isVisible()) << road.name;
    EXPECT_EQ(shownMessageBox(), nullptr) << road.name;

    // No help popup for ten seconds of class time, a skin button press and a minimise and restore included.
    clickInWindow(room()->form()->pushButtonTheme);
    window->showMinimized();
    QApplication::processEvents();
    window->showNormal();
    QApplication::processEvents();
    QString opened;
    waitUntil(
        [&] {
            opened = openPopups();
            return !opened.isEmpty() || shownMessageBox();
        },
        ClassRoomClock::delay(10000));
    EXPECT_EQ(opened, "") << road.name;
    EXPECT_EQ(shownMessageBox(), nullptr) << road.name;
    EXPECT_FALSE(window->alphaLayoutMask()->isVisible()) << road.name;

    // The chat takes a click and sends.
    ChatBox* chat = room()->chatBox();
    clickInWindow(chat->lineEdit());
    EXPECT_TRUE(chat->lineEdit()->hasFocus()) << road.name;
    const QString text = QStringLiteral("after %1").arg(QLatin1String(road.name));
    QTest::keyClicks(chat->lineEdit(), text);
    clickInWindow(chat->sendButton());
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const std::string& m : endpoint.receivedMessages())
                if (QString::fromStdString(m).contains(text))
                    return true;
            return false;
        },
        5000))
        << road.name;

    // The leave button takes a click: the class is left.
    clickInWindow(room()->form()->btnLeaveRoom);
    EXPECT_TRUE(waitUntil([this] { return window->classRoom() == nullptr && window->mainCefView(); }, 10000))
        << road.name;
}

INSTANTIATE_TEST_SUITE_P(Roads, HelpRoadsInClass,
    ::testing::Values(HelpRoad { "cancelled", -1,
                          [](HelpRoadsInClass& t) {
                              return t.pressHelp() && t.tickAndSend() && t.cancel(true)
                                  && waitUntil([&] { return t.room()->studentHelp().status == 2; }, 5000)
                                  && t.countDownsOver() && t.opens("");
                          } },
        HelpRoad { "thinkAgain", -1,
            [](HelpRoadsInClass& t) {
                return t.pressHelp() && t.tickAndSend() && t.cancel(false) && t.opens("")
                    && t.room()->studentHelp().status == 1;
            } },
        HelpRoad { "resolvedWhileOpen", 300,
            [](HelpRoadsInClass& t) {
                // The open notice counts down and turns into the issue list; a click elsewhere closes it.
                return t.pressHelp() && t.tickAndSend() && t.opens("resolved") && t.opens("issues")
                    && t.clickElsewhere();
            } },
        HelpRoad { "resolvedWhileClosed", 300,
            [](HelpRoadsInClass& t) {
                return t.pressHelp() && t.tickAndSend() && t.clickElsewhere()
                    && waitUntil([&] { return t.room()->studentHelp().status == 0; }, 5000) && t.countDownsOver()
                    && t.opens("");
            } },
        HelpRoad { "sentTwice", -1,
            [](HelpRoadsInClass& t) {
                // The second request and its cancellation reuse the confirmation.
                for (int i = 0; i < 2; ++i) {
                    if (!(t.pressHelp() && t.tickAndSend() && t.cancel(true)
                            && waitUntil([&] { return t.room()->studentHelp().status == 2; }, 5000)
                            && t.countDownsOver() && t.opens("")))
                        return false;
                }
                return true;
            } },
        HelpRoad { "closedByAClickElsewhere", -1,
            [](HelpRoadsInClass& t) { return t.pressHelp() && t.opens("issues") && t.clickElsewhere(); } },
        HelpRoad { "helpPressedWhileOpen", -1,
            [](HelpRoadsInClass& t) {
                return t.pressHelp() && t.opens("issues") && t.pressHelp() && t.opens("issues") && t.clickElsewhere();
            } }),
    [](const ::testing::TestParamInfo<HelpRoad>& info) { return std::string(info.param.name); });
