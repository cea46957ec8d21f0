/*
 * Drives the classroom screen's controls through the fixture's room: stars, class clock, fonts,
 * help, skin picker, camera, drawing, leaving and the switch popup. A test clicks a button or
 * emits a signal, lets posted events run with deliverPosted() or waitUntil(), then reads the
 * widgets, the calls recorded by proxy or the reports from qosMessages(). Class time is measured
 * against the fixture's now, which classAt() places relative to the class start, so limits can be
 * tested to the millisecond. The camera and drawing tests wrap their SDK calls in InitCore() and
 * DestroyCore().
 */
#include "CCameraMaskWidget.h"
#include "ChatBox.h"
#include "ClassHelpManager.h"
#include "ClassRoomFixture.h"
#include "DialogClassHelp.h"
#include "DialogMessageBox.h"
#include "DialogStartEffects.h"
#include "DialogThemeMessageBox.h"
#include "ForbidTheme.h"
#include "OrvaleWrapper.h"
#include "SwitchWidget.h"
#include "ThemeWidget.h"

#include <QLabel>
#include <QPushButton>

using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// Joins both lines of the notice with "|", so one comparison covers the texts and the place where
// they are split.
QString lines(DialogMessageBox* box)
{
    return box->findChild<QLabel*>("label_first")->text() + "|" + box->findChild<QLabel*>("label_second")->text();
}

// The texts of the skin notices that still exist (released ones gone).
QStringList noticeTexts(ClassRoom& room)
{
    // A notice released with deleteLater() stays a child of the room until its deferred delete has
    // run; without this line findChildren() would still list it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (auto* notice : room.findChildren<DialogThemeMessageBox*>())
        texts << notice->findChild<QLabel*>("tips")->text();
    return texts;
}

} // namespace

TEST_F(ClassRoomFixture, StarsLightTheCountAndAnimateTheLastOne)
{
    const QWidget* stars[] = { form()->star1, form()->star2, form()->star3, form()->star4, form()->star5 };
    // One letter for each star from left to right, L for lit and G for not, so two lit stars read
    // LLGGG.
    const auto lit = [&] {
        QString row;
        for (const QWidget* star : stars)
            row += star->styleSheet().contains("star_light.png") ? 'L' : 'G';
        return row;
    };
    EXPECT_EQ(lit(), "GGGGG"); // the constructor starts with none
    for (int i = 0; i < 3; ++i) {
        // postEvent() takes ownership of the event, so it must come from the heap and is not
        // deleted here.
        StarEvent* added = new StarEvent;
        added->added = true;
        QCoreApplication::postEvent(room.get(), added);
    }
    signallingtest::deliverPosted();
    EXPECT_EQ(room->starNum(), 3);
    EXPECT_EQ(lit(), "LLLGG");
    ASSERT_NE(room->starEffects(), nullptr);
    // The index counts from 0, so the third star is 2.
    EXPECT_EQ(room->starEffects()->starIndex(), 2);
    EXPECT_EQ(room->starEffects()->starRoot(), form()->starRootWidget);

    // The effect's end shows the whole row again; a change without animation closes a running effect.
    form()->star2->hide();
    emit room->starEffects()->signal_animationFinished();
    EXPECT_FALSE(form()->star2->isHidden());
    room->starNumberChanged(false);
    EXPECT_EQ(room->starEffects(), nullptr);

    room->initUI_Star();
    room->starNumberChanged(true);
    EXPECT_EQ(lit(), "GGGGG");
    EXPECT_EQ(room->starEffects(), nullptr); // count 0 animates nothing
}

TEST_F(ClassRoomFixture, ClassTimeReadsTheOneClockWithTheServerOffset)
{
    // classAt() takes the milliseconds since the start, negative before it. The class lasts
    // 1800000 ms, as the check of timeToEndClass() below shows.
    classAt(0);
    room->setServerTimeOffset(5000);
    EXPECT_EQ(room->currentServerTimeStamp(), now + 5000);
    room->setServerTimeOffset(0);
    EXPECT_EQ(room->timeToStartClass(), 0);
    // Both limits are exclusive: neither the first nor the last millisecond belongs to the class
    // time.
    EXPECT_FALSE(room->isNowClassTime()); // exactly at the start
    now += 1;
    EXPECT_TRUE(room->isNowClassTime());
    classAt(1800000);
    EXPECT_EQ(room->timeToEndClass(), 0);
    EXPECT_FALSE(room->isNowClassTime()); // exactly at the end
}

TEST_F(ClassRoomFixture, FontsFollowTheAreasWidthFromTheFirstPositiveOne)
{
    QWidget* areas[] = { form()->stackedPPTWidget, form()->stackedWidgetRemoteVideo, room->chatBox() };
    const auto widths = [&](int total) {
        // The last part takes the remainder, so the three add up to total whatever the rounding:
        // 1000 gives 500, 250 and 250.
        areas[0]->resize(total / 2, 10);
        areas[1]->resize(total / 4, 10);
        areas[2]->resize(total - total / 2 - total / 4, 10);
    };
    const auto sizes = [&] {
        return QList<int> { form()->labelClass->font().pixelSize(), form()->labelLevel->font().pixelSize(),
            form()->labelUnit->font().pixelSize(), form()->noPPTWidget->m_noClassLabel->font().pixelSize() };
    };
    // Before the areas have a width the ratio stays 1.
    widths(0);
    room->adjustFontSize();
    EXPECT_EQ(sizes(), (QList<int> { 28, 20, 20, 18 }));
    // The first positive total, 1000, becomes the reference with ratio 1. At 2000 the ratio is 2,
    // so 28, 20, 20 and 18 become 56, 40, 40 and 36. At 500 it is 0.5, and the results 14, 10, 10
    // and 9 are lifted to the smallest sizes allowed.
    widths(1000);
    room->adjustFontSize();
    EXPECT_EQ(sizes(), (QList<int> { 28, 20, 20, 18 }));
    widths(2000);
    room->adjustFontSize();
    EXPECT_EQ(sizes(), (QList<int> { 56, 40, 40, 36 }));
    EXPECT_EQ(form()->remoteDefault->nameLabel()->font().pixelSize(), 40);
    // The placeholder's states keep the scaled size.
    form()->noPPTWidget->setLoadingText();
    form()->noPPTWidget->setNoClassText();
    EXPECT_EQ(form()->noPPTWidget->m_noClassLabel->font().pixelSize(), 36);
    // Half the width: the lesson title stops at 20, the others at 16.
    widths(500);
    room->adjustFontSize();
    EXPECT_EQ(sizes(), (QList<int> { 20, 16, 16, 16 }));
}

TEST_F(ClassRoomFixture, HelpOpensFromTwoMinutesBeforeToThreeMinutesAfterTheClass)
{
    // Both limits are inclusive, and one millisecond beyond either brings a notice. The first row
    // tests them together, with a start 120000 ms ahead and an end 180000 ms past, which no real
    // class has. When both are broken, as in the last row, the notice for a class that is over
    // wins.
    const struct
    {
        qint64 toStart, toEnd; // server now minus the start, minus the end
        QString notice; // empty: the help manager opens
    } cases[] = {
        { -120000, 180000, "" },
        { -120001, -1000, QStringLiteral("上课时间还没到，宝贝只能在开始|上课时发送帮助请求哦~") },
        { 1000, 180001, QStringLiteral("上课时间已过，|宝贝不能发送帮助请求了...") },
        { -120001, 180001, QStringLiteral("上课时间已过，|宝贝不能发送帮助请求了...") },
    };
    DialogMessageBox* notice = nullptr;
    DialogClassHelp* issues = room->helpManager()->issueList();
    for (const auto& c : cases) {
        // Subtracting turns the sign round: a toStart of -120000 gives a start of now + 120000,
        // two minutes ahead.
        room->classInfo().startTime = QDateTime::fromMSecsSinceEpoch(now - c.toStart);
        room->classInfo().endTime = QDateTime::fromMSecsSinceEpoch(now - c.toEnd);
        form()->pushButtonHelp->click();
        EXPECT_FALSE(issues->isVisible()) << "the check runs after the click";
        signallingtest::deliverPosted();
        // Waits for either outcome, so that a wrong one is caught by the checks below instead of
        // using up the wait.
        ASSERT_TRUE(waitUntil(
            [&] { return issues->isVisible() || (room->helpTimeNotice() && room->helpTimeNotice()->isVisible()); }));
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(issues->isVisible());
            // Closed again, because the next row expects the list to be hidden right after its
            // click.
            issues->close();
            continue;
        }
        EXPECT_FALSE(issues->isVisible());
        ASSERT_NE(room->helpTimeNotice(), nullptr);
        EXPECT_EQ(lines(room->helpTimeNotice()), c.notice);
        if (notice) {
            EXPECT_EQ(room->helpTimeNotice(), notice); // one notice, reused
        }
        notice = room->helpTimeNotice();
        notice->close();
    }
}

TEST_F(ClassRoomFixture, SkinButtonOpensThePickerOutsideClassTimeOnly)
{
    room->show();
    for (const qint64 at : { qint64(0), qint64(1800000) }) { // exactly at the start and at the end
        classAt(at);
        form()->pushButtonTheme->click();
        ASSERT_NE(room->themeWidget(), nullptr) << at;
        EXPECT_TRUE(room->themeWidget()->isVisible());
        EXPECT_EQ(room->themeWidget()->geometry(), room->rect());
        room->themeWidget()->hide();
    }
    EXPECT_EQ(qosMessages("app_theme_slot_btnTheme_clicked"), (QStringList { "themeWidget show", "themeWidget show" }));

    // One minute into the class. The picker made above still exists, so the check is that it stays
    // hidden, not that there is none.
    classAt(60000);
    form()->pushButtonTheme->click();
    ForbidTheme* notice = room->forbidTheme();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(room->themeWidget()->isVisible());
    // Centred across the room: a room 1000 wide would give x = 370.
    EXPECT_EQ(notice->geometry(), QRect((room->width() - 260) / 2, 50, 260, 40));
    EXPECT_EQ(notice->text(), QStringLiteral("换肤功能只能在课前或者课后使用哦~"));
    form()->pushButtonTheme->click(); // while the notice stands: only the report
    // mid(2) skips the two reports of the clicks outside class time.
    EXPECT_EQ(
        qosMessages("app_theme_slot_btnTheme_clicked").mid(2), (QStringList { "isNowClassTime", "isNowClassTime" }));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(waitUntil([&] { return notice->isHidden(); })); // 3000 ms, shortened by the clock
    EXPECT_FALSE(room->themeWidget()->isVisible());
}

TEST_F(ClassRoomFixture, SkinTipsBeforeTheStart)
{
    // The interval is shared by all notices of this class, so the last line of the test puts 1000
    // back.
    DialogThemeMessageBox::setTickIntervalMs(600000); // no count-down ends during the test
    room->show();
    const QString soon = QStringLiteral("就要上课了,之后再更换皮肤吧");
    const QString begun = QStringLiteral("上课时间已到，下次早点来教室再更换皮肤吧");

    // 20 seconds before: nothing at once, then one notice 15 seconds before the start, however often the
    // picker opened.
    classAt(-20000);
    // If each opening armed a notice of its own, three would come up at the 15 second mark.
    for (int i = 0; i < 3; ++i)
        form()->pushButtonTheme->click();
    EXPECT_TRUE(noticeTexts(*room).isEmpty());
    // 20000 - 5000 leaves exactly 15000 ms to the start.
    now += 5000;
    ASSERT_TRUE(waitUntil([&] { return !noticeTexts(*room).isEmpty(); }));
    EXPECT_EQ(noticeTexts(*room), QStringList { soon });
    // The condition is never true, so the whole 300 ms pass.
    waitUntil([] { return false; }, 300); // longer than the notice's delay: any second one would be there
    EXPECT_EQ(noticeTexts(*room).size(), 1);
    // Deleted directly and not with deleteLater(), so the next round starts with no notice at
    // once.
    qDeleteAll(room->findChildren<DialogThemeMessageBox*>());

    // Exactly 15000 and 5000 ms before: one notice, told at the start that the class has begun.
    for (const qint64 before : { qint64(15000), qint64(5000) }) {
        classAt(-before);
        signallingtest::DebugCapture debug;
        room->tipsWidget();
        EXPECT_EQ(noticeTexts(*room), QStringList { soon }) << before;
        // A list with one entry means that the standing notice changed its text; a second notice
        // would make two entries.
        ASSERT_TRUE(waitUntil([&] { return noticeTexts(*room) == QStringList { begun }; })) << before;
        EXPECT_FALSE(debug.contains("--------------time < 5000"));
        emit room->findChild<DialogThemeMessageBox*>()->signal_clickedBtn();
        signallingtest::deliverPosted();
        EXPECT_TRUE(noticeTexts(*room).isEmpty());
    }

    // 4999 ms before: a second notice comes at the start; its button closes it and the picker.
    classAt(-4999);
    signallingtest::DebugCapture debug;
    form()->pushButtonTheme->click();
    EXPECT_TRUE(debug.contains("--------------time < 5000"));
    ASSERT_TRUE(waitUntil([&] { return noticeTexts(*room).size() == 2; }));
    // The first notice keeps its text here. findChildren() lists the children in the order they
    // were added, so the one made at the start comes last, and last() below picks it.
    EXPECT_EQ(noticeTexts(*room), (QStringList { soon, begun }));
    EXPECT_TRUE(room->themeWidget()->isVisible());
    emit room->findChildren<DialogThemeMessageBox*>().last()->signal_clickedBtn();
    signallingtest::deliverPosted();
    EXPECT_EQ(noticeTexts(*room), QStringList { soon });
    EXPECT_FALSE(room->themeWidget()->isVisible());
    DialogThemeMessageBox::setTickIntervalMs(1000);
}

TEST_F(ClassRoomFixture, CameraButtonByStatus)
{
    const struct
    {
        // The status set by hand, and the one expected after the mask asked for the camera. The
        // three states in between (asked, opening, closing) ignore the request, so repeated clicks
        // cannot send a second command while one is under way.
        DeviceStatus before, after;
        bool finished; // signal_Waiting_CloseVideo_Finished
        QString command; // the SDK command sent, if any
    } cases[] = {
        { DEVICE_STATUS_UNAVAILABLE, DEVICE_STATUS_CLOSED, true, "" },
        { DEVICE_STATUS_OPEN, DEVICE_STATUS_CLOSING, false, R"("devicestatus":false,"preview":true)" },
        { DEVICE_STATUS_CLOSED, DEVICE_STATUS_OPEN_ASKED, false, R"({"action":"devicelist"})" },
        { DEVICE_STATUS_OPEN_ASKED, DEVICE_STATUS_OPEN_ASKED, false, "" },
        { DEVICE_STATUS_OPENING, DEVICE_STATUS_OPENING, false, "" },
        { DEVICE_STATUS_CLOSING, DEVICE_STATUS_CLOSING, false, "" },
    };
    int finished = 0;
    // Counted on this test's stack only: the screen's end in TearDown emits the signal again.
    const QMetaObject::Connection counting
        = QObject::connect(room.get(), &ClassRoom::signal_Waiting_CloseVideo_Finished, [&] { ++finished; });
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 1, 0, room.get());
    for (const auto& c : cases) {
        OrvaleWrapper::OpenVideoLocal({ "Cam A", "cam-a" }); // so that a close has something to close
        // Cleared after the opening above, so that only what the mask's signal causes is counted.
        proxy.calls.clear();
        finished = 0;
        room->setVideoStatus(c.before);
        emit room->cameraMask()->signal_openCamera();
        EXPECT_EQ(room->videoStatus(), c.after) << c.before;
        EXPECT_EQ(finished, c.finished ? 1 : 0) << c.before;
        const QStringList sent = proxy.named("setCameraCtrl");
        if (c.command.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << c.before;
        } else {
            ASSERT_EQ(sent.size(), 1) << c.before;
            EXPECT_TRUE(sent[0].contains(c.command)) << sent[0].toStdString();
        }
        // A request that changes nothing need not reach the mask, so its state is compared only
        // after a change.
        if (c.before != c.after) {
            EXPECT_EQ(room->cameraMask()->shownStatus(), c.after);
        }
    }
    QObject::disconnect(counting);
    OrvaleWrapper::DestroyCore();
}

TEST_F(ClassRoomFixture, DrawnLineGoesToTheTeacherOnTheOtherLine)
{
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 1, 0, room.get());
    proxy.calls.clear();
    room->setLineType(NA_CLASS_TYPE_DBY);
    emit form()->PPTWidget->PPTLineToTeacher("1,2,3,4");
    const QStringList sent = proxy.named("sendSignalMessage");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("SEND_DRAW_LINE")) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains("1,2,3,4"));

    // An empty line sends nothing but is still reported.
    proxy.calls.clear();
    emit form()->PPTWidget->PPTLineToTeacher(QString());
    EXPECT_TRUE(proxy.calls.isEmpty());
    EXPECT_EQ(qosMessages("app_ui_slot"), (QStringList { "PPTLineToTeacher", "PPTLineToTeacher" }));
    OrvaleWrapper::DestroyCore();
}

TEST_F(ClassRoomFixture, LeaveButtonLeavesOnce)
{
    int leaves = 0;
    QObject::connect(room.get(), &ClassRoom::signal_leaveClassResult, [&](bool ok, QString msg) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(msg.isEmpty());
        ++leaves;
    });
    form()->btnLeaveRoom->click();
    // click() does nothing on a disabled button, so once the first click has disabled it the room
    // is neither stopped nor reported a second time.
    form()->btnLeaveRoom->click();
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(form()->btnLeaveRoom->isEnabled());
    EXPECT_EQ(proxy.named("stopRoom").size(), 1);
    EXPECT_EQ(qosMessages("app_click"), QStringList { "leave_class" });
}

TEST_F(ClassRoomFixture, SwitchPopupIsMadeOnceAndShownAfterTheClick)
{
    room->show();
    form()->pushButtonSwitch->click();
    SwitchWidget* popup = room->switchWidget();
    ASSERT_NE(popup, nullptr);
    // The click makes the popup but leaves showing it to the event loop, which has not run yet.
    EXPECT_FALSE(popup->isVisible());
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    popup->hide();
    form()->pushButtonSwitch->click();
    // The popup was hidden, not deleted, so the second click must come back to the same object.
    EXPECT_EQ(room->switchWidget(), popup);
    EXPECT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(qosMessages("app_click"), (QStringList { "switchFlash", "switchFlash" }));
}
