// The classroom screen on the own line against the demo school's signalling endpoint on 127.0.0.1.
#include "CLocalLog.h"
#include "ClassRoomFixture.h"
#include "ParlixSDkWrapper.h"
#include "SignallingEndpoint.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using signallingtest::waitUntil;

class ClassRoomSignalling : public ClassRoomFixture
{
protected:
    void SetUp() override
    {
        ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "1", 1);
        ::setenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS", "20", 1);
        ClassRoomFixture::SetUp();
        ASSERT_TRUE(endpoint.start());
    }
    void TearDown() override
    {
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        endpoint.stop();
        ClassRoomFixture::TearDown();
        ::unsetenv("LUMO_PARLIX_RECONNECT_ATTEMPTS");
        ::unsetenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS");
        CLocalLog::PureInstance();
    }

    SignallingEndpoint endpoint;
};

TEST_F(ClassRoomSignalling, DrawnLineReachesTheTeacherAndStarsComeBack)
{
    // The endpoint's user information starts the core's initialisation: its time-out stays at its full length,
    // so the room is not left while the test runs.
    ClassRoomClock::setForTests([this] { return now; }, 1.0);
    room->setLineType(NA_CLASS_TYPE_OWN);
    room->classInfo().userId = "u-42";
    room->classInfo().classroom = "room-7";
    room->classInfo().alias = "Mia";
    ParlixSDkWrapper::Init(room.get());
    ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(room.get(), endpoint.roomAddress("room-7", "u-42", "Mia")));
    ASSERT_TRUE(endpoint.waitForEnters(1, 3000));

    emit form()->PPTWidget->PPTLineToTeacher(QString()); // nothing to send
    emit form()->PPTWidget->PPTLineToTeacher("1,2,3,4");
    ASSERT_TRUE(endpoint.waitForReceived(1, 3000));
    const std::vector<std::string> sent = endpoint.receivedMessages();
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(sent[0])).object();
    EXPECT_EQ(line.value("roomid").toString(), "room-7");
    EXPECT_TRUE(QString::fromStdString(sent[0]).contains("1,2,3,4")) << sent[0];
    EXPECT_EQ(signallingtest::qosMessages("app_ui_slot"), (QStringList { "PPTLineToTeacher", "PPTLineToTeacher" }));

    // The teacher's star arrives as a classroom event and lights the first star.
    endpoint.sendTeacherMessage("4", "sendStar");
    ASSERT_TRUE(waitUntil([&] { return room->starNum() == 1; }));
    EXPECT_TRUE(form()->star1->styleSheet().contains("star_light.png"));
}
