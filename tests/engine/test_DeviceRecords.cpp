/*
 * Checks the device records and the two lists that collect them: how a repeated name gets a
 * number, how a device is found by its display name, and how a camera groups its supported formats
 * by subtype. Small factories build shared records, which the tests hand to a list or a camera and
 * then read back through the public containers. No list or camera is shared between tests.
 */
#include "CameraListInfo.h"
#include "MicListInfo.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::shared_ptr<__tagCameraInfo> camera(const QString& name, const QString& id)
{
    auto c = std::make_shared<__tagCameraInfo>();
    c->name = name;
    c->id = id;
    return c;
}

std::shared_ptr<__tagMicInfo> mic(const QString& name, const QString& id)
{
    auto m = std::make_shared<__tagMicInfo>();
    m->name = name;
    m->id = id;
    return m;
}

std::shared_ptr<__tagSupportCameraFormat> format(int w, int h, float minRate, float maxRate, const QString& subtype)
{
    auto f = std::make_shared<__tagSupportCameraFormat>();
    f->width = w;
    f->height = h;
    f->minFrameRate = minRate;
    f->maxFrameRate = maxRate;
    f->subtype = subtype;
    return f;
}

// Reads the names in the order of the device container, so one comparison checks both the
// numbering and the order of arrival.
QStringList names(const __tagCameraListInfo& list)
{
    QStringList out;
    for (const auto& d : list.devices)
        out << d->name;
    return out;
}

} // namespace

TEST(DeviceBase, NameComesBeforeIdAndTravelsAsMetaType)
{
    // Brace initialisation fills the members in declaration order. Both are texts, so a swap of
    // name and id would still compile and only these checks would show it.
    __tagDeviceBase d { QStringLiteral("FaceTime HD"), QStringLiteral("0x1") };
    EXPECT_EQ(d.name, "FaceTime HD");
    EXPECT_EQ(d.id, "0x1");
    const int id = qRegisterMetaType<DeviceBase>("DeviceBase");
    // Registers the reference spelling as well; the lookup below must still give the id of the
    // plain name.
    qRegisterMetaType<DeviceBase>("DeviceBase&");
    EXPECT_EQ(QMetaType::type("DeviceBase"), id);
    const QVariant v = QVariant::fromValue(d);
    EXPECT_EQ(v.value<DeviceBase>().id, "0x1");
}

TEST(CameraListInfo, RepeatedNamesAreNumberedInOrderAndFoundByDisplayName)
{
    __tagCameraListInfo list;
    list.AddCameraInfo(camera("N", "a"));
    list.AddCameraInfo(camera("N", "b"));
    list.AddCameraInfo(camera("N", "c"));
    list.AddCameraInfo(camera("N", "d"));
    list.AddCameraInfo(camera("Other", "e"));
    list.AddCameraInfo(nullptr);
    // The null record adds nothing: six calls leave five names. The first holder keeps the bare
    // name and later ones get their place as a suffix, so the device with id "c" is found as "N
    // 3".
    EXPECT_EQ(names(list), QStringList({ "N", "N 2", "N 3", "N 4", "Other" }));
    ASSERT_TRUE(list.findCameraInfo("N"));
    EXPECT_EQ(list.findCameraInfo("N")->id, "a");
    EXPECT_EQ(list.findCameraInfo("N 3")->id, "c");
    EXPECT_FALSE(list.findCameraInfo("missing"));
}

TEST(MicListInfo, SameNameAndIdIsKeptTwiceWithoutRenaming)
{
    __tagMicListInfo list;
    list.AddMicInfo(mic("Mic", "1"));
    list.AddMicInfo(mic("Mic", "1"));
    // An equal id marks the second report as the same device: devices keeps both entries, but no
    // number is added and byName has a single key.
    EXPECT_EQ(list.devices.size(), 2u);
    EXPECT_EQ(list.byName.size(), 1u);
    EXPECT_EQ(list.devices[1]->name, "Mic");
}

// A new report after Clear must give the same display names and no stale entries, for both kinds of list.
TEST(DeviceLists, ClearStartsAFreshReport)
{
    __tagCameraListInfo cameras;
    __tagMicListInfo mics;
    // The second round adds the same devices again, so anything left behind by the first would
    // show as an extra name or a wrong count.
    for (int round = 0; round < 2; ++round) {
        cameras.Clear();
        mics.Clear();
        cameras.AddCameraInfo(camera("N", "a"));
        cameras.AddCameraInfo(camera("N", "b"));
        mics.AddMicInfo(mic("M", "1"));
        mics.AddMicInfo(mic("M", "2"));
    }
    EXPECT_EQ(names(cameras), QStringList({ "N", "N 2" }));
    ASSERT_EQ(mics.devices.size(), 2u);
    EXPECT_EQ(mics.devices[1]->name, "M 2");
    EXPECT_TRUE(mics.findMicInfo("M 2"));
}

TEST(CameraInfo, FormatsAreGroupedBySubtypeWithoutRepeats)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    __tagCameraInfo cam;
    EXPECT_FALSE(cam.AddSupportCameraFormat(nullptr));
    EXPECT_FALSE(cam.AddSupportCameraFormat(format(640, 480, 5, 30, "")));
    EXPECT_TRUE(cam.AddSupportCameraFormat(format(640, 480, 5, 30, "yuyv")));
    EXPECT_TRUE(cam.AddSupportCameraFormat(format(640, 480, 5, 30, "yuyv"))); // a repeat counts, is not stored
    EXPECT_TRUE(cam.AddSupportCameraFormat(format(640, 480, 5, 60, "yuyv"))); // differs in the maximum rate
    EXPECT_TRUE(cam.AddSupportCameraFormat(format(320, 240, 5, 30, "mjpeg")));
    EXPECT_TRUE(cam.AddSupportCameraFormat(format(1, 1, nan, nan, "nv12")));
    EXPECT_TRUE(cam.AddSupportCameraFormat(format(1, 1, nan, nan, "nv12"))); // NaN is never equal
    // Six calls were accepted but five formats are stored: two yuyv, one mjpeg and two nv12.
    EXPECT_EQ(cam.formats.size(), 5u);
    // The container is ordered by subtype, so mjpeg comes first although yuyv was added earlier.
    EXPECT_EQ(cam.formats.begin()->first, "mjpeg");
    auto yuyv = cam.formats.equal_range("yuyv");
    ASSERT_EQ(std::distance(yuyv.first, yuyv.second), 2);
    // Within one subtype the order of insertion is kept: the maximum of 30 comes before 60.
    EXPECT_EQ(yuyv.first->second->maxFrameRate, 30.0f);
    EXPECT_TRUE(cam.HasSupportCameraFormat(format(320, 240, 5, 30, "mjpeg")));
    EXPECT_FALSE(cam.HasSupportCameraFormat(format(320, 240, 5, 30, "")));
    cam.Clear();
    EXPECT_TRUE(cam.formats.empty());
}
