/*
 * Checks how device reports in JSON become camera and microphone lists. Both parsers replace the
 * contents of the list they are given, leave out virtual or loop-back devices by name, and keep
 * the order of the report. The lists can then be searched by device name.
 */
#include "ParseJson.h"

#include <gtest/gtest.h>

TEST(DeviceListParsers, CamerasWithFormatsSkippingVirtualOnes)
{
    // Entry n of subtype belongs to entry n of maxframe, minframe and wh, and these arrays may be
    // shorter: nv12 is entry 3, but maxframe ends at entry 2. The second HD Cam gives subtype as
    // plain text instead of an array and so ends up without formats.
    const std::string report = R"({"type":"CAPTURE_DEVICE_LIST","data":{"cameras":[
        {"name":"HD Cam","deviceid":"c1","subtype":["yuyv","yuyv","mjpeg","nv12"],"maxframe":[30,30,60],
         "minframe":[5,5],"wh":[{"w":640,"h":480},{"w":640,"h":480},{"w":0,"h":720},{"w":320,"h":240}]},
        {"name":"My ManyCam Source","deviceid":"v1"},
        {"name":"VDeskCam","deviceid":"v2"},
        {"name":"HD Cam","deviceid":"c2","subtype":"yuyv"},
        {"name":"Plain","deviceid":"c3"}]}})";
    __tagCameraListInfo cameras;
    cameras.AddCameraInfo(std::make_shared<__tagCameraInfo>()); // emptied first
    ParseJson::parseCameraInfoFromJson(report, cameras);
    ASSERT_EQ(cameras.devices.size(), 3u);
    const auto& first = cameras.devices[0];
    EXPECT_EQ(first->name, "HD Cam");
    EXPECT_EQ(first->id, "c1");
    // The repeated yuyv format is stored once; mjpeg has width 0; nv12 has no frame rates (index outside).
    ASSERT_EQ(first->formats.size(), 2u);
    auto yuyv = first->formats.find("yuyv");
    ASSERT_NE(yuyv, first->formats.end());
    EXPECT_EQ(yuyv->second->width, 640);
    EXPECT_EQ(yuyv->second->maxFrameRate, 30.0f);
    EXPECT_EQ(yuyv->second->minFrameRate, 5.0f);
    auto nv12 = first->formats.find("nv12");
    ASSERT_NE(nv12, first->formats.end());
    EXPECT_EQ(nv12->second->maxFrameRate, 0.0f);
    // The repeated name gets a number, which keeps the two cameras apart in a search by name.
    EXPECT_EQ(cameras.devices[1]->name, "HD Cam 2");
    EXPECT_TRUE(cameras.devices[1]->formats.empty());
    EXPECT_TRUE(cameras.findCameraInfo("Plain"));

    // Unreadable text still empties the list, so no devices from an earlier report remain.
    ParseJson::parseCameraInfoFromJson("not json", cameras);
    EXPECT_TRUE(cameras.devices.empty());
}

TEST(DeviceListParsers, MicrophonesSkippingMixingAndLoopBackDevices)
{
    const std::string report = R"({"data":{"mics":[{"name":"Built-in","deviceid":"m1"},{"name":"MANYCAM audio"},)"
                               R"({"name":"立体声混音"},{"name":"您听到的声音"},{"name":"USB Mic","deviceid":"m2"}]}})";
    __tagMicListInfo mics;
    // Parsing the same report twice must give two microphones, not four.
    for (int i = 0; i < 2; ++i)
        ParseJson::parseMicInfoFromJson(report, mics);
    ASSERT_EQ(mics.devices.size(), 2u);
    EXPECT_EQ(mics.devices[0]->name, "Built-in");
    EXPECT_EQ(mics.devices[1]->id, "m2");
    EXPECT_TRUE(mics.findMicInfo("USB Mic"));
}
