// The classroom screen on the own line against the demo school's signalling endpoint on 127.0.0.1.
#include "ChatBox.h"
#include "ChatMessage.h"
#include "ClassRoomSignallingFixture.h"
#include "GuiPace.h"
#include "QuitRequestWatcher.h"

#include <QListWidget>
#include <QScrollBar>

#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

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

// A teacher line of 2 MB through the endpoint: it shows cut, the GUI thread keeps its pace and a SIGTERM sent with
// it is answered at once.
TEST_F(ClassRoomSignalling, AHugeChatLineShowsCutAndTheClientStillAnswersSigterm)
{
    enterOwnLine();
    macos::QuitRequestWatcher watcher;
    GuiPace pace;
    qint64 quitAt = -1;
    QObject::connect(&watcher, &macos::QuitRequestWatcher::quitRequested, [&] { quitAt = pace.elapsed(); });

    std::string line;
    for (int i = 0; line.size() < 2u * 1024 * 1024; ++i)
        line += "word" + std::to_string(i % 10) + " ";
    endpoint.sendTeacherMessage("1", line);
    ::raise(SIGTERM);
    QListWidget* list = room->chatBox()->chatList();
    ASSERT_TRUE(waitUntil([&] { return list->count() == 1 && quitAt >= 0; }, 10000));
    EXPECT_LT(quitAt, 2000);
    for (int i = 0; i < 5; ++i) {
        room->chatBox()->grab();
        QCoreApplication::processEvents();
    }
    EXPECT_LT(pace.worstGap(), 500);
    auto* row = qobject_cast<ChatMessage*>(list->itemWidget(list->item(0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text().size(), ChatMessage::MaxChars + 1);
    EXPECT_TRUE(row->text().endsWith(ChatMessage::CutMark));
    EXPECT_TRUE(QString::fromStdString(line).startsWith(row->text().chopped(1)));
    if (qEnvironmentVariableIsSet("LUMO_SHOTS_DIR")) {
        room->chatBox()->resize(300, 600);
        room->chatBox()->setChatBoxWH(300, 600);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        room->chatBox()->grab().save(qEnvironmentVariable("LUMO_SHOTS_DIR") + "/chat_cut_line.png");
    }
}
