// The child side driven by a server of the test: its exits, its refusal of oversized frames, and frames that
// land in the segment of their type only.
#include "AnalyticsOutbox.h"
#include "MacSharedMemory.h"
#include "OrvaleFrameRecord.h"
#include "SdkProcTestUtil.h"
#include "SubProcessFraming.h"
#include "TempHome.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace sdkproc_test;

namespace {

// Plays the parent to a real brenzosdk process: the fixture listens on a local socket, creates
// three segments and passes their keys on the child's command line. Commands go to the child as
// framed JSON; notifications come back over the same socket, while the pictures are read from the
// segments. The listening server, the segments and the environment the child inherits must be
// ready before connectChild() starts it. The tests then judge the child by its exit code, its
// outbox events, its notifications and the records it left.
QStringList outboxEvents(const QString& id)
{
    QStringList out;
    for (const OutboxEvent& e : readAnalyticsOutbox()) {
        if (e.event == id)
            out << e.message;
    }
    return out;
}

class OrvaleClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The child inherits the environment at start, so this has to be set before start() runs.
        qputenv("LUMO_SDKPROC_WAIT_MS", "500");
        // Socket options take effect only when they are set before listen().
        server.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(server.listen(QUuid::createUuid().toString()));
        // The order of the segments is the order of the keys on the command line, and the tests
        // index by it: 0 local, 1 setting, 2 remote.
        for (int i = 0; i < 3; ++i) {
            segments.emplace_back(new MacSharedMemory());
            keys << QUuid::createUuid().toString();
            segments.back()->setKey(keys.back());
            ASSERT_TRUE(segments.back()->create(kOrvaleFrameRecordSize));
        }
    }
    void TearDown() override
    {
        // Reached with a live child when a test stopped at a failed assertion; the child is ended
        // before the fixture's segments go.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(2000);
        }
        qunsetenv("LUMO_SDKPROC_WAIT_MS");
    }

    void start(const QString& serverName)
    {
        // The handle is this process's id in hexadecimal: id 4660 gives --handle=0x1234.
        child.start(kBrenzosdk,
            { "--type=sdk", QString("--handle=0x%1").arg(QCoreApplication::applicationPid(), 0, 16), serverName,
                keys[0], keys[1], keys[2], "&" });
        ASSERT_TRUE(child.waitForStarted(5000));
    }
    // Returns null when the child does not connect within waitFor's 5 seconds, so callers check
    // the result before use. The server owns the socket and deletes it with itself unless a test
    // deletes it earlier.
    QLocalSocket* connectChild()
    {
        start(server.serverName());
        if (!waitFor([&] { return server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }
    void sendCommand(QLocalSocket* socket, const QJsonObject& cmd)
    {
        socket->write(framing.frame(QJsonDocument(cmd).toJson()));
        // Pushes the bytes out now; a caller may not return to the event loop for some time.
        socket->flush();
    }
    // Sets the core up and opens its preview camera; frames counts the frame notifications that come back.
    void openPreview(QLocalSocket* socket, int* frames)
    {
        // A message can arrive split over several readyRead signals, so one reader has to keep its
        // state between them. The lambda's copy of the pointer keeps it alive as long as the
        // connection.
        auto reader
            = std::make_shared<SubProcessFraming>(SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd);
        // The counter behind frames is written from this lambda, so it must outlive the socket or
        // the delivery of its signals.
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, reader, frames] {
            reader->readFrom(socket, [frames](const QByteArray& text) {
                *frames += QJsonDocument::fromJson(text).object().value("invoke") == "child_videoDataCB";
            });
        });
        sendCommand(socket, { { "invoke", "initCore" }, { "coreid", 124 }, { "type", 0 }, { "opt", "{}" } });
        // The value of opt is JSON text inside a JSON message, hence the escaped quotes.
        sendCommand(socket,
            { { "invoke", "setCameraCtrl" }, { "coreid", 124 },
                { "opt", "{\"action\":\"devicectrl\",\"devicestatus\":true,\"preview\":true}" } });
    }
    // The preview record's frame number from its header and from the stamp over its first pixels, read under
    // the segment's lock.
    std::pair<int, int> previewFrame()
    {
        OrvaleFrameHeader header {};
        double stamp[2] = {};
        void* rec = segments[0]->lock(kOrvaleFrameRecordSize);
        if (rec) {
            // Both copies are made under one lock, so the two numbers belong to the same state of
            // the record.
            std::memcpy(&header, rec, sizeof header);
            std::memcpy(stamp, static_cast<const char*>(rec) + offsetof(OrvaleFrameRecord, pixels), sizeof stamp);
            segments[0]->unlock();
        }
        return { header.last, static_cast<int>(stamp[1]) };
    }
    bool childEnds(int ms)
    {
        return waitFor([&] { return child.state() == QProcess::NotRunning; }, ms);
    }

    TempHome home;
    QLocalServer server;
    std::vector<std::unique_ptr<MacSharedMemory>> segments; // local, setting, remote
    QStringList keys;
    QProcess child;
    // Used for outgoing commands only; what comes back is parsed by separate readers with their
    // own state.
    SubProcessFraming framing { SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd };
};

} // namespace

TEST_F(OrvaleClientTest, ClosingTheParentEndEndsTheChild)
{
    QLocalSocket* socket = connectChild();
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(socket->waitForConnected(1000) || socket->state() == QLocalSocket::ConnectedState);
    QElapsedTimer t;
    t.start();
    socket->close();
    ASSERT_TRUE(childEnds(3000));
    // Stricter than the wait above: the child has to notice the closed connection and leave within
    // 2 seconds.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(child.exitCode(), 0);
    // Comparing whole lists also demands that the event was written exactly once.
    EXPECT_EQ(outboxEvents("app_render_start"), QStringList { "sdkprocess" });
    EXPECT_EQ(outboxEvents("app_render_stop"), QStringList { "sdkprocess" });
}

TEST_F(OrvaleClientTest, StopRoomEndsAtOnceWithoutTheSdk)
{
    QLocalSocket* socket = connectChild();
    ASSERT_NE(socket, nullptr);
    sendCommand(socket, { { "invoke", "stopRoom" }, { "coreid", 124 } });
    ASSERT_TRUE(childEnds(3000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // Unlike a closed connection, this way out writes no app_render_stop.
    EXPECT_TRUE(outboxEvents("app_render_stop").isEmpty());
}

TEST_F(OrvaleClientTest, FrameWithoutEndDropsTheConnection)
{
    QLocalSocket* socket = connectChild();
    ASSERT_NE(socket, nullptr);
    // Written by hand because framing.frame() is for whole messages; here the end mark must stay
    // away.
    socket->write("\n--orvale_msg_begin--\n");
    const QByteArray line = QByteArray(1 << 20, 'a') + "\n";
    // Sends at most 6 lines of 1,048,577 bytes, 6,291,462 in all, and stops early once the child
    // has dropped the connection.
    for (int i = 0; i < 6 && socket->state() == QLocalSocket::ConnectedState; ++i) {
        socket->write(line);
        socket->waitForBytesWritten(2000);
    }
    ASSERT_TRUE(childEnds(5000));
    EXPECT_EQ(outboxEvents("app_render_stop").size(), 1);
}

TEST_F(OrvaleClientTest, NoServerEndsAfterTheConnectWait)
{
    QElapsedTimer t;
    t.start();
    // The random part makes sure that no server listens under this name.
    start("no-such-server-" + QUuid::createUuid().toString());
    ASSERT_TRUE(childEnds(5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(outboxEvents("app_render_start").size(), 1);
    EXPECT_EQ(outboxEvents("app_render_stop").size(), 1);
}

TEST_F(OrvaleClientTest, DeviceCheckRoleWithoutItsServerLeavesAndBadUsageIsRefused)
{
    // The device-check role itself is tested in tests/devicecheck.
    QProcess dm;
    dm.start(kBrenzosdk, { "--type=dm", "--handle=0x1", "no-such-server", "8000", "&" });
    ASSERT_TRUE(dm.waitForFinished(5000));
    EXPECT_EQ(dm.exitCode(), 0);
    // Too few arguments count as wrong usage, with a failing exit code and a text on standard
    // error, while the absent server above is an ordinary end with code 0.
    dm.start(kBrenzosdk, { "--type=dm", "name" });
    ASSERT_TRUE(dm.waitForFinished(5000));
    EXPECT_NE(dm.exitCode(), 0);
    EXPECT_FALSE(dm.readAllStandardError().isEmpty());
}

TEST_F(OrvaleClientTest, SettingFramesLandInTheSettingSegmentOnly)
{
    // The scenario is named in an environment variable, so it must exist before connectChild()
    // starts the child.
    Scenario scenario(R"({"frameIntervalMs": 10})");
    QLocalSocket* socket = connectChild();
    ASSERT_NE(socket, nullptr);
    SubProcessFraming reader(SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd);
    QList<QJsonObject> messages;
    QObject::connect(socket, &QLocalSocket::readyRead, [&] {
        reader.readFrom(socket, [&](const QByteArray& text) { messages << QJsonDocument::fromJson(text).object(); });
    });
    sendCommand(socket, { { "invoke", "initCore" }, { "coreid", 124 }, { "type", 0 }, { "opt", "{\"LINE\":3}" } });
    sendCommand(socket,
        { { "invoke", "setCameraCtrl" }, { "coreid", 124 },
            { "opt", "{\"action\":\"devicectrl\",\"devicestatus\":true,\"setting\":true}" } });
    // An empty type matches messages of every type; otherwise both invoke and type have to agree.
    auto count = [&](const QString& invoke, const QString& type) {
        int n = 0;
        for (const QJsonObject& m : messages)
            n += m.value("invoke") == invoke && (type.isEmpty() || m.value("type") == type);
        return n;
    };
    ASSERT_TRUE(waitFor([&] {
        return count("child_videoDataCB", "CAPTURE_VIDEO_SETTING_DATA") >= 2 && count("child_appCoreCommonCB", "") >= 1;
    }));
    // The count over all types equals the count of setting frames, so no frame of another type was
    // announced.
    EXPECT_EQ(count("child_videoDataCB", QString()), count("child_videoDataCB", "CAPTURE_VIDEO_SETTING_DATA"));
    EXPECT_GE(count("child_appCoreCommonCB", QString()), 1);

    OrvaleFrameRecord rec {};
    segments[1]->read(&rec, kOrvaleFrameRecordSize);
    EXPECT_STREQ(rec.type, "CAPTURE_VIDEO_SETTING_DATA");
    EXPECT_EQ(rec.width, 320);
    EXPECT_EQ(rec.height, 240);
    // 320 x 240 is 76,800 pixels; at one and a half bytes each that makes 115,200.
    EXPECT_EQ(rec.size, 115200u);
    // The local and remote segments were never written, so their records must still read as zeros.
    for (int i : { 0, 2 }) {
        OrvaleFrameRecord untouched {};
        segments[static_cast<size_t>(i)]->read(&untouched, kOrvaleFrameRecordSize);
        EXPECT_EQ(untouched.width, 0);
        EXPECT_EQ(untouched.type[0], '\0');
    }
    sendCommand(socket, { { "invoke", "destroyCore" }, { "coreid", 124 } });
    ASSERT_TRUE(childEnds(3000));
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(OrvaleClientTest, RecordTextsAreCutAndPixelsCopiedUpToTheSize)
{
    const QByteArray longSecond(200, 's');
    // 28,800 bytes are a quarter of the full 115,200-byte picture, and the 200-character text is
    // longer than the record keeps.
    Scenario scenario(R"({"frameIntervalMs": 10, "frameSize": 28800, "frameSecond": ")" + longSecond + R"("})");
    QLocalSocket* socket = connectChild();
    ASSERT_NE(socket, nullptr);
    int notifications = 0;
    openPreview(socket, &notifications);
    ASSERT_TRUE(waitFor([&] { return notifications >= 1; }));
    auto rec = std::make_unique<OrvaleFrameRecord>();
    segments[0]->read(rec.get(), kOrvaleFrameRecordSize);
    // 127 characters remain, followed by the terminating zero that lets the field be read as a C
    // string.
    EXPECT_EQ(QByteArray(rec->second), longSecond.left(127));
    EXPECT_EQ(rec->size, 28800u);
    // Only size bytes come from the SDK; the rest of the picture is what the record held before.
    const unsigned char* p = rec->pixels;
    EXPECT_NE(std::count(p, p + 28800, 0), 28800);
    // The segment was new, so the remaining 86,400 bytes must all be zero still.
    EXPECT_EQ(std::count(p + 28800, p + OrvaleFrameRecord::kPixelBytes, 0), 115200 - 28800);
    sendCommand(socket, { { "invoke", "destroyCore" }, { "coreid", 124 } });
    EXPECT_TRUE(childEnds(3000));
}

// Frames come back to back and the SDK copies no picture, so the media thread spends most of its time writing the
// record: ending the child then often meets a write under way.
TEST_F(OrvaleClientTest, EndingTheChildNeverLeavesAHalfWrittenFrame)
{
    Scenario scenario(
        R"({"frameIntervalMs": 0, "staticPicture": true, "stampFrames": true, "audioIntervalMs": 100000})");
    // Even rounds end with destroyCore and odd ones with stopRoom, ten of each, over the same
    // three segments.
    for (int i = 0; i < 20; ++i) {
        const char* end = i % 2 ? "stopRoom" : "destroyCore";
        QLocalSocket* socket = connectChild();
        ASSERT_NE(socket, nullptr);
        int notifications = 0;
        openPreview(socket, &notifications);
        // The segment still holds the last round's record, so the end is sent only after this
        // round's child has announced frames of its own.
        ASSERT_TRUE(waitFor([&] { return notifications >= 20; }));
        sendCommand(socket, { { "invoke", end }, { "coreid", 124 } });
        ASSERT_TRUE(childEnds(3000)) << end;
        const std::pair<int, int> frame = previewFrame();
        // Rules out the pair of zeros that previewFrame() gives when the lock is refused, which
        // would pass the next check.
        EXPECT_GT(frame.first, 0) << end;
        // A write cut off between header and pixels would leave the number of one frame beside the
        // stamp of another.
        EXPECT_EQ(frame.second, frame.first) << end;
        // The connection keeps a pointer to this round's counter, so the socket has to go before
        // the counter does.
        delete socket;
    }
}

// A parent that stops reading holds up neither the SDK's frames nor piles up their notifications: the child keeps at
// most one per type beyond what the connection holds, and when the parent reads again, every record it reads is
// no older than the one before and the last one is the SDK's last frame.
TEST_F(OrvaleClientTest, AParentThatStopsReadingGetsFewNotificationsAndTheNewestFrame)
{
    Scenario scenario(R"({"frameIntervalMs": 0, "stampFrames": true, "audioIntervalMs": 100000})");
    QLocalSocket* socket = connectChild();
    ASSERT_NE(socket, nullptr);
    SubProcessFraming reader(SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd);
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value.
    auto frameNumber = [&] {
        const std::pair<int, int> frame = previewFrame();
        EXPECT_EQ(frame.second, frame.first);
        return frame.first;
    };
    int notifications = 0;
    int lastSeen = 0;
    bool ordered = true;
    QObject::connect(socket, &QLocalSocket::readyRead, [&] {
        reader.readFrom(socket, [&](const QByteArray& text) {
            const QJsonObject m = QJsonDocument::fromJson(text).object();
            if (m.value("invoke") != "child_videoDataCB")
                return;
            EXPECT_EQ(m.value("type"), "CAPTURE_VIDEO_PREVIEW_DATA");
            ++notifications;
            const int n = frameNumber();
            // The record may already hold a later frame than the one announced, so two
            // notifications can find the same number. Equal is fine, smaller is not.
            ordered = ordered && n >= lastSeen;
            lastSeen = n;
        });
    });
    sendCommand(socket, { { "invoke", "initCore" }, { "coreid", 124 }, { "type", 0 }, { "opt", "{}" } });
    auto camera = [&](bool open) {
        sendCommand(socket,
            { { "invoke", "setCameraCtrl" }, { "coreid", 124 },
                { "opt",
                    QString("{\"action\":\"devicectrl\",\"devicestatus\":%1,\"preview\":true}")
                        .arg(open ? "true" : "false") } });
    };
    camera(true);
    ASSERT_TRUE(waitFor([&] { return notifications >= 10; }));

    // The parent reads nothing while the SDK sends thousands of frames back to back (far more notifications than
    // the connection holds).
    const int before = frameNumber();
    QElapsedTimer paused;
    paused.start();
    // Sleeps instead of calling waitFor(), which would run the event loop and read the socket. The
    // frame number comes straight from the segment, so progress shows without reading any
    // notification.
    while (frameNumber() - before < 3000 && paused.elapsed() < 20000)
        QThread::msleep(20);
    // Stops the frames so that the record settles on a last number; the command leaves through
    // flush() although the event loop is still idle.
    camera(false);
    const int received = notifications;
    // Holds once a notification has been handled while the record already carried its final
    // number.
    ASSERT_TRUE(waitFor([&] { return frameNumber() == lastSeen && lastSeen > before; }, 10000));
    // The condition never holds, so this just runs the event loop for 200 ms, and the result is of
    // no interest.
    waitFor([] { return false; }, 200); // what is still on its way
    const int produced = frameNumber() - before;
    const int after = notifications - received;
    std::printf("frames while the parent did not read: %d, notifications read after: %d\n", produced, after);
    EXPECT_GE(produced, 3000);
    // With 3000 frames produced, at most 749 notifications may follow: 749 x 4 is 2996, while 750
    // x 4 is 3000 and fails.
    EXPECT_LT(after * 4, produced);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(lastSeen, frameNumber());

    // Delivery goes on as before once the parent reads again.
    camera(true);
    const int resumed = notifications;
    EXPECT_TRUE(waitFor([&] { return notifications >= resumed + 10; }));
    // The order check spans the closing and reopening of the camera, so the frame numbers must not
    // start again from the beginning.
    EXPECT_TRUE(ordered);
    sendCommand(socket, { { "invoke", "destroyCore" }, { "coreid", 124 } });
    EXPECT_TRUE(childEnds(3000));
}
