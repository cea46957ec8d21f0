/*
 * Plays the SDK's part against the facade: the tests start a core, then call the static callbacks
 * with its id and a JSON message or media buffer, or open and close devices. Results show up in
 * two places, the events the receiver records and the analytics lines that qosMessages looks up by
 * event name. Receiver events are posted, so deliver() has to run before they are compared; it
 * also empties the record, so a later deliver() shows only what came since. A message with another
 * core's id gives the receiver nothing, though it may still be reported.
 */
#include "FacadeFixture.h"
#include "OrvaleCoreNotifier.h"
#include "Util.h"

#include <QWidget>

#include <memory>

using namespace signallingtest;

using FacadeDevices = FacadeFixture;

TEST_F(FacadeDevices, DeviceListIsFilteredAndRenamed)
{
    const int id = startCore();
    // Names containing "ManyCam" in upper or lower case are dropped, and so are the two
    // microphones with Chinese names. A name that repeats among those left gets a number, so c3
    // becomes "HD Cam 2" and m5 becomes "Mic 2". The summary puts the count of usable formats
    // after each camera: c1 lists three sizes, one of width 0, which gives 2, and c3 lists none,
    // which gives 0.
    const char* list = R"({"type":"CAPTURE_DEVICE_LIST","data":{
        "cameras":[{"name":"HD Cam","deviceid":"c1","subtype":["yuyv","mjpeg","nv12"],"maxframe":[30,30],
                    "minframe":[5,5],"wh":[{"w":640,"h":480},{"w":0,"h":480},{"w":320,"h":240}]},
                   {"name":"ManyCam Virtual Webcam","deviceid":"c2"},
                   {"name":"my MANYCAM","deviceid":"c4"},
                   {"name":"HD Cam","deviceid":"c3"}],
        "mics":[{"name":"Mic","deviceid":"m1"},{"name":"立体声混音","deviceid":"m2"},{"name":"ManyCam Audio","deviceid":"m3"},
                {"name":"您听到的声音","deviceid":"m4"},{"name":"Mic","deviceid":"m5"}]}})";
    OrvaleWrapper::DeviceCommonCallbackFunc(id, 0, list);
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 10006);
    // The format of width 0 is left out; a format past the end of "maxframe" still counts.
    EXPECT_EQ(got[0].summary, "HD Cam(2)|HD Cam 2(0);Mic|Mic 2");
    EXPECT_EQ(qosMessages("app_device_list"), QStringList { "" });
}

TEST_F(FacadeDevices, OpenResultsAndTeacherCamera)
{
    const int id = startCore();
    // Eight messages give five events. The camera change with state "other", the object without a
    // type and the text that is not JSON give none, while an empty change list counts as the
    // teacher's camera being closed.
    const char* messages[] = {
        R"({"type":"CAPTURE_CAMEAR_OPEN","data":{"mode":"preview"}})",
        R"({"type":"CAPTURE_MICPHONE_CLOSE","data":{}})",
        R"({"type":"CAPTURE_CAMERA_CHANGE","data":[]})",
        R"({"type":"CAPTURE_CAMERA_CHANGE","data":[{"state":"remoteOpen"}]})",
        R"({"type":"CAPTURE_CAMERA_CHANGE","data":[{"state":"other"}]})",
        R"({"type":"SPEAKER_VOLUME","data":{}})",
        R"({"data":{}})",
        "not json",
    };
    for (const char* m : messages)
        OrvaleWrapper::DeviceCommonCallbackFunc(id, 0, m);
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].summary, "CAPTURE_CAMEAR_OPEN;preview");
    EXPECT_EQ(got[1].summary, "CAPTURE_MICPHONE_CLOSE;");
    EXPECT_EQ(got[2].summary, "valid,closed");
    EXPECT_EQ(got[3].summary, "valid,open");
    EXPECT_EQ(got[4].type, 10002);
    // The callback reports before it parses or filters, so even the unreadable text counts here;
    // the device operation line below is written only for the open and close results.
    EXPECT_EQ(qosMessages("app_orvale_DeviceCommonCallbackFunc").size(), 8);
    EXPECT_EQ(qosMessages("app_device_operation"), (QStringList { "CAPTURE_CAMEAR_OPEN", "CAPTURE_MICPHONE_CLOSE" }));

    // Another core: reported, then dropped.
    OrvaleWrapper::DeviceCommonCallbackFunc(id + 1, 0, messages[0]);
    EXPECT_TRUE(deliver().empty());
    EXPECT_EQ(qosMessages("app_orvale_DeviceCommonCallbackFunc").size(), 9);
}

TEST_F(FacadeDevices, OldCoreDestroyedEmitsTheMainWindowNotice)
{
    // The notice needs three things together: an id that is no longer current, a main window, and
    // a readable CORE_DESTROY_SUCCESS. The calls below take them away in turn, so only one of the
    // three made for the old core raises the count.
    int notices = 0;
    const QMetaObject::Connection connection = QObject::connect(OrvaleCoreNotifier::instance(),
        &OrvaleCoreNotifier::signal_naClassCoreDestorySuccess, [&notices] { ++notices; });
    const int old = startCore();
    OrvaleWrapper::DestroyCore();
    // The second InitCore takes the next id, which is what turns the first one into an old core.
    const int id = startCore();
    const char* destroyed = R"({"type":"CORE_DESTROY_SUCCESS","data":""})";

    OrvaleWrapper::AppCoreCommonCallbackFunc(old, 0, destroyed); // no main window yet: nothing to tell
    EXPECT_EQ(notices, 0);
    QWidget window;
    Util_SetMainWindow(&window);
    OrvaleWrapper::AppCoreCommonCallbackFunc(old, 0, destroyed);
    OrvaleWrapper::AppCoreCommonCallbackFunc(old, 0, nullptr);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(deliver().empty());

    // The current core's message is an ordinary core event.
    OrvaleWrapper::AppCoreCommonCallbackFunc(id, 0, R"({"type":"CORE_DESTROY_SUCCESS","data":"d"})");
    OrvaleWrapper::AppCoreCommonCallbackFunc(id, 0, R"({"type":"CORE_INIT_SUCCESS","data":{"x":1}})");
    // The window lives on this test's stack, so the global pointer is cleared before it goes out
    // of scope.
    Util_SetMainWindow(nullptr);
    EXPECT_EQ(notices, 1);
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].summary, "CORE_DESTROY_SUCCESS;d");
    EXPECT_EQ(got[1].summary, "CORE_INIT_SUCCESS;");
    EXPECT_EQ(qosMessages("app_core_common"), (QStringList { "CORE_DESTROY_SUCCESS", "CORE_INIT_SUCCESS" }));
    // Three calls for the old core and two for the current one: each is reported, the null message
    // included.
    EXPECT_EQ(qosMessages("app_orvale_AppCoreCommonCallbackFunc").size(), 5);
    QObject::disconnect(connection);
}

TEST_F(FacadeDevices, RoomType3SettingCloseIsFedOnTheGuiThread)
{
    const int id = startCore(NA_CLASS_TYPE_OWN, 1, 3);
    OrvaleWrapper::OpenVideoSetting({ "Cam", "c1" });
    OrvaleWrapper::CloseVideoSetting();
    OrvaleWrapper::CloseVideoSetting(); // already closed: nothing more
    EXPECT_TRUE(receiver.events.empty()); // not before the close command has gone out
    EXPECT_EQ(proxy.calls.last(),
        QString::number(id).prepend("setCameraCtrl(")
            + R"(,{"action":"devicectrl","devicestatus":false,"setting":true}))");
    // The facade makes this close event itself, as no SDK answers here, and it arrives some time
    // after the call, hence the wait.
    waitUntil([&] { return !receiver.events.empty(); }, 1000);
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 10005);
    EXPECT_EQ(got[0].summary, "CAPTURE_CAMEAR_CLOSE;setting");

    // Other room types wait for the SDK.
    startCore(NA_CLASS_TYPE_OWN, 1, 2);
    OrvaleWrapper::OpenVideoSetting({ "Cam", "c1" });
    OrvaleWrapper::CloseVideoSetting();
    deliverPosted();
    EXPECT_TRUE(deliver().empty());
}

TEST_F(FacadeDevices, RoomType3CloseRacingDestroyAndTheReceiversDeletion)
{
    // The rounds alternate between the two ways a classroom can go away while its close event is
    // still pending: even rounds destroy the core first, odd rounds only delete the receiver.
    for (int round = 0; round < 20; ++round) {
        auto classroom = std::make_unique<EventRecorder>();
        OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 1, 3, classroom.get());
        OrvaleWrapper::OpenVideoSetting({ "Cam", "c1" });
        if (round % 2 == 0) {
            OrvaleWrapper::DestroyCore(); // closes the settings camera, then unregisters
        } else {
            OrvaleWrapper::CloseVideoSetting(); // the classroom goes away without unregistering
        }
        // The receiver has to go before the posted events run; the other way round the close would
        // reach a living object and the race would not be tested.
        classroom.reset();
        deliverPosted();
    }
    // A receiver registered afterwards gets nothing from those closes.
    startCore(NA_CLASS_TYPE_OWN, 1, 3);
    deliverPosted();
    EXPECT_TRUE(deliver().empty());
}

TEST_F(FacadeDevices, MediaLogAndCrashCallbacks)
{
    const int id = startCore();
    // Four bytes without a terminating zero, so the length passed with the frame is the only bound
    // on it.
    char frame[4] = { 'Y', 'U', 'V', '!' };
    OrvaleWrapper::VideoDataCallbackFunc(id, "CAPTURE_VIDEO_REMOTE_DATA", "", frame, 4, 320, 240, 0);
    frame[0] = 'X'; // the event holds its own copy
    // Video without a buffer is dropped, whereas the audio call below also passes null and still
    // gives an event with its size and last number.
    OrvaleWrapper::VideoDataCallbackFunc(id, "CAPTURE_VIDEO_PREVIEW_DATA", "", nullptr, 4, 320, 240, 0);
    OrvaleWrapper::VideoDataCallbackFunc(id + 1, "CAPTURE_VIDEO_REMOTE_DATA", "", frame, 4, 320, 240, 0);
    OrvaleWrapper::AudioDataCallbackFunc(id, "AUDIO", "h", nullptr, 960, 42);
    OrvaleWrapper::AudioDataCallbackFunc(id + 1, "AUDIO", "h", nullptr, 960, 42);
    // The analytics record is the JSON after the bar in "msg". It is taken only because "z"
    // carries the "[info]:SC|" mark; the next call has the same shape without "z" and leaves no
    // line.
    OrvaleWrapper::AppLogCommonCallbackFunc(
        id, 0, R"({"data":{"msg":"x|{\"event_id\":\"app_sdk_line\",\"sender\":\"room\"}"},"z":"[info]:SC|"})");
    OrvaleWrapper::AppLogCommonCallbackFunc(id, 0, R"({"data":{"msg":"x|{\"event_id\":\"app_never\"}"}})");
    OrvaleWrapper::AppNetworkCommonCallbackFunc(id, 0, "{}");
    // The crash callback takes no core id; it gives the receiver event 9022 and writes an
    // analytics line of its own.
    OrvaleWrapper::onOrvaleSdkProcessCrash();
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].summary, "CAPTURE_VIDEO_REMOTE_DATA,320,240,YU");
    EXPECT_EQ(got[1].summary, "AUDIO,960,42");
    EXPECT_EQ(got[2].type, 9022);
    EXPECT_EQ(qosMessages("app_sdk_line"), QStringList { "room" });
    EXPECT_TRUE(qosMessages("app_never").isEmpty());
    EXPECT_EQ(qosMessages("app_orvale_sdk_crash"), QStringList { "" });
    // The media reports come once per process.
    EXPECT_LE(qosMessages("app_orvale_VideoDataCallbackFunc").size(), 1);
    EXPECT_LE(qosMessages("app_orvale_AudioDataCallbackFunc").size(), 1);
}
