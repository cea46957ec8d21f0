/*
 * Drives a class room screen through its in-class events and checks what it shows, sends and
 * reports. Each test queues events to the screen as Qt posted events, lets deliverPosted run them
 * on the test's own thread, then reads widgets, the recording proxy, the report list or the local
 * log. Some helpers only queue, so several events can be handled in one pass; others deliver at
 * once, so the result can be read on the next line. Recorded calls and reports add up within a
 * test, so later checks use growing counts or the last entry, unless the calls are cleared.
 */
#include "AudioDataCBEvent.h"
#include "BoardPPTBroadcastEvent.h"
#include "CCameraMaskWidget.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ChatMessage.h"
#include "ChatMsgInfoEvent.h"
#include "ClassRoomSignallingFixture.h"
#include "ClassVideoWidget.h"
#include "DeviceListCBEvent.h"
#include "DialogMessageBox.h"
#include "DialogRemoteCheckSpeaker.h"
#include "DialogRoomUserKickOff.h"
#include "FrameBuffers.h"
#include "LocalCameraDefaultWidget.h"
#include "OrvaleWrapper.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RemoteCameraMaskWidget.h"
#include "RemoteControlDeviceSettingCBEvent.h"
#include "RemoteControlRequestCBEvent.h"
#include "RoomUserKickOffCBEvent.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "VideoDataCBEvent.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <vector>

using signallingtest::deliverPosted;
using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// One frame of the line's format: I420 320x240 on the own line, RGB 240x160 on the vendor line (both 115,200 bytes).
// Returns the frame's buffer.
const char* postFrame(ClassRoom* room, const char* type, bool ownLine)
{
    // The event must come from the heap, because postEvent takes ownership and Qt deletes it after
    // delivery. The returned pointer serves only to recognise the buffer: it is read while the
    // event still waits in the queue, and the buffer may be handed to another frame later.
    auto* frame = new VideoDataCBEvent;
    frame->type = type;
    // The sizes are chosen to meet: 320 x 240 x 3/2 and 240 x 160 x 3 both give 115,200, so one
    // byte vector fits either format.
    frame->width = ownLine ? 320 : 240;
    frame->height = ownLine ? 240 : 160;
    const std::vector<char> bytes(115200, 0x40);
    frame->copyFrame(bytes.data(), static_cast<unsigned>(bytes.size()));
    QCoreApplication::postEvent(room, frame);
    return frame->data;
}

// Counts in the whole file, so the number grows through a test. A log that cannot be opened gives
// -1, which no expected count matches, instead of a 0 that would look like a missing line.
int localLogCount(const QString& text)
{
    QFile file(CLocalLog::ShareInstance()->logPathFileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).count(text) : -1;
}

// Only queues the event, so a caller can post a frame behind it and have the two handled in that
// order by one deliverPosted.
void postTeacherDevice(ClassRoom* room, bool valid, bool open)
{
    auto* event = new TeacherDeviceOpenCBEvent;
    event->valid = valid;
    event->open = open;
    QCoreApplication::postEvent(room, event);
}

// Serves the enter and leave events alike, since both carry a member with the same fields. The uid
// follows from the role, for example "u1" for role 1. Nothing is delivered here.
template <typename Event> void postPartner(ClassRoom* room, int role, bool online, const QString& name = "Ms Lin")
{
    auto* event = new Event;
    event->member.role = role;
    event->member.online = online;
    event->member.username = name;
    event->member.uid = "u" + QString::number(role);
    QCoreApplication::postEvent(room, event);
}

// Delivers at once, so each level is handled at the clock value the test has just set.
void postVolume(ClassRoom* room, unsigned volume)
{
    auto* event = new AudioDataCBEvent;
    event->volume = volume;
    QCoreApplication::postEvent(room, event);
    deliverPosted();
}

// Delivers before returning, so the caller can read the question, or its absence, straight away.
void postRemoteControlRequest(ClassRoom* room, const QString& uid, const QString& localId)
{
    auto* event = new RemoteControlRequestCBEvent;
    event->uid = uid;
    event->localId = localId;
    QCoreApplication::postEvent(room, event);
    deliverPosted();
}

// The text of a message box, both lines.
QString textOf(QDialog* box)
{
    // The two labels are joined without a separator, so the expected text is one string wherever
    // the box breaks it.
    return box->findChild<QLabel*>("label_first")->text() + box->findChild<QLabel*>("label_second")->text();
}

// Emits the signal itself, so the button's enabled state plays no part. What the click queues is
// delivered before returning. A missing button ends only this helper, not the calling test, as
// ASSERT_NE returns from the function it stands in.
void click(QDialog* dialog, const char* button)
{
    auto* control = dialog->findChild<QPushButton*>(button);
    ASSERT_NE(control, nullptr) << button;
    emit control->clicked(false);
    deliverPosted();
}

// The commands sent to the teacher's side so far, each as its JSON object.
QList<QJsonObject> sentCommands(const RecordingProxy& proxy)
{
    // A recorded call is plain text: the JSON starts after the first comma and is followed by one
    // closing character. A call ending in ,{"cmd":"X"}) thus yields {"cmd":"X"}, and commas inside
    // the JSON do no harm. Text that does not parse becomes an empty object, whose values read as
    // empty strings.
    QList<QJsonObject> out;
    for (const QString& call : proxy.named("sendSignalMessage")) {
        const QString json = call.mid(call.indexOf(',') + 1).chopped(1);
        out << QJsonDocument::fromJson(json.toUtf8()).object();
    }
    return out;
}

} // namespace

using ClassRoomInClass = ClassRoomFixture;

TEST_F(ClassRoomInClass, PartnersEnterAndTheTeacherLeaves)
{
    // Role 1 puts the remote placeholder online, while the name of role 2 becomes the alias in the
    // class info.
    postPartner<PartnerEnterRoomEvent>(room.get(), 1, true);
    postPartner<PartnerEnterRoomEvent>(room.get(), 2, true, "Xiao Ming");
    deliverPosted();
    EXPECT_TRUE(form()->remoteDefault->isOnline());
    EXPECT_EQ(room->classInfo().alias, "Xiao Ming");

    // The frame brings up the video page and starts the watch; without it the checks after the
    // leave would hold before anything happened.
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    postPartner<PartnerLeaveRoomEvent>(room.get(), 1, true); // still online: nothing changes
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteOpengl);
    EXPECT_TRUE(room->remoteVideoWatchRunning());

    // With online false the leave itself stops the watch and restores the placeholder; nothing
    // here waits for the watch to run out.
    postPartner<PartnerLeaveRoomEvent>(room.get(), 1, false);
    deliverPosted();
    EXPECT_FALSE(room->remoteVideoWatchRunning());
    EXPECT_FALSE(form()->remoteDefault->isOnline());
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
}

TEST_F(ClassRoomInClass, ChatMessagesBecomeRowsAndOneReportEach)
{
    auto* chat = new ChatMsgInfoEvent;
    chat->messages = { { 1, "Hello! 你好!" }, { 3, "Fireman here" } };
    QCoreApplication::postEvent(room.get(), chat);
    QCoreApplication::postEvent(room.get(), new ChatMsgInfoEvent);
    deliverPosted();
    // The second event carries no messages, so both rows come from the first one.
    const int rows = room->chatBox()->chatList()->count();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(qosMessages("app_chat"), (QStringList { "ChatMsgEvent", "ChatMsgEvent" }));
}

TEST_F(ClassRoomInClass, OwnLineTeacherFramesAreWatched)
{
    CLocalLog::PureInstance(); // the log of this test's home, not one an earlier test left
    room->show();
    // All hundred frames wait in the queue and are handled in one pass, which shows that the log
    // line belongs to the picture's appearance and not to each frame.
    for (int i = 0; i < 100; ++i)
        postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteOpengl);
    EXPECT_TRUE(form()->remoteOpengl->hasFrame());
    EXPECT_TRUE(room->remoteCameraMask()->isVisible());
    // The status reads 3 while the teacher's frames are shown and 0 once the video is gone.
    EXPECT_EQ(room->remoteVideoStatus(), 3);
    EXPECT_EQ(localLogCount("teacher video shown: 320x240"), 1); // the first frame only

    // The watch (50 ms under the test clock) brings the placeholder back, through one connection only.
    ASSERT_TRUE(waitUntil([&] { return room->remoteVideoStatus() == 0; }));
    // One more delivery gives a second connection, if there were one, the chance to add its run
    // before the count is checked.
    deliverPosted();
    EXPECT_EQ(room->remoteVideoWatchRuns(), 1);
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
    EXPECT_FALSE(room->remoteVideoWatchRunning());

    // The teacher's picture coming back shows the cover again; frames that keep coming for twice the watch's time
    // (200 ms here, so that a loaded machine's pauses stay well within it) keep it up, and the watch finds the
    // video gone once when they stop.
    ClassRoomClock::setForTests([this] { return now; }, 0.04);
    // The scale of 0.04 is what makes the watch last 200 ms, so 450 ms of feeding outlasts it more
    // than twice.
    QElapsedTimer feeding;
    feeding.start();
    // Each turn delivers its frame, because a frame still in the queue cannot put the watch off.
    // The 5 ms pause is far below 200 ms; a watch that frames did not restart would fire during
    // this loop.
    while (feeding.elapsed() < 450) {
        postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
        deliverPosted();
        EXPECT_EQ(room->remoteVideoStatus(), 3);
        QThread::msleep(5);
    }
    EXPECT_TRUE(room->remoteCameraMask()->isVisible());
    // Still the single run of the first part: nothing fired while frames kept coming.
    EXPECT_EQ(room->remoteVideoWatchRuns(), 1);
    // One line for each time the picture appeared, however many frames followed.
    EXPECT_EQ(localLogCount("teacher video shown: 320x240"), 2);
    ASSERT_TRUE(waitUntil([&] { return room->remoteVideoStatus() == 0; }));
    EXPECT_EQ(room->remoteVideoWatchRuns(), 2);
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
}

TEST_F(ClassRoomInClass, FrameBuffersGoBackForTheNextFrames)
{
    room->show();
    // The store is shared by the whole process, so buffers kept by earlier tests would shift the
    // counts below. take hands the buffer over to the caller, which is why it is freed here.
    const auto drain = [] {
        while (FrameBuffers::kept() > 0)
            std::free(FrameBuffers::take(115200));
    };
    drain();
    // Each video shows its first frame; the second ones make the widgets give the first buffers back, and the next
    // frames are copied into those.
    const char* first[2] = { postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true),
        postFrame(room.get(), "CAPTURE_VIDEO_PREVIEW_DATA", true) };
    deliverPosted();
    // Both buffers are held by the widgets that show them, so none is back in the store.
    EXPECT_EQ(FrameBuffers::kept(), 0);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    postFrame(room.get(), "CAPTURE_VIDEO_PREVIEW_DATA", true);
    deliverPosted();
    // Each widget swapped its first buffer for the second one, which returned two.
    EXPECT_EQ(FrameBuffers::kept(), 2);
    // The buffer is taken while the event is being filled, before any delivery, so the store drops
    // from 2 to 1 at once. Which of the two comes out is left open.
    const char* next = postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    EXPECT_TRUE(next == first[0] || next == first[1]);
    EXPECT_EQ(FrameBuffers::kept(), 1);
    // Four buffers exist so far: two on show, one kept, one in the frame still queued. The first
    // round takes the kept one and has to make a fifth; after its delivery three are kept. Every
    // later round takes two and gives two back, so the number stays there.
    for (int i = 0; i < 50; ++i) {
        postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
        postFrame(room.get(), "CAPTURE_VIDEO_PREVIEW_DATA", true);
        deliverPosted();
    }
    EXPECT_EQ(FrameBuffers::kept(), 3); // the five buffers made, less the two on show

    // A buffer of another size than the kept ones, and those past the store's room, go back to the heap.
    FrameBuffers::give(static_cast<char*>(std::malloc(1000)), 1000);
    // give owns the buffer from the call on, so the test does not free the 1000 bytes itself; the
    // count shows they were not kept.
    EXPECT_EQ(FrameBuffers::kept(), 3);
    for (int i = 0; i < 10; ++i)
        FrameBuffers::give(static_cast<char*>(std::malloc(115200)), 115200);
    // The store stops at six: of the ten buffers offered, three join the three already kept and
    // seven are freed.
    EXPECT_EQ(FrameBuffers::kept(), 6);
    // Leaves the store empty for whichever test runs next.
    drain();
}

TEST_F(ClassRoomInClass, VendorLineShowsTheTeacherOnlyWhileTheCameraIsOpen)
{
    // On this line a frame alone does not bring up the teacher; the screen first needs a valid
    // event saying that the camera is open.
    room->setLineType(NA_CLASS_TYPE_DBY);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", false);
    deliverPosted();
    EXPECT_FALSE(room->remoteVideoWatchRunning());
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);

    postTeacherDevice(room.get(), false, true); // not valid: ignored
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", false);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);

    // Events of equal priority are handled in posting order, so the camera counts as open by the
    // time the frame arrives.
    postTeacherDevice(room.get(), true, true);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", false);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteOpengl);
    EXPECT_TRUE(form()->remoteOpengl->hasFrame()); // RGB of the vendor line accepted
    // No watch runs on this line even with the picture up, so the placeholder returns through the
    // closing event below.
    EXPECT_FALSE(room->remoteVideoWatchRunning());

    postTeacherDevice(room.get(), true, false);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
    EXPECT_EQ(room->remoteVideoStatus(), 0);
}

TEST_F(ClassRoomInClass, OwnCameraFramesShowOnlyWhileTheCameraIsOpen)
{
    // The camera has not been opened yet, so this frame must leave the local placeholder in place.
    postFrame(room.get(), "CAPTURE_VIDEO_LOCAL_DATA", true);
    postFrame(room.get(), "CAPTURE_VIDEO_SETTING_DATA", true); // no settings dialog: dropped
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localDefault);
    // The settings frame must not end up in the teacher's widget either.
    EXPECT_FALSE(form()->remoteOpengl->hasFrame());

    room->setVideoStatus(DEVICE_STATUS_OPEN);
    postFrame(room.get(), "CAPTURE_VIDEO_LOCAL_DATA", true);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localOpengl);
    EXPECT_TRUE(form()->localOpengl->hasFrame());
}

TEST_F(ClassRoomInClass, VolumeIsTheMeanOfTheRingEveryMoreThan150Ms)
{
    // Read from the widget rather than assumed, so the test does not depend on the starting value.
    const int unshown = room->cameraMask()->volume();
    postVolume(room.get(), 1000); // starts the clock, shows nothing
    EXPECT_EQ(room->cameraMask()->volume(), unshown);
    // Exactly 150 ms is not enough, the comparison being strict. The level 1500 still enters the
    // ring and counts in the mean shown later.
    now += 150;
    postVolume(room.get(), 1500);
    EXPECT_EQ(room->cameraMask()->volume(), unshown);
    now += 1;
    postVolume(room.get(), 500);
    // 3000 / 5 = 600, and 600 / 25 = 24.
    EXPECT_EQ(room->cameraMask()->volume(), (1000 + 1500 + 500) / 5 / 25); // unwritten places count 0
    // The ring wraps after five levels.
    for (unsigned level : { 2500u, 2500u, 2500u })
        postVolume(room.get(), level);
    // The clock stood still during the loop, so those levels only filled the ring. It held 1000,
    // 1500, 500, 2500, 2500 after two of them, and the third replaced the 1000. The next level
    // replaces the 1500, leaving four times 2500 and one 500.
    now += 151;
    postVolume(room.get(), 2500);
    // 10500 / 5 = 2100, and 2100 / 25 = 84.
    EXPECT_EQ(room->cameraMask()->volume(), (2500 * 4 + 500) / 5 / 25);
}

TEST_F(ClassRoomInClass, InClassEventsAreDroppedWhileStopping)
{
    // Set before anything is delivered, so both events reach a screen that is already stopping:
    // the frame starts no watch and the chat event makes no report.
    room->setStopping(true);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    QCoreApplication::postEvent(room.get(), new ChatMsgInfoEvent);
    deliverPosted();
    EXPECT_FALSE(room->remoteVideoWatchRunning());
    EXPECT_TRUE(qosMessages("app_chat").isEmpty());
}

TEST_F(ClassRoomInClass, RemoteControlIsAskedOnceAndAllowedUidsAreAnsweredAtOnce)
{
    // "admin" only at the front names the fireman.
    postRemoteControlRequest(room.get(), "x-admin", "local-1");
    DialogMessageBox* question = room->remoteControlQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(textOf(question), "是否允许老师协助您远程调试音频及视频？");
    EXPECT_EQ(question->findChild<QPushButton*>("btn_left")->text(), "确定");
    EXPECT_EQ(question->findChild<QPushButton*>("btn_right")->text(), "再想想");
    // Asking alone sends nothing; the teacher's side hears of the request only after an answer
    // that allows it.
    EXPECT_TRUE(proxy.calls.isEmpty());

    // Refused: nothing goes to the teacher; the next request asks again.
    click(question, "btn_right");
    EXPECT_EQ(room->remoteControlQuestion(), nullptr);
    EXPECT_TRUE(proxy.calls.isEmpty());
    EXPECT_EQ(qosMessages("app_click"), QStringList { "refuse remote control" });

    postRemoteControlRequest(room.get(), "admin7", "local-2");
    // Fetched again, because the earlier pointer belongs to the question that was answered and is
    // gone.
    question = room->remoteControlQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(textOf(question).contains("Fireman")) << textOf(question).toStdString();
    // Closed without an answer (Escape): forgotten, and the next request asks again.
    QTest::keyClick(question, Qt::Key_Escape);
    deliverPosted();
    EXPECT_EQ(room->remoteControlQuestion(), nullptr);
    EXPECT_TRUE(proxy.calls.isEmpty());

    // The same uid with a newer local id: the list sent further down has to carry local-3, not the
    // id of the request closed with Escape.
    postRemoteControlRequest(room.get(), "admin7", "local-3");
    ASSERT_NE(room->remoteControlQuestion(), nullptr);
    click(room->remoteControlQuestion(), "btn_left");
    EXPECT_EQ(room->remoteControlQuestion(), nullptr);
    EXPECT_EQ(qosMessages("app_click").last(), "allow remote control");
    QList<QJsonObject> sent = sentCommands(proxy);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("cmd").toString(), "SEND_CONFIRM_REMOTE_CONTROL");
    EXPECT_EQ(sent[0].value("uid").toString(), "admin7");
    // Allowing does two things: it confirms to the asker and asks the camera control for the
    // device list.
    EXPECT_EQ(proxy.named("setCameraCtrl").size(), 1);
    EXPECT_TRUE(proxy.named("setCameraCtrl").value(0).contains("devicelist"));

    // The list that arrives goes to the allowed uid, with the request's local id.
    QCoreApplication::postEvent(room.get(), new DeviceListCBEvent);
    deliverPosted();
    sent = sentCommands(proxy);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].value("cmd").toString(), "SEND_REMOTE_DEVICE_LIST");
    EXPECT_EQ(sent[1].value("uid").toString(), "admin7");
    // The devices value is a string that itself holds JSON, hence the second parse. FROM_UID
    // carries the local id of the request, while the command's own uid field names the receiver.
    EXPECT_EQ(
        QJsonDocument::fromJson(sent[1].value("devices").toString().toUtf8()).object().value("FROM_UID"), "local-3");

    // Once allowed, the uid is answered without a question, and the list goes to it again.
    postRemoteControlRequest(room.get(), "admin7", "local-4");
    EXPECT_EQ(room->remoteControlQuestion(), nullptr);
    QCoreApplication::postEvent(room.get(), new DeviceListCBEvent);
    deliverPosted();
    sent = sentCommands(proxy);
    // Two commands from the first round and two from this one, as the list of sent commands is
    // cumulative.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[2].value("cmd").toString(), "SEND_CONFIRM_REMOTE_CONTROL");
    EXPECT_EQ(sent[3].value("cmd").toString(), "SEND_REMOTE_DEVICE_LIST");
    EXPECT_EQ(
        QJsonDocument::fromJson(sent[3].value("devices").toString().toUtf8()).object().value("FROM_UID"), "local-4");
    // The device list was requested anew for the second round, not reused from the first.
    EXPECT_EQ(proxy.named("setCameraCtrl").size(), 2);
}

TEST_F(ClassRoomInClass, AShownRemoteControlQuestionKeepsItsAsker)
{
    postRemoteControlRequest(room.get(), "t-1", "local-1");
    DialogMessageBox* question = room->remoteControlQuestion();
    ASSERT_NE(question, nullptr);

    // Another party's request while the question to t-1 is shown: dropped and logged.
    postRemoteControlRequest(room.get(), "admin9", "local-9");
    EXPECT_EQ(room->remoteControlQuestion(), question);
    EXPECT_EQ(textOf(question), "是否允许老师协助您远程调试音频及视频？");
    EXPECT_EQ(qosMessages("app_ui_log"),
        QStringList { "remote control request of admin9 dropped: the question to t-1 is shown" });
    // The asker's own repeat only brings its newer local id.
    postRemoteControlRequest(room.get(), "t-1", "local-2");
    // The same pointer means the shown question was kept, not built again.
    EXPECT_EQ(room->remoteControlQuestion(), question);

    click(question, "btn_left");
    QCoreApplication::postEvent(room.get(), new DeviceListCBEvent);
    deliverPosted();
    // Confirmation and list both go to t-1; the dropped request of admin9 left no trace in what is
    // sent.
    const QList<QJsonObject> sent = sentCommands(proxy);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("uid").toString(), "t-1");
    EXPECT_EQ(sent[1].value("uid").toString(), "t-1");
    EXPECT_EQ(
        QJsonDocument::fromJson(sent[1].value("devices").toString().toUtf8()).object().value("FROM_UID"), "local-2");
    // Only t-1 was allowed: admin9 is asked when it comes again.
    postRemoteControlRequest(room.get(), "admin9", "local-9");
    EXPECT_NE(room->remoteControlQuestion(), nullptr);
}

TEST_F(ClassRoomInClass, KickOffLeavesAndShowsOneNotice)
{
    room->setLineType(NA_CLASS_TYPE_DBY);
    // The core has to be started for this line with the screen as its receiver before a kick-off
    // can take it down.
    OrvaleWrapper::InitCore(NA_CLASS_TYPE_DBY, 1, 0, room.get());
    QSignalSpy left(room.get(), &ClassRoom::signal_leaveClassResult);
    QSignalSpy refreshed(room.get(), &ClassRoom::signal_leaveClassResultForRefresh);
    // Drops the calls made by the start, so that what is recorded below comes from the kick-offs.
    proxy.calls.clear();

    QCoreApplication::postEvent(room.get(), new RoomUserKickOffCBEvent);
    deliverPosted();
    EXPECT_EQ(proxy.named("destroyCore").size(), 1);
    EXPECT_FALSE(room->isInClass());
    DialogRoomUserKickOff* notice = room->kickOffNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(left.count(), 0); // the notice's buttons decide the way out

    // A second kick-off only leaves and reports again.
    QCoreApplication::postEvent(room.get(), new RoomUserKickOffCBEvent);
    deliverPosted();
    EXPECT_EQ(proxy.named("destroyCore").size(), 2);
    // The shown notice is kept, and the child count below shows that no second one hides behind
    // it.
    EXPECT_EQ(room->kickOffNotice(), notice);
    EXPECT_EQ(room->findChildren<DialogRoomUserKickOff*>().size(), 1);
    EXPECT_EQ(qosMessages("app_ui_na").count("leave becase kickoff!"), 2);

    click(notice, "btn_quit");
    EXPECT_EQ(room->kickOffNotice(), nullptr);
    EXPECT_EQ(qosMessages("app_click").last(), "leave_class");
    // Quitting raises the leave signal exactly once, and only now, though the core was already
    // gone after the first kick-off.
    EXPECT_EQ(left.count(), 1);

    // Another kick-off shows a new notice; its retry refreshes the class.
    QCoreApplication::postEvent(room.get(), new RoomUserKickOffCBEvent);
    deliverPosted();
    ASSERT_NE(room->kickOffNotice(), nullptr);
    click(room->kickOffNotice(), "btn_retry");
    EXPECT_EQ(refreshed.count(), 1);
    // Unchanged from before: retry takes the refresh signal and does not also raise the plain
    // leave signal.
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(room->kickOffNotice(), nullptr);
}

// The screen entered on the own line at the demo school's signalling endpoint.
class ClassRoomInClassOwnLine : public ClassRoomSignallingFixture
{
protected:
    // The order matters: the base fixture provides the room and the endpoint, the core and the
    // chat box's class info are set next, and entering comes last because it relies on them.
    void SetUp() override
    {
        ClassRoomSignallingFixture::SetUp();
        OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 1, 0, room.get());
        room->chatBox()->setClassInfo(&room->classInfo());
        enterOwnLine();
    }
    // The fixture is torn down first and the core, which was started with the room as its
    // receiver, after it.
    void TearDown() override
    {
        ClassRoomSignallingFixture::TearDown();
        OrvaleWrapper::DestroyCore();
    }

    // Delivers at once, so speakerCheck can be read right after the call.
    void postBroadcast(const QString& data)
    {
        auto* event = new BoardPPTBroadcastEvent;
        event->data = data;
        QCoreApplication::postEvent(room.get(), event);
        deliverPosted();
    }
};

TEST_F(ClassRoomInClassOwnLine, SpeakerCheckAnswersGoToTheChatAndTheTeacher)
{
    // Together these fix the accepted form: an array of exactly four elements whose last is an
    // object with "t" equal to "ST". In turn they are one element short, one too long, of another
    // type, a bare string in the last place, an object instead of an array, and cut-off JSON.
    const char* ignored[] = { R"([{},{},{"t":"ST"}])", R"([{},{},{},{"t":"ST"},{}])", R"([{},{},{},{"t":"SX"}])",
        R"([{},{},{},"ST"])", R"({"t":"ST"})", "[{},{},{},{\"t\":" };
    for (const char* data : ignored) {
        postBroadcast(data);
        EXPECT_EQ(room->speakerCheck(), nullptr) << data;
    }

    // The first three elements may be anything, here an object, a number and a string.
    postBroadcast(R"([{"a":1},2,"three",{"t":"ST"}])");
    DialogRemoteCheckSpeaker* first = room->speakerCheck();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A new check takes the place of the shown one.
    QPointer<DialogRemoteCheckSpeaker> replaced(first);
    postBroadcast(R"([0,0,0,{"t":"ST"}])");
    ASSERT_NE(room->speakerCheck(), nullptr);
    EXPECT_NE(room->speakerCheck(), first);
    EXPECT_TRUE(replaced.isNull());

    // One answer has three effects, checked in turn: a chat row from the student, a click report
    // and a message to the signalling endpoint.
    click(room->speakerCheck(), "btn_ok");
    EXPECT_EQ(room->speakerCheck(), nullptr);
    ASSERT_EQ(room->chatBox()->chatList()->count(), 1);
    auto* row
        = qobject_cast<ChatMessage*>(room->chatBox()->chatList()->itemWidget(room->chatBox()->chatList()->item(0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "The student choose yes");
    EXPECT_EQ(row->userType(), ChatMessage::User_Me);
    EXPECT_EQ(qosMessages("app_click"), QStringList { "can hear sound" });
    // The message travels over a real connection, so the test waits up to 3000 ms for it to
    // arrive.
    ASSERT_TRUE(endpoint.waitForReceived(1, 3000));
    EXPECT_TRUE(QString::fromStdString(endpoint.receivedMessages()[0]).contains("The student choose yes"))
        << endpoint.receivedMessages()[0];

    postBroadcast(R"([0,0,0,{"t":"ST"}])");
    ASSERT_NE(room->speakerCheck(), nullptr);
    click(room->speakerCheck(), "btn_cancel");
    // Rows and received messages add up, so the second answer is looked for at index 1.
    EXPECT_EQ(room->chatBox()->chatList()->count(), 2);
    EXPECT_EQ(qosMessages("app_click").last(), "cannot hear sound");
    ASSERT_TRUE(endpoint.waitForReceived(2, 3000));
    EXPECT_TRUE(QString::fromStdString(endpoint.receivedMessages()[1]).contains("The student choose no"));
}

TEST_F(ClassRoomInClass, TheScreenGoesWithItsDialogsShown)
{
    // Shown dialogs are deleted with the screen, after its own destructor ran: what they report on their way
    // must not reach it (the sanitizer build sees any member access then).
    room->setLineType(NA_CLASS_TYPE_DBY);
    postRemoteControlRequest(room.get(), "t-1", "local-1");
    QCoreApplication::postEvent(room.get(), new RoomUserKickOffCBEvent);
    auto* broadcast = new BoardPPTBroadcastEvent;
    broadcast->data = R"([0,0,0,{"t":"ST"}])";
    QCoreApplication::postEvent(room.get(), broadcast);
    auto* star = new StarEvent;
    star->added = true;
    QCoreApplication::postEvent(room.get(), star);
    deliverPosted();
    // All four must be up before the screen goes; otherwise its destruction would try less than
    // intended.
    ASSERT_NE(room->remoteControlQuestion(), nullptr);
    ASSERT_NE(room->kickOffNotice(), nullptr);
    ASSERT_NE(room->speakerCheck(), nullptr);
    ASSERT_NE(room->starEffects(), nullptr);
    // Turns null when the dialog is destroyed, so it can still be asked after the screen is gone.
    QPointer<QDialog> question(room->remoteControlQuestion());
    room.reset();
    EXPECT_TRUE(question.isNull());
}

TEST_F(ClassRoomInClass, RemoteDeviceChoiceSwitchesByPlaceInTheList)
{
    // Two cameras and one microphone, both devices closed: a choice opens the chosen one at once.
    auto* lists = new DeviceListCBEvent;
    for (const char* name : { "Cam A", "Cam B" }) {
        auto camera = std::make_shared<__tagCameraInfo>();
        camera->name = name;
        // The id is the last letter in lower case: "Cam B" gets "b".
        camera->id = QString(name).right(1).toLower();
        lists->cameras.AddCameraInfo(camera);
    }
    auto mic = std::make_shared<__tagMicInfo>();
    mic->name = "Mic A";
    mic->id = "m";
    lists->microphones.AddMicInfo(mic);
    room->setMicStatus(DEVICE_STATUS_CLOSED);
    // Makes the first camera and the only microphone current, so the choices below include both a
    // change and a repeat.
    room->setCurrentDevices({ "Cam A", "a" }, { "Mic A", "m" });
    QCoreApplication::postEvent(room.get(), lists);
    deliverPosted();
    // Whatever the setup recorded is dropped, since the ignored choices are judged by an empty
    // call list.
    proxy.calls.clear();

    const auto choose = [&](const char* type, int value) {
        auto* event = new RemoteControlDeviceSettingCBEvent;
        event->type = type;
        event->value = value;
        QCoreApplication::postEvent(room.get(), event);
        deliverPosted();
    };
    // Places count from 0, so with two cameras 2 and -1 lie outside the list, and with one
    // microphone 1 does. The other types cause no call, and CAM_INDEX shows that the type has to
    // match whole, not just by its beginning.
    const std::pair<const char*, int> ignored[] = { { "CAM_IND", 2 }, { "CAM_IND", -1 }, { "MIC_IND", 1 },
        { "MIC_VOL", 1 }, { "MIC_ANR", 0 }, { "CAM_MOD", 1 }, { "CAM_INDEX", 1 } };
    for (const auto& [type, value] : ignored) {
        choose(type, value);
        EXPECT_TRUE(proxy.calls.isEmpty()) << type << " " << value;
    }
    EXPECT_EQ(room->currentCamera().name, "Cam A");

    // Place 1 is the second camera; the switch also becomes the current device and the name stored
    // in the local config.
    choose("CAM_IND", 1);
    ASSERT_EQ(proxy.named("setCameraCtrl").size(), 1);
    EXPECT_TRUE(proxy.named("setCameraCtrl")[0].contains(R"("devicename":"Cam B")"))
        << proxy.calls.join(' ').toStdString();
    EXPECT_EQ(room->currentCamera().name, "Cam B");
    EXPECT_EQ(room->currentCamera().id, "b");
    EXPECT_EQ(CLocalConfig::ShareInstance()->loadCurCameraName(), "Cam B");

    // The current microphone again: the teacher's choice is forced.
    choose("MIC_IND", 0);
    ASSERT_EQ(proxy.named("setMicphoneCtrl").size(), 1);
    EXPECT_TRUE(proxy.named("setMicphoneCtrl")[0].contains(R"("devicename":"Mic A")"));
}
