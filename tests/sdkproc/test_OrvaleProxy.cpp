// The parent side with the real brenzosdk and the simulated SDK: command order, results on the GUI thread,
// frames through shared memory, crashes, ordered ends and the local server's peer check.
#include "OrvaleProxy.h"

#include "MacSharedMemory.h"
#include "SdkProcTestUtil.h"
#include "TempHome.h"
#include "orvale/OrvaleTestPicture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace sdkproc_test;

namespace {

// One call of a common callback, parsed on arrival. The type is pulled out of the JSON so tests
// can count and search by it; text that is no JSON object leaves both type and json empty.
struct Message
{
    QString kind;
    int coreId;
    int error;
    QString type;
    QJsonObject json;
    // Taken during the call itself, because afterwards nothing tells which thread the callback ran
    // on.
    bool onGuiThread;
};

// The arguments of one video callback. The pixels are an own copy, so tests can compare them long
// after the callback has returned.
struct Frame
{
    QString type;
    QString second;
    std::vector<unsigned char> pixels;
    unsigned size;
    int width;
    int height;
    // The callback's final argument. The picture checks use it as the frame number from which
    // fillTestPicture rebuilds the expected bytes.
    int last;
};

// Collects what the callbacks and the Qt message handler deliver, in order of arrival. The fixture
// owns one per test; tests that loop over cases clear the parts they count before each case.
struct Recorder
{
    std::vector<Message> messages;
    std::vector<Frame> frames;
    int audio = 0;
    int crashes = 0;
    QStringList debugLines;

    // Compares the JSON type only, not the kind, so the same type arriving through two callbacks
    // is added up.
    int count(const QString& type) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.type == type;
        return n;
    }
    // Turns SDK_TRACE messages into "call:detail" strings: call setCloudConfig with detail alpha=1
    // becomes "setCloudConfig:alpha=1". This needs data to be a JSON object, unlike signal
    // messages, whose data is a string.
    QStringList traces() const
    {
        QStringList out;
        for (const Message& m : messages) {
            if (m.type == "SDK_TRACE") {
                const QJsonObject data = m.json.value("data").toObject();
                out << data.value("call").toString() + ":" + data.value("detail").toString();
            }
        }
        return out;
    }
    int framesOf(const QString& type) const
    {
        int n = 0;
        for (const Frame& f : frames)
            n += f.type == type;
        return n;
    }
};

// The callbacks are plain functions without a context argument, so they reach the current test's
// recorder through this pointer. It is valid from SetUp to the end of TearDown and null in between
// tests.
Recorder* s_rec = nullptr;

void record(const char* kind, int coreId, int error, const char* json)
{
    const QJsonObject obj = QJsonDocument::fromJson(json).object();
    // The GUI thread is the one the application object lives in, so a QCoreApplication must exist
    // before a callback can run.
    s_rec->messages.push_back({ kind, coreId, error, obj.value("type").toString(), obj,
        QThread::currentThread() == QCoreApplication::instance()->thread() });
}

void onSignal(int c, int e, const char* j)
{
    record("signal", c, e, j);
}
void onDevice(int c, int e, const char* j)
{
    record("device", c, e, j);
}
void onNetwork(int c, int e, const char* j)
{
    record("network", c, e, j);
}
void onLog(int c, int e, const char* j)
{
    record("log", c, e, j);
}
void onCore(int c, int e, const char* j)
{
    record("core", c, e, j);
}
void onAudio(int, const char*, const char*, char*, unsigned, unsigned)
{
    ++s_rec->audio;
}
void onCrash()
{
    ++s_rec->crashes;
}

// Keeps each delivered frame whole, including a repeated one, so that order and content can be
// checked after the wait.
void onVideo(int, const char* type, const char* second, char* data, unsigned size, int width, int height, int last)
{
    Frame f { type, second, {}, size, width, height, last };
    // Copies what the callback is told it may read: an unchecked size would over-read the proxy's record.
    f.pixels.assign(reinterpret_cast<unsigned char*>(data), reinterpret_cast<unsigned char*>(data) + size);
    s_rec->frames.push_back(std::move(f));
}

// While installed, this replaces Qt's own output: messages of every level land in the recorder
// instead of the log. That lets tests count exact proxy log lines.
void captureDebug(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (s_rec)
        s_rec->debugLines << text;
}

// Runs each test against the one shared proxy instance, which outlives the fixture. Whatever SetUp
// registers therefore has to be taken back in TearDown, or the proxy would keep calling into a
// recorder that no longer exists.
class OrvaleProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the registrations, since the callbacks dereference s_rec without a check.
        s_rec = &rec;
        proxy = OrvaleProxy::getInstance();
        proxy->setProgramPath(kBrenzosdk);
        proxy->setWaitTimeout(5000);
        proxy->registerSignalCommonCallBack(0, onSignal);
        proxy->registerNetworkCommonCallBack(0, onNetwork);
        proxy->registerLogCommonCallBack(0, onLog);
        proxy->registerCoreCommonCallBack(0, onCore);
        proxy->registerAudioDataCallBack(0, onAudio);
        proxy->registerVideoDataCallBack(0, onVideo);
        proxy->registerDeviceCommonCallBack(0, onDevice);
        proxy->registerCrashCallback(onCrash);
        previousHandler = qInstallMessageHandler(captureDebug);
    }
    void TearDown() override
    {
        // The process ends first, while callbacks and recorder are still in place, so a call made
        // during the shutdown still finds a valid recorder. s_rec is cleared last for the same
        // reason.
        proxy->destroySdkProcess();
        qInstallMessageHandler(previousHandler);
        proxy->registerSignalCommonCallBack(0, nullptr);
        proxy->registerNetworkCommonCallBack(0, nullptr);
        proxy->registerLogCommonCallBack(0, nullptr);
        proxy->registerCoreCommonCallBack(0, nullptr);
        proxy->registerDeviceCommonCallBack(0, nullptr);
        proxy->registerAudioDataCallBack(0, nullptr);
        proxy->registerVideoDataCallBack(0, nullptr);
        proxy->registerCrashCallback(nullptr);
        s_rec = nullptr;
    }

    // Starts a core and waits until the room runs with the teacher in it.
    void enterRoom(int coreId)
    {
        // The waits look for exactly one message of each type, so rec.messages must hold none from
        // an earlier core. A failed ASSERT leaves this helper only; the calling test goes on.
        proxy->initCore(coreId, 0, "{\"LINE\":3}");
        ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
        proxy->startRoom(coreId, "{\"room\":\"r1\"}");
        ASSERT_TRUE(waitFor([&] { return rec.count("TEACHER_ROOM_ENTER") == 1; }));
    }

    QStringList segmentFiles() const
    {
        // Returns bare file names, the same form as the segment keys, so callers can test with
        // contains(). QDir::System also lists entries that are not regular files.
        return QDir(MacSharedMemory::segmentFolder()).entryList(QDir::Files | QDir::System);
    }

    TempHome home;
    Recorder rec;
    OrvaleProxy* proxy = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace

// Separates commands that wait for the child from those that are written at once. initCore and
// setCloudConfig are held and sent in call order after the connection; a startRoom issued too
// early is not held.
TEST_F(OrvaleProxyTest, DeferredCommandsReachSdkInOrderAndResultsComeOnGuiThread)
{
    // traceCalls makes the simulated SDK report its calls as SDK_TRACE messages, which is how the
    // test sees what arrived in the child and in which order.
    Scenario scenario(R"({"traceCalls": true, "teacherJoinMs": 10})");
    proxy->initCore(124, 2, "{\"LINE\":3}");
    proxy->setCloudConfig("alpha", "1");
    proxy->setCloudConfig("beta", "2");
    EXPECT_EQ(proxy->bufferedCommands(), 3);
    // Written at once while the child has not connected yet: lost, with the debug line.
    proxy->startRoom(124, "{\"early\":true}");
    // Exactly one such line: the three deferred commands before it must not report a missing
    // socket.
    EXPECT_TRUE(rec.debugLines.filter("m_localSocket is null ").size() == 1) << rec.debugLines.join("\n").toStdString();

    ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
    EXPECT_TRUE(proxy->isConnected());
    EXPECT_EQ(proxy->bufferedCommands(), 0);
    // The wait above has shown that one such message exists, so the result of find_if can be
    // dereferenced.
    const Message& init = *std::find_if(
        rec.messages.begin(), rec.messages.end(), [](const Message& m) { return m.type == "CORE_INIT_SUCCESS"; });
    EXPECT_EQ(init.type, "CORE_INIT_SUCCESS");
    EXPECT_EQ(init.coreId, 124);
    EXPECT_TRUE(init.onGuiThread);
    // Loading the framework hands it its folder first; that trace may leave before the log callback is set.
    QStringList traces = rec.traces();
    traces.erase(
        std::remove_if(traces.begin(), traces.end(), [](const QString& t) { return t.startsWith("setDllLoadDir:"); }),
        traces.end());
    // The whole list is compared, so it proves three things: initCore comes first, the settings
    // keep their order, and the early startRoom never reached the SDK.
    EXPECT_EQ(traces, QStringList({ "initCore:{\"LINE\":3}", "setCloudConfig:alpha=1", "setCloudConfig:beta=2" }));

    proxy->startRoom(124, "{\"room\":\"r1\"}");
    ASSERT_TRUE(waitFor([&] { return rec.count("ENTER_ROOM_SUCCESS") == 1 && rec.count("TEACHER_ROOM_ENTER") == 1; }));
    // One trace in all, and it carries room r1: the early command was dropped for good and not
    // delivered late.
    EXPECT_EQ(rec.traces().filter("startRoom:").size(), 1);
    EXPECT_EQ(rec.traces().filter("startRoom:").value(0), "startRoom:{\"room\":\"r1\"}");

    proxy->setCameraCtrl(124, "{\"action\":\"devicelist\"}");
    ASSERT_TRUE(waitFor([&] { return rec.count("CAPTURE_DEVICE_LIST") == 1; }));
    for (const Message& m : rec.messages)
        EXPECT_TRUE(m.onGuiThread);

    // Read while the child runs, to have the names for the check after destroyCore. That check
    // does not wait: when destroyCore returns, the connection and the segment files must already
    // be gone.
    const QStringList keys = proxy->segmentKeys();
    proxy->destroyCore(124);
    EXPECT_FALSE(proxy->isConnected());
    for (const QString& k : keys)
        EXPECT_FALSE(segmentFiles().contains(k));
    EXPECT_EQ(rec.crashes, 0);
}

// Runs three streams at once and rebuilds each received picture from its frame number. That shows
// that the streams do not mix and that no frame is a blend of two.
TEST_F(OrvaleProxyTest, FramesArriveByteForByteForEachStream)
{
    Scenario scenario(R"({"teacherJoinMs": 10, "frameIntervalMs": 15})");
    enterRoom(125);
    // The last flag selects the stream: preview gives CAPTURE_VIDEO_PREVIEW_DATA, setting gives
    // CAPTURE_VIDEO_SETTING_DATA. Two different cameras are used, so swapped streams would show as
    // a wrong picture.
    proxy->setCameraCtrl(
        125, "{\"action\":\"devicectrl\",\"devicename\":\"Sim Camera HD\",\"devicestatus\":true,\"preview\":true}");
    proxy->setCameraCtrl(
        125, "{\"action\":\"devicectrl\",\"devicename\":\"Sim Camera 2\",\"devicestatus\":true,\"setting\":true}");
    ASSERT_TRUE(waitFor([&] {
        return rec.framesOf("CAPTURE_VIDEO_REMOTE_DATA") >= 3 && rec.framesOf("CAPTURE_VIDEO_PREVIEW_DATA") >= 3
            && rec.framesOf("CAPTURE_VIDEO_SETTING_DATA") >= 3;
    }));
    EXPECT_EQ(rec.count("CAPTURE_CAMEAR_OPEN"), 2);
    EXPECT_GT(rec.audio, 0);

    std::vector<unsigned char> expected(OrvaleFrameRecord::kPixelBytes);
    int lastRemote = 0;
    for (const Frame& f : rec.frames) {
        ASSERT_EQ(f.width, 320);
        ASSERT_EQ(f.height, 240);
        // 320 * 240 * 3 / 2 = 115200: one byte for each pixel and half as many again for the rest
        // of the picture.
        ASSERT_EQ(f.size, 115200u);
        // Settings frames map to the second camera only because this test opened "Sim Camera 2"
        // for them; the next test opens the first camera there.
        const orvale::PictureKind kind = f.type == "CAPTURE_VIDEO_REMOTE_DATA" ? orvale::PictureKind::Remote
            : f.type == "CAPTURE_VIDEO_PREVIEW_DATA"                           ? orvale::PictureKind::Camera
                                                                               : orvale::PictureKind::SecondCamera;
        orvale::fillTestPicture(expected.data(), 320, 240, static_cast<unsigned>(f.last), kind);
        // A frame overwritten before it was read shows a newer picture than announced; it is never torn.
        EXPECT_EQ(f.pixels, expected) << f.type.toStdString() << " frame " << f.last;
        if (kind == orvale::PictureKind::Remote) {
            EXPECT_EQ(f.second, "teacher-1");
            // Equal numbers are allowed. If frame 5 overwrites frame 4 before it is read, both
            // notifications deliver picture 5; only a step backwards is wrong.
            EXPECT_GE(f.last, lastRemote);
            lastRemote = f.last;
        }
    }
    // The check in the loop would also accept a number that stands still, so this one makes sure
    // the stream moved on.
    EXPECT_GE(lastRemote, 3);
    proxy->destroyCore(125);
}

// Opens one camera in both roles. The picture must depend on the device and not on the stream, so
// both streams are compared with the Camera picture.
TEST_F(OrvaleProxyTest, ACameraGivesItsOwnPictureInTheClassAndInTheSettings)
{
    Scenario scenario(R"({"teacherJoinMs": 10, "frameIntervalMs": 15})");
    enterRoom(126);
    for (const char* role : { "preview", "setting" }) {
        // The role becomes the flag's name: "preview" ends the text with
        // "devicestatus":true,"preview":true}.
        const std::string open
            = std::string(R"({"action":"devicectrl","devicename":"Sim Camera HD","devicestatus":true,")") + role
            + R"(":true})";
        proxy->setCameraCtrl(126, open.c_str());
    }
    ASSERT_TRUE(waitFor([&] {
        return rec.framesOf("CAPTURE_VIDEO_PREVIEW_DATA") >= 3 && rec.framesOf("CAPTURE_VIDEO_SETTING_DATA") >= 3;
    }));
    std::vector<unsigned char> expected(OrvaleFrameRecord::kPixelBytes);
    for (const Frame& f : rec.frames) {
        // The teacher's stream runs alongside and shows another kind of picture, so it is left out
        // here.
        if (f.type == "CAPTURE_VIDEO_REMOTE_DATA")
            continue;
        orvale::fillTestPicture(expected.data(), 320, 240, static_cast<unsigned>(f.last), orvale::PictureKind::Camera);
        EXPECT_TRUE(f.pixels == expected) << f.type.toStdString() << " frame " << f.last;
    }
    proxy->destroyCore(126);
}

// The size and geometry in a frame record come from the child, so the parent has to check them. A
// frame is handed on only as 320x240 with 115200 bytes.
TEST_F(OrvaleProxyTest, UntrustedSizeAndGeometryOfRecords)
{
    struct Case
    {
        const char* scenario;
        bool delivered;
    };
    // A claimed 460800 is more than a frame needs and is cut to 115200; 1000 is too little, so the
    // frame is dropped. 640x480 would need 640 * 480 * 3 / 2 = 460800 bytes and is dropped as
    // well.
    const Case cases[] = {
        { R"({"teacherJoinMs": 10, "frameIntervalMs": 15, "frameSize": 460800})", true },
        { R"({"teacherJoinMs": 10, "frameIntervalMs": 15, "frameSize": 1000})", false },
        // A size no integer holds is left out of the scenario: frames come with their own size.
        { R"({"teacherJoinMs": 10, "frameIntervalMs": 15, "frameSize": 1e300})", true },
        { R"({"teacherJoinMs": 10, "frameIntervalMs": 15, "frameWidth": 640, "frameHeight": 480})", false },
    };
    int coreId = 130;
    for (const Case& c : cases) {
        // enterRoom waits for a count of exactly one and the checks below look at all frames, so
        // nothing may remain from the previous case.
        rec.messages.clear();
        rec.frames.clear();
        Scenario scenario(c.scenario);
        enterRoom(++coreId);
        if (c.delivered) {
            ASSERT_TRUE(waitFor([&] { return rec.frames.size() >= 2; })) << c.scenario;
            for (const Frame& f : rec.frames)
                EXPECT_EQ(f.size, 115200u);
        } else {
            // The child notifies every frame; none of them reaches the callback.
            waitFor([] { return false; }, 300);
            // The condition of the wait above is never true, so it runs its full time and gives a
            // wrongly accepted frame the chance to arrive.
            EXPECT_TRUE(rec.frames.empty()) << c.scenario;
        }
        proxy->destroyCore(coreId);
    }
}

// The crash callback must run once when the child ends by itself and not at all when the parent
// ordered the end. In both situations the shared memory has to be gone afterwards.
TEST_F(OrvaleProxyTest, ChildEndsAndCrashCallback)
{
    struct Case
    {
        const char* name;
        const char* scenario;
        int crashes;
    };
    const Case cases[] = {
        { "killed after initCore", "{}", 1 },
        { "SDK crash scripted after initCore", R"({"crash": {"after": "initCore", "delayMs": 50}})", 1 },
        { "ordered end after stopRoom", "{}", 0 },
        { "destroyCore", "{}", 0 },
    };
    int coreId = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.messages.clear();
        rec.crashes = 0;
        Scenario scenario(c.scenario);
        proxy->initCore(++coreId, 0, "{\"LINE\":3}");
        // The segment keys and the process id are used below, so the child has to be up before the
        // case goes on.
        ASSERT_TRUE(waitFor([&] { return proxy->isConnected(); }));
        const QStringList keys = proxy->segmentKeys();
        const std::string name = c.name;
        if (name == "killed after initCore") {
            // The kill waits for the init result, so that it hits a child that is past its start
            // and has handled initCore.
            ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
            ::kill(static_cast<pid_t>(proxy->childProcessId()), SIGKILL);
        } else if (name == "ordered end after stopRoom") {
            ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
            proxy->stopRoom(coreId);
        }
        if (name != "destroyCore") {
            // For a crash case this waits until the child is gone or the callback has run. With
            // crashes == 0 it holds at once, and the pause after it gives an unwanted callback, or
            // a second one, time to show.
            ASSERT_TRUE(waitFor([&] { return proxy->childProcessId() == 0 || rec.crashes > 0 || c.crashes == 0; }));
            waitFor([] { return false; }, 300);
        }
        EXPECT_EQ(rec.crashes, c.crashes);
        proxy->destroyCore(coreId);
        // Checked again after destroyCore: cleaning up after a crash must not report another one,
        // and ending a running child must not count as one.
        EXPECT_EQ(rec.crashes, c.crashes);
        for (const QString& k : keys)
            EXPECT_FALSE(segmentFiles().contains(k)) << k.toStdString();
    }
}

TEST_F(OrvaleProxyTest, OnlyTheStartedChildIsAccepted)
{
    Scenario scenario("{}");
    proxy->initCore(150, 0, "{\"LINE\":3}");
    // The server listens as soon as initCore returns, which is what allows another client to try
    // the name ahead of the child.
    const QString name = proxy->serverName();
    ASSERT_FALSE(name.isEmpty());
    // A stranger that connects before the child is refused; the child still gets in.
    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
    // The core's init result shows that the child was accepted although the stranger came first;
    // the stranger itself must end up disconnected.
    ASSERT_TRUE(waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    // After the child the server takes nobody.
    QLocalSocket late;
    late.connectToServer(name);
    EXPECT_FALSE(late.waitForConnected(500));
    proxy->destroyCore(150);
}

// A program that cannot be started is not a crash: the commands stay queued, the failure is
// logged, and destroyCore empties the queue so that no later child receives them.
TEST_F(OrvaleProxyTest, ChildThatNeverStartsKeepsDeferredCommandsUntilDestroy)
{
    proxy->setProgramPath(home.path() + "/no-such-program");
    proxy->initCore(160, 0, "{}");
    proxy->setCloudConfig("k", "v");
    EXPECT_EQ(proxy->bufferedCommands(), 2);
    // Two deferred commands were issued, but only one failure line may appear.
    EXPECT_TRUE(rec.debugLines.filter("Make failed:").size() == 1);
    proxy->destroyCore(160);
    EXPECT_EQ(proxy->bufferedCommands(), 0);
    EXPECT_EQ(rec.crashes, 0);
}

TEST_F(OrvaleProxyTest, ScriptedMessagesAndTheOutsideVendorsLine)
{
    // The growing delays of 0, 5 and 10 ms fix the order of the scripted messages. An entry with
    // type and data is put together by the simulation, while raw gives the message text as it
    // stands.
    Scenario scenario(R"({"teacher": false, "messages": [
        {"after": "enterRoom", "callback": "signal", "type": "USER_ROOM_EVN", "data": {"uid": "teacher-1"}},
        {"after": "enterRoom", "delayMs": 5, "callback": "signal", "type": "BOARD_PPT_SLIDE_CHANGE",
         "data": {"pageindex": "3"}},
        {"after": "enterRoom", "delayMs": 10, "callback": "device", "raw": "{\"type\":\"CAPTURE_CAMERA_CHANGE\"}"}
    ]})");
    proxy->initCore(170, 0, "{\"LINE\":1}");
    ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
    proxy->startRoom(170,
        "{\"url\":\"http://127.0.0.1/api/v4/room/authinfo?a=1\",\"classid\":\"42\",\"userid\":\"7\","
        "\"linecode\":1}");
    // This message has the longest delay, so the other scripted ones have arrived when it does.
    ASSERT_TRUE(waitFor([&] { return rec.count("CAPTURE_CAMERA_CHANGE") == 1; }));
    QStringList order;
    for (const Message& m : rec.messages)
        order << m.kind + ":" + m.type;
    // Core and log messages may come in between, so only signal and device are compared. Within
    // these the list is exact: the auth info has to precede the scripted messages.
    EXPECT_EQ(order.filter(QRegularExpression("^(signal|device):")),
        QStringList({ "signal:AUTH_INFO_FETCHED", "signal:USER_ROOM_EVN", "signal:BOARD_PPT_SLIDE_CHANGE",
            "device:CAPTURE_CAMERA_CHANGE" }));
    // Signal messages carry their data as a string holding JSON text.
    for (const Message& m : rec.messages) {
        if (m.type == "BOARD_PPT_SLIDE_CHANGE") {
            // toString() yields an empty string for a JSON object, so this fails if data is sent
            // as an object.
            EXPECT_EQ(m.json.value("data").toString(), "{\"pageindex\":\"3\"}");
        }
        if (m.type == "AUTH_INFO_FETCHED") {
            // Two rounds of parsing: the recorder parsed the message, and here the string in data
            // is parsed again to reach authInfo.
            const QJsonObject auth = QJsonDocument::fromJson(m.json.value("data").toString().toUtf8())
                                         .object()
                                         .value("authInfo")
                                         .toObject();
            EXPECT_EQ(QByteArray::fromBase64(auth.value("nickname").toString().toLatin1()), "Student");
            EXPECT_EQ(auth.value("teacherUniqueUserId").toString(), "teacher-1");
        }
    }
    // The scenario turns the simulated teacher off, and the scripted USER_ROOM_EVN must not be
    // turned into an enter message.
    EXPECT_EQ(rec.count("TEACHER_ROOM_ENTER"), 0);
    proxy->destroyCore(170);
}

// After destroyCore the proxy is ready for another start: one deferred command, even without
// initCore, brings up a new process with new segments.
TEST_F(OrvaleProxyTest, DeferredCommandAfterDestroyStartsANewChild)
{
    Scenario scenario("{}");
    proxy->initCore(180, 0, "{\"LINE\":3}");
    ASSERT_TRUE(waitFor([&] { return rec.count("CORE_INIT_SUCCESS") == 1; }));
    const QStringList firstKeys = proxy->segmentKeys();
    const qint64 firstChild = proxy->childProcessId();
    proxy->destroyCore(180);
    proxy->setCloudConfig("after", "destroy");
    EXPECT_NE(proxy->childProcessId(), 0);
    EXPECT_NE(proxy->childProcessId(), firstChild);
    EXPECT_EQ(proxy->segmentKeys().size(), 3);
    for (const QString& k : proxy->segmentKeys())
        EXPECT_FALSE(firstKeys.contains(k));
    // The command that caused the start is itself held until the new child connects, then the
    // queue drains to 0.
    EXPECT_EQ(proxy->bufferedCommands(), 1);
    ASSERT_TRUE(waitFor([&] { return proxy->isConnected(); }));
    EXPECT_EQ(proxy->bufferedCommands(), 0);
    EXPECT_EQ(rec.crashes, 0);
    proxy->destroyCore(181);
}

TEST_F(OrvaleProxyTest, TheNextClassSweepsTheSegmentsAndSemaphoresOfAKilledRun)
{
    // A run in class, killed: its three segments with their semaphores stay behind.
    int fds[2];
    // The forked process dies by SIGKILL, so the pipe is the way its generated keys get back to
    // the test.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    // SIGKILL runs no destructors, so the segments made here are left behind just as after a real
    // kill. Only keys whose create() succeeded are sent, so the parent's count of three proves
    // that all of them existed.
    if (run == 0) {
        std::vector<MacSharedMemory*> segments;
        QByteArray keys;
        for (int i = 0; i < 3; ++i) {
            auto* memory = new MacSharedMemory();
            const QString key = MacSharedMemory::newKey();
            memory->setKey(key);
            if (memory->create(115472))
                keys += key.toUtf8() + '\n';
            segments.push_back(memory);
        }
        (void)!::write(fds[1], keys.constData(), static_cast<size_t>(keys.size()));
        ::kill(::getpid(), SIGKILL);
    }
    ::close(fds[1]);
    QByteArray keysText;
    char buffer[512];
    // read() returns 0 only when no write end is open any more. The parent has closed its own and
    // the child's goes with its death, so the loop ends after the last key.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        keysText.append(buffer, static_cast<int>(n));
    ::close(fds[0]);
    int status = 0;
    // Reaping the child also removes its zombie, which would otherwise still occupy the process
    // id.
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList killed = QString::fromUtf8(keysText).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(killed.size(), 3);
    // Qt names a semaphore's key file after the key's letters and its SHA-1.
    auto semaphoreFile = [](const QString& key) {
        // With key "lumo-12-3" the text is "lumo-12-3sem" and the letters are "lumosem". Keys that
        // differ only in digits share these letters; the hash over the full text tells them apart.
        QString letters;
        for (QChar c : key + "sem")
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                letters += c;
        return QDir::tempPath() + "/qipc_systemsem_" + letters
            + QCryptographicHash::hash((key + "sem").toUtf8(), QCryptographicHash::Sha1).toHex();
    };
    std::vector<int> semaphores;
    for (const QString& key : killed) {
        // Makes sure the leftovers are really there before the next class starts, or the checks
        // for their absence would prove nothing.
        ASSERT_TRUE(segmentFiles().contains(key));
        const QByteArray file = QFile::encodeName(semaphoreFile(key));
        ASSERT_TRUE(QFileInfo::exists(semaphoreFile(key))) << file.constData();
        // ftok() needs the key file to exist, so the ids are collected now, before the sweep
        // deletes the files. Flags of 0 make semget() open an existing semaphore and never create
        // one.
        const int id = ::semget(::ftok(file.constData(), 'Q'), 1, 0);
        ASSERT_GE(id, 0);
        semaphores.push_back(id);
    }

    Scenario scenario("{}");
    // Starting the next class is what triggers the sweep; the test calls no cleanup of its own.
    enterRoom(150);
    for (const QString& key : killed) {
        EXPECT_FALSE(segmentFiles().contains(key)) << key.toStdString();
        EXPECT_FALSE(QFileInfo::exists(semaphoreFile(key))) << key.toStdString();
    }
    for (int id : semaphores)
        EXPECT_EQ(::semctl(id, 0, GETVAL), -1) << "semaphore " << id << " removed";
    // This run's own segments are named after it and stay while the class runs.
    const QString own = QString("lumo-%1-").arg(::getpid());
    // The dash after the process id keeps id 12 from matching the segments of process 123.
    EXPECT_EQ(segmentFiles().filter(QRegularExpression("^" + own)).size(), 3) << segmentFiles().join(' ').toStdString();
    proxy->destroyCore(150);
}

TEST(OrvaleTestPicture, BarsMoveFourPixelsAFrameOutsideTheCounter)
{
    // Pixel (col, row) is bright where (col + row + 4 * frame) / 16 is odd; the counter's strip takes the top 28
    // rows of the first 128 columns.
    const struct
    {
        int width, height;
        unsigned frame;
    } cases[]
        = { { 320, 240, 0 }, { 320, 240, 7 }, { 320, 240, 123457 }, { 240, 160, 3 }, { 36, 30, 2 }, { 1, 40, 5 } };
    // The sizes include pictures narrower than the counter's strip, where only the rows from 28 on
    // are compared, and a large frame number to show that the bars keep their pattern.
    for (const auto& c : cases) {
        std::vector<unsigned char> picture(static_cast<size_t>(c.width * c.height * 3 / 2));
        orvale::fillTestPicture(picture.data(), c.width, c.height, c.frame, orvale::PictureKind::Remote);
        int wrong = 0;
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < c.width; ++col) {
                if (row < 28 && col < 128)
                    continue;
                // For col 130, row 0, frame 7 this is 130 + 28 = 158; 158 / 16 = 9 is odd, so the
                // byte must be 200. Only the first width * height bytes are compared.
                const unsigned at = static_cast<unsigned>(col + row) + 4 * c.frame;
                wrong += picture[static_cast<size_t>(row * c.width + col)] != ((at / 16 % 2) ? 200 : 60);
            }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " frame " << c.frame;
    }
}
