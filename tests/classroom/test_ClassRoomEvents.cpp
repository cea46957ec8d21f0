/*
 * Drives a classroom screen through posted events and reads the outcome from its state, its
 * signals and the recorded core calls. Qt owns an event once it is posted, and the screen sees
 * nothing until deliverPosted runs, so the checks come after that call. Stars move a limited
 * counter, device lists are passed on, and other types must change nothing.
 */
#include "ClassRoomFixture.h"
#include "DeviceCommonCBEvent.h"
#include "DeviceListCBEvent.h"

namespace {

void postStar(ClassRoom* room, bool added)
{
    auto* event = new StarEvent;
    event->added = added;
    QCoreApplication::postEvent(room, event);
}

} // namespace

TEST_F(ClassRoomFixture, StarEventsCountFromZeroToFive)
{
    // One event more than the limit: the sixth must leave the count at 5, and on the way down the
    // sixth must leave it at 0.
    for (int i = 0; i < 6; ++i)
        postStar(room.get(), true);
    signallingtest::deliverPosted();
    EXPECT_EQ(room->starNum(), 5);
    EXPECT_TRUE(form()->star5->styleSheet().contains("star_light.png"));
    for (int i = 0; i < 6; ++i)
        postStar(room.get(), false);
    signallingtest::deliverPosted();
    EXPECT_EQ(room->starNum(), 0);
    EXPECT_TRUE(form()->star1->styleSheet().contains("star_grey.png"));
    EXPECT_EQ(room->starEffects(), nullptr); // taking a star away animates nothing
}

TEST_F(ClassRoomFixture, DeviceListEventHandsTheListsOn)
{
    QStringList seen;
    QObject::connect(room.get(), &ClassRoom::signal_getDeviceList, [&](CameraListInfo cameras, MicListInfo mics) {
        for (const auto& c : cameras.devices)
            seen << c->name;
        for (const auto& m : mics.devices)
            seen << m->name;
    });
    auto* lists = new DeviceListCBEvent;
    auto camera = std::make_shared<__tagCameraInfo>();
    camera->name = "Cam A";
    lists->cameras.AddCameraInfo(camera);
    auto mic = std::make_shared<__tagMicInfo>();
    mic->name = "Mic A";
    lists->microphones.AddMicInfo(mic);
    QCoreApplication::postEvent(room.get(), lists);
    signallingtest::deliverPosted();
    // The cameras are read first in the slot, so this order is fixed.
    EXPECT_EQ(seen, (QStringList { "Cam A", "Mic A" }));
}

TEST_F(ClassRoomFixture, DeviceMessagesAndUnknownTypesAreNeverActedOn)
{
    int lists = 0;
    QObject::connect(room.get(), &ClassRoom::signal_getDeviceList, [&] { ++lists; });
    auto* device = new DeviceCommonCBEvent;
    device->type = "CAPTURE_CAMEAR_OPEN";
    QCoreApplication::postEvent(room.get(), device);
    QCoreApplication::postEvent(room.get(), new QEvent(static_cast<QEvent::Type>(9999)));
    QCoreApplication::postEvent(room.get(), new QEvent(static_cast<QEvent::Type>(10008)));
    signallingtest::deliverPosted();
    EXPECT_EQ(lists, 0);
    EXPECT_EQ(room->starNum(), 0);
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_CLOSED);
    // Even a message about opening the camera must not cause a call to the core.
    EXPECT_TRUE(proxy.calls.isEmpty());
}
