// A native class of the demo school that loses its signalling link, meets a flapping endpoint, a crashing SDK child
// or a full runtime folder, through the real main window, SDK sub-process and signalling endpoint.
#include "NativeClassFixture.h"

#include "ChatBox.h"
#include "ClassRoomClock.h"
#include "ClassSignalLink.h"
#include "FrameEnteringNARoom.h"
#include "FrameNARoomCrashed.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <csignal>
#include <cstdlib>
#include <sys/mount.h>

class ClassRecovery : public NativeClassFixture
{
protected:
    void SetUp() override
    {
        // The framework's own tries come fast; the screen's delays are a tenth of a real class's.
        ::setenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS", "100", 1);
        ::setenv("LUMO_PARLIX_CONNECT_TIMEOUT_MS", "1000", 1);
        ClassRoomClock::setForTests(nullptr, scale());
        NativeClassFixture::SetUp();
        window->setRefreshWaitMs(100);
        window->resize(1280, 760);
        window->show();
    }
    void TearDown() override
    {
        NativeClassFixture::TearDown();
        ClassRoomClock::reset();
        ::unsetenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS");
        ::unsetenv("LUMO_PARLIX_CONNECT_TIMEOUT_MS");
    }
    virtual double scale() const { return 0.1; }

    // The classroom page shows a screen other than previous.
    bool newScreenInClass(ClassRoom* previous, int timeoutMs)
    {
        return waitUntil(
            [&] {
                ClassRoom* room = window->classRoom();
                return room && room != previous && window->subViewStack()->currentWidget() == room;
            },
            timeoutMs);
    }
    bool noticeShown()
    {
        ClassRoom* room = window->classRoom();
        return room && room->signalLink()->notice()->isVisible();
    }
    void typeChat(const QString& text)
    {
        ChatBox* chat = window->classRoom()->chatBox();
        chat->lineEdit()->setText(text);
        QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(chat->lineEdit(), &enterKey);
    }
    bool endpointGot(const QString& text)
    {
        for (const std::string& m : endpoint.receivedMessages())
            if (QString::fromStdString(m).contains(text))
                return true;
        return false;
    }
    void shot(const QString& name)
    {
        if (qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
            window->grab().save(qEnvironmentVariable("LUMO_SHOTS_DIR") + "/" + name + ".png");
    }
};

TEST_F(ClassRecovery, ALostLinkShowsTheNoticeRefusesChatAndComesBackByItself)
{
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    QPointer<ClassRoom> first = window->classRoom();
    const unsigned short port = endpoint.port();

    // The school's endpoint goes away for longer than the framework's own tries.
    endpoint.stop();
    ASSERT_TRUE(waitUntil([&] { return noticeShown(); }, 3000));
    shot("class_link_lost");
    typeChat(QStringLiteral("are you there?"));
    EXPECT_EQ(first->chatBox()->chatList()->count(), 0) << "a line without a session is not shown as sent";
    EXPECT_EQ(first->chatBox()->lineEdit()->text(), QStringLiteral("are you there?")) << "the line is kept";
    // Several rounds of tries, each later than the one before; the child stays in the room screen.
    ASSERT_TRUE(waitUntil([&] { return first && first->signalLink()->nextRetryMs() >= 8000; }, 10000))
        << events("app_signal_link").join('\n').toStdString()
        << events("app_call_s_reconnect").join('\n').toStdString();
    EXPECT_EQ(window->classRoom(), first.data());
    EXPECT_TRUE(noticeShown());

    ASSERT_TRUE(endpoint.start(port));
    ASSERT_TRUE(newScreenInClass(first, 20000)) << "the session comes back and the room is entered afresh";
    EXPECT_FALSE(noticeShown());
    typeChat(QStringLiteral("back again"));
    EXPECT_TRUE(waitUntil([&] { return endpointGot(QStringLiteral("back again")); }, 5000));
    EXPECT_EQ(window->classRoom()->chatBox()->chatList()->count(), 1);
    endpoint.sendTeacherMessage("1", "welcome back");
    EXPECT_TRUE(waitUntil([&] { return window->classRoom()->chatBox()->chatList()->count() == 2; }, 5000));
    shot("class_link_back");
    leave();
}

// The link comes back, the room is entered afresh, and the endpoint goes away again while that entry is entering:
// the entering page shows the notice with its leave link, the session is started again as in class, and the entry
// goes on into the class once the endpoint is back.
TEST_F(ClassRecovery, ALinkLostWhileReenteringIsRetriedWithTheNoticeAndTheEntryGoesOn)
{
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    QPointer<ClassRoom> first = window->classRoom();
    const unsigned short port = endpoint.port();
    window->setRefreshWaitMs(500);

    endpoint.stop();
    ASSERT_TRUE(waitUntil([&] { return noticeShown(); }, 3000));
    ASSERT_TRUE(endpoint.start(port));
    // The refresh begins: the entering page shows, and the endpoint drops again before the new entry reaches it.
    ASSERT_TRUE(waitUntil(
        [&] {
            return window->enteringClassView()
                && window->subViewStack()->currentWidget() == window->enteringClassView();
        },
        10000));
    endpoint.stop();
    const int restarts = events("app_call_s_reconnect").count("call start");

    FrameEnteringNARoom* entering = window->enteringClassView();
    QLabel* tip = entering->findChild<QLabel*>("lblFailedTip");
    QPushButton* exit = entering->findChild<QPushButton*>("btnExitRoom");
    ASSERT_TRUE(waitUntil([&] { return tip->isVisible() && exit->isVisible(); }, 5000)) << "the notice while entering";
    EXPECT_EQ(tip->text(), ClassSignalLink::noticeText());
    // The framework gives up and the screen starts the session again, more than once.
    ASSERT_TRUE(waitUntil([&] { return events("app_call_s_reconnect").count("call start") >= restarts + 2; }, 5000))
        << events("app_signal_link").join('\n').toStdString();
    EXPECT_EQ(window->subViewStack()->currentWidget(), entering);
    shot("class_link_lost_entering");

    ASSERT_TRUE(endpoint.start(port));
    ASSERT_TRUE(newScreenInClass(first, 20000)) << events("app_ui_enterRoomResult").join('\n').toStdString();
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(events("app_ui_enterRoomResult"), QStringList({ "code:100", "code:100" })) << "no failure between";
    typeChat(QStringLiteral("still here"));
    EXPECT_TRUE(waitUntil([&] { return endpointGot(QStringLiteral("still here")); }, 5000));
    leave();
}

class FlappingEndpoint : public ClassRecovery
{
protected:
    double scale() const override { return 0.3; }
};

TEST_F(FlappingEndpoint, RefreshesAreBoundedThenTheNoticeShowsUntilTheLinkStaysUp)
{
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    QList<QPointer<ClassRoom>> screens { window->classRoom() };
    // Every connection is dropped shortly after its room screen is in class.
    const auto dropOnce = [&] {
        waitUntil([] { return false; }, 400);
        endpoint.dropConnections();
    };
    for (int drop = 0; drop < 6; ++drop) {
        dropOnce();
        if (newScreenInClass(screens.last(), 6000)) {
            screens << window->classRoom();
        } else {
            ASSERT_TRUE(waitUntil([&] { return noticeShown(); }, 3000)) << "drop " << drop;
        }
    }
    EXPECT_EQ(screens.size(), 1 + ClassSignalLink::MaxRefreshes) << "at most the bounded number of refreshes";
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->classRoom()) << "the child stays in the room screen";
    EXPECT_TRUE(noticeShown());
    shot("class_link_flapping");

    // The link stays up: the notice goes and the screen stays.
    ClassRoom* last = window->classRoom();
    EXPECT_TRUE(waitUntil([&] { return !noticeShown(); }, ClassRoomClock::delay(ClassSignalLink::StableMs) + 5000));
    EXPECT_EQ(window->classRoom(), last);
    leave();
}

// Every reconnect brings the room's whole chat again; while the refreshes are held back the screen stays, and a
// line it shows already is not shown again.
TEST_F(FlappingEndpoint, HeldReconnectsShowTheChatOnce)
{
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    typeChat(QStringLiteral("hello teacher"));
    ASSERT_TRUE(waitUntil([&] { return endpointGot(QStringLiteral("hello teacher")); }, 5000));
    int held = 0;
    for (int drop = 0; drop < 12 && held < 5; ++drop) {
        ClassRoom* before = window->classRoom();
        const std::size_t enters = endpoint.enterConfigs().size();
        const int chats = events("app_chat").count("ChatMsgEvent");
        waitUntil([] { return false; }, 400);
        endpoint.dropConnections();
        // The session enters again and the room's snapshot, chat included, reaches a screen.
        ASSERT_TRUE(waitUntil(
            [&] {
                return endpoint.enterConfigs().size() > enters && events("app_chat").count("ChatMsgEvent") > chats
                    && window->classRoom() && window->subViewStack()->currentWidget() == window->classRoom();
            },
            10000))
            << "drop " << drop;
        if (window->classRoom() == before && noticeShown())
            ++held;
    }
    ASSERT_EQ(held, 5) << events("app_signal_link").join('\n').toStdString();
    QListWidget* rows = window->classRoom()->chatBox()->chatList();
    EXPECT_EQ(rows->count(), 1) << "one line typed, one row";
    shot("class_link_held_chat");
    leave();
}

TEST_F(ClassRecovery, CrashesAreCountedPerClass)
{
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    const auto crash = [this] {
        const qint64 pid = OrvaleProxy::getInstance()->childProcessId();
        ASSERT_GT(pid, 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    };
    // Two crashes in one class: each re-enters by itself.
    for (int i = 0; i < 2; ++i) {
        ClassRoom* before = window->classRoom();
        crash();
        ASSERT_TRUE(newScreenInClass(before, 30000)) << "crash " << i;
    }
    leave();

    // A new class: its first crash re-enters by itself too.
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    ClassRoom* before = window->classRoom();
    crash();
    ASSERT_TRUE(newScreenInClass(before, 30000));
    EXPECT_NE(window->subViewStack()->currentWidget(), window->crashedView());

    // The third crash of that class ends on the crashed screen, which can be left to the timetable.
    for (int i = 0; i < 2; ++i) {
        before = window->classRoom();
        crash();
        if (i == 0) {
            ASSERT_TRUE(newScreenInClass(before, 30000));
        }
    }
    ASSERT_TRUE(waitUntil(
        [this] { return window->crashedView() && window->subViewStack()->currentWidget() == window->crashedView(); },
        20000));
    shot("class_crashed");
    window->crashedView()->findChild<QPushButton*>("btnExitRoom")->click();
    EXPECT_TRUE(waitUntil(
        [this] { return window->mainCefView() && window->subViewStack()->currentWidget() == window->mainCefView(); },
        10000));
}

// The runtime folder, where the video segments live, on a tmpfs of 64 KB: smaller than one segment.
class FullRuntimeFolder : public ClassRecovery
{
protected:
    void SetUp() override
    {
        folder = home.path() + "/small-run";
        ASSERT_TRUE(QDir().mkpath(folder));
        if (::mount("tmpfs", folder.toUtf8().constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted = true;
        ::setenv("XDG_RUNTIME_DIR", folder.toUtf8().constData(), 1);
        ClassRecovery::SetUp();
    }
    void TearDown() override
    {
        ClassRecovery::TearDown();
        if (mounted)
            ::umount2(folder.toUtf8().constData(), MNT_DETACH);
    }

    QString folder;
    bool mounted = false;
};

TEST_F(FullRuntimeFolder, TheEntryFailsCleanlyAndTheTimetableIsReachable)
{
    const DemoChildren::Child& child = children.first();
    const ClassroomService::DemoClass& demoClass = ClassroomService::ownLineClass();
    window->showNAClassUI("1v1", QString::fromStdString(demoClass.classId), QString::fromStdString(child.studentId),
        QString::fromStdString(child.authorization));
    FrameEnteringNARoom* entering = window->enteringClassView();
    ASSERT_NE(entering, nullptr);
    QPushButton* exit = entering->findChild<QPushButton*>("btnExitRoom");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(waitUntil([&] { return exit->isVisible(); }, 20000)) << "the entry error with its leave link";
    EXPECT_EQ(OrvaleProxy::getInstance()->childProcessId(), 0) << "no SDK child runs without its segments";
    EXPECT_NE(window->subViewStack()->currentWidget(), window->crashedView());
    EXPECT_TRUE(QDir(folder + "/lumovenxo").entryList(QDir::Files | QDir::System).isEmpty()) << "nothing left";
    shot("class_full_runtime_folder");
    exit->click();
    EXPECT_TRUE(waitUntil(
        [this] { return window->mainCefView() && window->subViewStack()->currentWidget() == window->mainCefView(); },
        10000));
}
