// The classroom screen on the own line against the demo school's signalling endpoint on 127.0.0.1.
#include "ClassRoomSignallingFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using signallingtest::waitUntil;

using ClassRoomSignalling = ClassRoomSignallingFixture;

TEST_F(ClassRoomSignalling, DrawnLineReachesTheTeacherAndStarsComeBack)
{
    enterOwnLine();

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
