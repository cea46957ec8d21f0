// The ways out of the classroom: one result signal per reason, the teardown, the destructor and the refresh
// button's lock after entering.
#include "ClassRoomEntryFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// The five leave signals of one screen.
struct LeaveSpies
{
    // A spy counts from its construction on, so a new set ignores what the screen emitted before.
    explicit LeaveSpies(ClassRoom* room)
        : switchLine(room, &ClassRoom::signal_leaveClassResultForSwitchLine)
        , refresh(room, &ClassRoom::signal_leaveClassResultForRefresh)
        , crash(room, &ClassRoom::signal_leaveClassResultForOrvaleSDKCrash)
        , switchFlash(room, &ClassRoom::signal_leaveClassResultForSwitchFlash)
        , leave(room, &ClassRoom::signal_leaveClassResult)
    { }
    // The one signal emitted so far, by name; "" for none, "several" for more than one.
    QString which() const
    {
        QStringList names;
        const std::pair<const char*, const QSignalSpy*> all[] = { { "switchLine", &switchLine },
            { "refresh", &refresh }, { "crash", &crash }, { "switchFlash", &switchFlash }, { "leave", &leave } };
        // Adds a name for each emission, so one signal emitted twice also ends as "several".
        for (const auto& [name, spy] : all)
            for (int i = 0; i < spy->count(); ++i)
                names << name;
        // value(0) gives an empty string for an empty list, where at(0) would not be allowed.
        return names.size() > 1 ? QStringLiteral("several") : names.value(0);
    }
    QSignalSpy switchLine, refresh, crash, switchFlash, leave;
};

// A parent side that notes the screen's stopping flag when the room is stopped.
class StoppingProbe : public RecordingProxy
{
public:
    // Not owned. It has to be set again after each newRoom, because stopRoom reads the flag
    // through it.
    ClassRoom* room = nullptr;
    QList<bool> stoppingAtStop;
    void stopRoom(int coreId) override
    {
        // The flag is noted during the call because the leave that follows clears it; after the
        // way out has returned it would always read false.
        stoppingAtStop << room->isStopping();
        RecordingProxy::stopRoom(coreId);
    }
};

} // namespace

class ClassRoomExit : public ClassRoomEntryFixture
{
protected:
    // A vendor-line screen that knows its class: the entry failed at the authorization (no leave signal).
    void enteredAs(const char* user, const char* classId, const char* authorization)
    {
        // The refusal ends the entry early, yet the screen keeps the user, class and authorization
        // that the line switch later hands on.
        answer(404, "{}");
        room->BeginEnterClassRoom("dby", user, classId, authorization);
        ASSERT_TRUE(waitForResults());
    }
};

TEST_F(ClassRoomExit, TheFirstReasonThatHoldsNamesTheLeave)
{
    enteredAs("u1", "c1", "a1");
    // The order of precedence is line switch, refresh, crash, other class kind, plain leave.
    // Several rows set two reasons to show which wins: refresh with crash gives "refresh", crash
    // with switchFlash gives "crash".
    const struct
    {
        const char* lineCode;
        bool refresh, crash, switchFlash;
        const char* signal;
    } cases[] = {
        { "3", true, false, false, "switchLine" },
        { "", true, true, false, "refresh" },
        { "", false, true, true, "crash" },
        { "", true, false, true, "refresh" },
        { "", false, false, true, "switchFlash" },
        { "", false, false, false, "leave" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        LeaveSpies spies(room.get());
        // Sets all four reasons each time, so nothing is carried over from the row before.
        room->setLeaveReasonsForTests(c.lineCode, c.refresh, c.crash, c.switchFlash);
        room->slot_todoAfterExitRoomSuccess();
        EXPECT_EQ(spies.which(), c.signal);
    }
    LeaveSpies spies(room.get());
    room->setLeaveReasonsForTests("3", false, false, false);
    room->slot_todoAfterExitRoomSuccess();
    ASSERT_EQ(spies.switchLine.count(), 1);
    // The receiver gets all it needs to enter again on the new line: user, class, authorization
    // and the line code "3".
    EXPECT_EQ(spies.switchLine[0], (QVariantList { "u1", "c1", "a1", "3" }));
    room->setLeaveReasonsForTests("", false, false, true);
    room->slot_todoAfterExitRoomSuccess();
    ASSERT_EQ(spies.switchFlash.count(), 1);
    EXPECT_EQ(spies.switchFlash[0], (QVariantList { true, "c1" }));
    room->setLeaveReasonsForTests("", false, false, false);
    room->slot_todoAfterExitRoomSuccess();
    ASSERT_EQ(spies.leave.count(), 1);
    EXPECT_EQ(spies.leave[0], (QVariantList { true, "" }));
    EXPECT_TRUE(qosMessages("app_ui_na").contains("leave because switchline"));
}

TEST_F(ClassRoomExit, WaysOutStopTheRoomAndReportTheirReason)
{
    enteredAs("u1", "c1", "a1");
    auto owned = std::make_unique<StoppingProbe>();
    StoppingProbe& probe = *owned;
    probe.room = room.get();

    // Refresh: stopping before the room is stopped, cleared by the leave; the signal within the call.
    {
        LeaveSpies spies(room.get());
        room->reFreshClassRoom();
        // Counted before any event is delivered, which shows that a refresh does not wait for the
        // event loop.
        EXPECT_EQ(spies.refresh.count(), 1);
        EXPECT_EQ(probe.stoppingAtStop, QList<bool> { true });
        EXPECT_FALSE(room->isStopping());
    }
    // A line switch leaves on the next pass of the event loop.
    newRoom();
    probe.room = room.get();
    enteredAs("u1", "c1", "a1");
    {
        LeaveSpies spies(room.get());
        room->SwitchLineClassRoom("5");
        // Nothing may be emitted yet: the switch is only queued until deliverPosted runs it.
        EXPECT_EQ(spies.which(), "");
        signallingtest::deliverPosted();
        EXPECT_EQ(spies.which(), "switchLine");
        EXPECT_EQ(spies.switchLine[0].value(3).toString(), "5");
    }
    // The other class kind.
    newRoom();
    probe.room = room.get();
    room->setLineType(NA_CLASS_TYPE_DBY);
    {
        LeaveSpies spies(room.get());
        room->slot_switchFlash_clicked();
        EXPECT_EQ(spies.which(), "switchFlash");
    }
    // Three ways out with one stop each. Replacing the screen in between must not add another.
    EXPECT_EQ(probe.named("stopRoom").size(), 3);
    EXPECT_EQ(qosMessages("app_click").count("switch_flash"), 1);
    // On the vendor's line the signalling framework is left alone.
    EXPECT_TRUE(qosMessages("app_call_s_leaveroom").isEmpty());
    EXPECT_TRUE(qosMessages("app_call_s_uninit").isEmpty());
    // The screen goes first, since its teardown may still call the core through the probe. Only
    // then is the probe destroyed and the fixture's proxy put back for what follows.
    room.reset();
    owned.reset();
    OrvaleWrapper::setProxyForTests(&proxy);
}

TEST_F(ClassRoomExit, TheDestructorRemovesThePhotosAndEmitsNothing)
{
    // The spies keep their own records, so they can still be read after the screen is destroyed.
    LeaveSpies spies(room.get());
    room->setLineType(NA_CLASS_TYPE_DBY);
    room->InitOrvale("{}");
    coreMessage("CORE_INIT_SUCCESS");
    coreMessage("ENTER_ROOM_SUCCESS");
    ASSERT_TRUE(room->isInClass());
    QDir().mkpath(cachePath + "/PPT/doc");
    QFile slide(cachePath + "/PPT/doc/1.jpg");
    ASSERT_TRUE(slide.open(QIODevice::WriteOnly));
    slide.close();
    // Empty files will do, as only their existence is checked later.
    for (const char* photo : { "/studentPhoto.jpg", "/teacherPhoto.jpg", "/projectDemo.jpg" }) {
        QFile file(cachePath + photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Taken just before the destruction, so that only calls made by the destructor can raise the
    // count.
    const int destroyed = proxy.named("destroyCore").size();
    room.reset();
    EXPECT_TRUE(QFileInfo::exists(cachePath + "/PPT/doc/1.jpg")); // no slide manager: no slide folder removed
    for (const char* photo : { "/studentPhoto.jpg", "/teacherPhoto.jpg", "/projectDemo.jpg" })
        EXPECT_FALSE(QFileInfo::exists(cachePath + photo)) << photo;
    EXPECT_GT(proxy.named("destroyCore").size(), destroyed);
    EXPECT_EQ(spies.which(), "");
    EXPECT_TRUE(qosMessages("app_ui_na").contains("leave class result 6"));
}

TEST_F(ClassRoomExit, AScreenDestroyedBeforeTheReplyLeavesNoWorker)
{
    // The reply is held back for 10000 ms while the wait below allows 2000, so the worker can only
    // pass by being cancelled, not by finishing normally.
    answer(200, "{}", 10000);
    room->BeginEnterClassRoom("1v1", "7", "42", "auth");
    // Once the request has reached the server the worker is surely in the middle of its work when
    // the screen goes.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(RoomAuthWorker::running(), 1);
    room.reset();
    EXPECT_TRUE(waitUntil([] { return RoomAuthWorker::running() == 0; }, 2000));
    EXPECT_TRUE(results.empty());
}

TEST_F(ClassRoomExit, TheRefreshButtonIgnoresClicksInTheFirstSecondsInClass)
{
    // The window has to be really shown, because the clicks below go through its window handle.
    room->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room.get()));
    room->setLineType(NA_CLASS_TYPE_DBY);
    room->InitOrvale("{}");
    coreMessage("CORE_INIT_SUCCESS");
    LeaveSpies spies(room.get());
    QPushButton* refresh = form()->pushButtonRefresh;
    // Clicks are sent to the window, not to the button, so that Qt looks for the widget under the
    // point and respects the transparency flag. A click sent to the button itself would bypass the
    // lock.
    const auto click = [&](QWidget* button) {
        QTest::mouseClick(
            room->windowHandle(), Qt::LeftButton, Qt::NoModifier, button->mapTo(room.get(), button->rect().center()));
    };
    // The lock is armed when the result arrives; the clock's factor makes its 2000 ms 20.
    ClassRoomClock::setForTests([this] { return now; }, 1.0);
    coreMessage("ENTER_ROOM_SUCCESS");
    // The lock is already running with its full 2000 ms, which leaves time for the clicks. Delays
    // started from here on are short again.
    ClassRoomClock::setForTests([this] { return now; }, 0.01);
    ASSERT_TRUE(refresh->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(refresh->testAttribute(Qt::WA_InputMethodTransparent));
    click(refresh);
    // Gives a leave that was only queued the chance to show before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(spies.which(), "");
    // The leave button works during the lock.
    click(form()->btnLeaveRoom);
    // This also proves that the clicks reach the window, so the silence of the refresh button was
    // due to the lock.
    EXPECT_EQ(spies.which(), "leave");
}

TEST_F(ClassRoomExit, TheRefreshButtonWorksAfterTheLock)
{
    room->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room.get()));
    room->setLineType(NA_CLASS_TYPE_DBY);
    room->InitOrvale("{}");
    coreMessage("CORE_INIT_SUCCESS");
    // Here the short factor stays in force, so the lock lasts about 20 ms and the wait of up to
    // 1000 ms below is ample.
    coreMessage("ENTER_ROOM_SUCCESS");
    QPushButton* refresh = form()->pushButtonRefresh;
    ASSERT_TRUE(waitUntil([&] { return !refresh->testAttribute(Qt::WA_TransparentForMouseEvents); }, 1000));
    EXPECT_FALSE(refresh->testAttribute(Qt::WA_InputMethodTransparent));
    LeaveSpies spies(room.get());
    QTest::mouseClick(
        room->windowHandle(), Qt::LeftButton, Qt::NoModifier, refresh->mapTo(room.get(), refresh->rect().center()));
    EXPECT_EQ(spies.which(), "refresh");
}
