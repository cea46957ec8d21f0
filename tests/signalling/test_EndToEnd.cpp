// The whole engine without widgets: the facade drives a core in the real brenzosdk over our simulated SDK, the own
// line's signalling goes through our framework to the demo school's endpoint.
#include "CLocalLog.h"
#include "MacSharedMemory.h"
#include "OrvaleProxy.h"
#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"
#include "ParseJson.h"
#include "SignallingEndpoint.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace signallingtest;

namespace {

const QString kBrenzosdk = QStringLiteral(LUMO_BUNDLE_DIR "/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk");

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

QString coreTypes(const EventRecorder& r)
{
    QStringList types;
    for (const QString& s : r.summaries(10001))
        types << s.section(';', 0, 0);
    return types.join(',');
}

} // namespace

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxy = OrvaleProxy::getInstance();
        proxy->setProgramPath(kBrenzosdk);
        proxy->setWaitTimeout(10000);
        ASSERT_TRUE(endpoint.start());
    }
    void TearDown() override
    {
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        OrvaleWrapper::DestroyCore();
        endpoint.stop();
        CLocalLog::PureInstance();
    }

    // Room running with the teacher and the teacher's frames arriving.
    void runRoom(const std::string& options, const char* framePrefix = "CAPTURE_VIDEO_REMOTE_DATA,320,240,")
    {
        ASSERT_TRUE(waitUntil([&] { return coreTypes(classroom).contains("CORE_INIT_SUCCESS"); }, 10000))
            << coreTypes(classroom).toStdString();
        OrvaleWrapper::StartRoom(options);
        ASSERT_TRUE(waitUntil([&] { return coreTypes(classroom).contains("ENTER_ROOM_SUCCESS"); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return classroom.count(10003) >= 3; }, 10000));
        EXPECT_TRUE(classroom.summaries(10003).first().startsWith(framePrefix));
        EXPECT_TRUE(waitUntil([&] { return classroom.summaries(9007).join('|').contains(",1,online"); })); // a teacher
    }

    // Stops the room and destroys the core: no child process and no segment file stay behind.
    void endRoom()
    {
        const qint64 pid = proxy->childProcessId();
        ASSERT_GT(pid, 0);
        const QStringList keys = proxy->segmentKeys();
        // The child ends by itself on "stopRoom"; the leave then destroys the core.
        OrvaleWrapper::StopRoom();
        EXPECT_TRUE(waitUntil([&] { return processGone(pid); }, 10000)) << pid;
        OrvaleWrapper::DestroyCore();
        EXPECT_EQ(proxy->childProcessId(), 0);
        const QStringList files = QDir(MacSharedMemory::segmentFolder()).entryList(QDir::Files | QDir::System);
        for (const QString& key : keys)
            EXPECT_FALSE(files.contains(key)) << key.toStdString();
        deliverPosted();
        EXPECT_EQ(classroom.count(9022), 0); // an ordered end, not a crash
        EXPECT_FALSE(classroom.offGuiThread);
    }

    TempHome home;
    SignallingEndpoint endpoint;
    EventRecorder classroom;
    OrvaleProxy* proxy = nullptr;
};

TEST_F(EndToEnd, OwnLineThroughTheSignallingEndpoint)
{
    endpoint.editRoom("room-3", [](SignallingRoom& room) { room.setSlide("lesson-9", 1, 4); });
    ParlixSDkWrapper::Init(&classroom);
    ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(&classroom, endpoint.roomAddress("room-3", "u-7", "Mia")));
    ASSERT_TRUE(waitUntil([&] { return classroom.count(9000) == 1 && classroom.count(9009) == 1; }));
    EXPECT_EQ(classroom.summaries(9009), QStringList { "lesson-9,1,4" });

    // The user information lets the classroom go on to the SDK, with the information as the start options.
    QJsonObject client;
    client.insert("client", classroom.summaries(9000).first());
    const std::string options = ParseJson::getStrJson(client).toStdString();
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 2, 0, &classroom);
    runRoom(options);

    // Teacher's messages on the signalling line and the student's chat to the teacher.
    endpoint.sendTeacherMessage("1", "hello Mia");
    endpoint.sendTeacherMessage("4", "sendStar");
    ClassInfo info;
    info.userId = "u-7";
    info.classroom = "room-3";
    OrvaleWrapper::SendChatMsg(info, "hello teacher");
    ASSERT_TRUE(
        waitUntil([&] { return classroom.count(9006) == 1 && classroom.summaries(9010).contains("1:hello Mia"); }));
    ASSERT_TRUE(endpoint.waitForReceived(1, 3000));
    EXPECT_NE(endpoint.receivedMessages()[0].find("hello teacher"), std::string::npos);

    ParlixSDkWrapper::LeaveRoom(&classroom);
    ParlixSDkWrapper::Uninit(&classroom);
    endRoom();
}

TEST_F(EndToEnd, OutsideVendorsLineThroughTheSdk)
{
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 7, 0, &classroom);
    // The vendor's line sends RGB frames of 240 x 160, which fill a frame record exactly.
    runRoom(R"({"url":"https://vendor.example/api/v4/room/authinfo?uid=1","classid":"5","userid":"1","linecode":1})",
        "CAPTURE_VIDEO_REMOTE_DATA,240,160,");
    EXPECT_EQ(classroom.count(10000), 1); // the vendor's room information
    OrvaleWrapper::GetDeviceList();
    ASSERT_TRUE(waitUntil([&] { return classroom.count(10006) == 1; }, 10000));
    endRoom();
}
