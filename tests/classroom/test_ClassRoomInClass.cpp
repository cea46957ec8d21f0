#include "AudioDataCBEvent.h"
#include "CCameraMaskWidget.h"
#include "ChatBox.h"
#include "ChatMsgInfoEvent.h"
#include "ClassRoomFixture.h"
#include "ClassVideoWidget.h"
#include "LocalCameraDefaultWidget.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RemoteCameraMaskWidget.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "VideoDataCBEvent.h"

#include <QListWidget>

#include <vector>

using signallingtest::deliverPosted;
using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// One frame of the line's format: I420 320x240 on the own line, RGB 240x160 on the vendor line (both 115,200 bytes).
void postFrame(ClassRoom* room, const char* type, bool ownLine)
{
    auto* frame = new VideoDataCBEvent;
    frame->type = type;
    frame->width = ownLine ? 320 : 240;
    frame->height = ownLine ? 240 : 160;
    const std::vector<char> bytes(115200, 0x40);
    frame->copyFrame(bytes.data(), static_cast<unsigned>(bytes.size()));
    QCoreApplication::postEvent(room, frame);
}

void postTeacherDevice(ClassRoom* room, bool valid, bool open)
{
    auto* event = new TeacherDeviceOpenCBEvent;
    event->valid = valid;
    event->open = open;
    QCoreApplication::postEvent(room, event);
}

template <typename Event> void postPartner(ClassRoom* room, int role, bool online, const QString& name = "Ms Lin")
{
    auto* event = new Event;
    event->member.role = role;
    event->member.online = online;
    event->member.username = name;
    event->member.uid = "u" + QString::number(role);
    QCoreApplication::postEvent(room, event);
}

void postVolume(ClassRoom* room, unsigned volume)
{
    auto* event = new AudioDataCBEvent;
    event->volume = volume;
    QCoreApplication::postEvent(room, event);
    deliverPosted();
}

} // namespace

using ClassRoomInClass = ClassRoomFixture;

TEST_F(ClassRoomInClass, PartnersEnterAndTheTeacherLeaves)
{
    postPartner<PartnerEnterRoomEvent>(room.get(), 1, true);
    postPartner<PartnerEnterRoomEvent>(room.get(), 2, true, "Xiao Ming");
    deliverPosted();
    EXPECT_TRUE(form()->remoteDefault->isOnline());
    EXPECT_EQ(room->classInfo().alias, "Xiao Ming");

    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    postPartner<PartnerLeaveRoomEvent>(room.get(), 1, true); // still online: nothing changes
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteOpengl);
    EXPECT_TRUE(room->remoteVideoWatchRunning());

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
    const int rows = room->chatBox()->chatList()->count();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(qosMessages("app_chat"), (QStringList { "ChatMsgEvent", "ChatMsgEvent" }));
}

TEST_F(ClassRoomInClass, OwnLineTeacherFramesAreWatched)
{
    room->show();
    for (int i = 0; i < 100; ++i)
        postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteOpengl);
    EXPECT_TRUE(form()->remoteOpengl->hasFrame());
    EXPECT_TRUE(room->remoteCameraMask()->isVisible());
    EXPECT_EQ(room->remoteVideoStatus(), 3);

    // The watch (50 ms under the test clock) brings the placeholder back, through one connection only.
    ASSERT_TRUE(waitUntil([&] { return room->remoteVideoStatus() == 0; }));
    deliverPosted();
    EXPECT_EQ(room->remoteVideoWatchRuns(), 1);
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
    EXPECT_FALSE(room->remoteVideoWatchRunning());
}

TEST_F(ClassRoomInClass, VendorLineShowsTheTeacherOnlyWhileTheCameraIsOpen)
{
    room->setLineType(NA_CLASS_TYPE_DBY);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", false);
    deliverPosted();
    EXPECT_FALSE(room->remoteVideoWatchRunning());
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);

    postTeacherDevice(room.get(), false, true); // not valid: ignored
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", false);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);

    postTeacherDevice(room.get(), true, true);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", false);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteOpengl);
    EXPECT_TRUE(form()->remoteOpengl->hasFrame()); // RGB of the vendor line accepted
    EXPECT_FALSE(room->remoteVideoWatchRunning());

    postTeacherDevice(room.get(), true, false);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
    EXPECT_EQ(room->remoteVideoStatus(), 0);
}

TEST_F(ClassRoomInClass, OwnCameraFramesShowOnlyWhileTheCameraIsOpen)
{
    postFrame(room.get(), "CAPTURE_VIDEO_LOCAL_DATA", true);
    postFrame(room.get(), "CAPTURE_VIDEO_SETTING_DATA", true); // no settings dialog: dropped
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localDefault);
    EXPECT_FALSE(form()->remoteOpengl->hasFrame());

    room->setVideoStatus(DEVICE_STATUS_OPEN);
    postFrame(room.get(), "CAPTURE_VIDEO_LOCAL_DATA", true);
    deliverPosted();
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localOpengl);
    EXPECT_TRUE(form()->localOpengl->hasFrame());
}

TEST_F(ClassRoomInClass, VolumeIsTheMeanOfTheRingEveryMoreThan150Ms)
{
    const int unshown = room->cameraMask()->volume();
    postVolume(room.get(), 1000); // starts the clock, shows nothing
    EXPECT_EQ(room->cameraMask()->volume(), unshown);
    now += 150;
    postVolume(room.get(), 1500);
    EXPECT_EQ(room->cameraMask()->volume(), unshown);
    now += 1;
    postVolume(room.get(), 500);
    EXPECT_EQ(room->cameraMask()->volume(), (1000 + 1500 + 500) / 5 / 25); // unwritten places count 0
    // The ring wraps after five levels.
    for (unsigned level : { 2500u, 2500u, 2500u })
        postVolume(room.get(), level);
    now += 151;
    postVolume(room.get(), 2500);
    EXPECT_EQ(room->cameraMask()->volume(), (2500 * 4 + 500) / 5 / 25);
}

TEST_F(ClassRoomInClass, InClassEventsAreDroppedWhileStopping)
{
    room->setStopping(true);
    postFrame(room.get(), "CAPTURE_VIDEO_REMOTE_DATA", true);
    QCoreApplication::postEvent(room.get(), new ChatMsgInfoEvent);
    deliverPosted();
    EXPECT_FALSE(room->remoteVideoWatchRunning());
    EXPECT_TRUE(qosMessages("app_chat").isEmpty());
}
