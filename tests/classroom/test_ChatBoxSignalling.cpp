// The chat panel on the own line: a line the student sends reaches the demo school's signalling endpoint.
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ChatMessage.h"
#include "ClassInfo.h"
#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"
#include "RecordingProxy.h"
#include "SignallingEndpoint.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include <cstdlib>

// Starts a local signalling endpoint, enters its room through the SDK wrapper, then types a line
// into the chat box and presses Return. Both ends are checked: the endpoint must get one message
// holding the text, and the chat list must show one row. The steps depend on each other: the
// endpoint runs before its room address is used, the room is entered before the box sends, and the
// wrapper is shut down before the core.
TEST(ChatBoxSignalling, OwnLineReachesTheEndpoint)
{
    ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "1", 1);
    TempHome home;
    RecordingProxy proxy;
    QObject receiver;
    SignallingEndpoint endpoint;
    ASSERT_TRUE(endpoint.start());
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 1, 0, &receiver);
    ClassInfo info;
    info.userId = "u-7";
    info.classroom = "room-3";
    info.alias = "Leo";
    ParlixSDkWrapper::Init(&receiver);
    ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(&receiver, endpoint.roomAddress("room-3", "u-7", "Leo")));
    ASSERT_TRUE(endpoint.waitForEnters(1, 3000));
    // A line is sent once the session is up (the endpoint's user information has come).
    ASSERT_TRUE(signallingtest::waitUntil([] { return ParlixSDkWrapper::sessionUp(); }));

    ChatBox box;
    box.setChatBoxWH(300, 400);
    box.resize(300, 400);
    box.setClassInfo(&info);
    box.lineEdit()->setText(QStringLiteral("Good morning, teacher! 早上好"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent handles the key press before it returns, so the wait below only has to cover the
    // trip to the endpoint.
    QApplication::sendEvent(box.lineEdit(), &enter);
    ASSERT_TRUE(endpoint.waitForReceived(1, 3000));
    const std::vector<std::string> sent = endpoint.receivedMessages();
    ASSERT_EQ(sent.size(), 1u);
    // Tested with contains, so the message may carry more than the typed line; the Chinese part
    // shows that non-ASCII text survives.
    EXPECT_TRUE(QString::fromStdString(sent[0]).contains(QStringLiteral("Good morning, teacher! 早上好"))) << sent[0];
    ASSERT_EQ(box.chatList()->count(), 1);

    ParlixSDkWrapper::Uninit(&receiver);
    endpoint.stop();
    OrvaleWrapper::DestroyCore();
    signallingtest::deliverPosted();
    CLocalLog::PureInstance();
    ::unsetenv("LUMO_PARLIX_RECONNECT_ATTEMPTS");
}
