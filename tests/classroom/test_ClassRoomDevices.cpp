// The classroom's own camera and microphone: the choice on every device list (events 10006), the open and
// close results (events 10005), the device switch, the device error notice and the settings dialog.
#include "CCameraMaskWidget.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "CameraOpenError.h"
#include "ClassRoomFixture.h"
#include "CustomCombox.h"
#include "DeviceListCBEvent.h"
#include "DeviceOpenCBEvent.h"
#include "DialogDeviceSetting.h"
#include "OrvaleWrapper.h"
#include "SettingVideo.h"
#include "WindowHandler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace {

using Devices = QList<QPair<QString, QString>>;

// Fixture for tests that drive a ClassRoom from both ends: device lists and open or close results
// go in as posted Qt events, and the device commands come out as calls recorded by the proxy.
// commands() reads and empties that record, so each check covers just what was sent since the
// previous read. A test can play the SDK by hand with postResult(), or start runSdk(), after which
// the timer empties the record and the test has to look in `sent` instead.
class ClassRoomDevices : public ClassRoomFixture
{
protected:
    void SetUp() override
    {
        ClassRoomFixture::SetUp();
        OrvaleWrapper::setProxyForTests(&proxy);
        OrvaleWrapper::DestroyCore();
        // Drops whatever the set-up above recorded, so that the first commands() of a test holds
        // just that test's own commands.
        proxy.calls.clear();
    }
    void TearDown() override
    {
        // The timer's handler reads the proxy and posts to the room, so it has to stop before the
        // base class tears the room down.
        sdk.stop();
        ClassRoomFixture::TearDown();
        OrvaleWrapper::DestroyCore();
    }

    // From now on the device commands pile up in `sent` as the SDK takes them, and each goes to `answer`,
    // which by default answers a close with its close result.
    void runSdk()
    {
        // Each call adds another connection to the same timer, so a test should call this once,
        // even if it loops over several cases.
        QObject::connect(&sdk, &QTimer::timeout, [this] {
            for (const QString& command : commands()) {
                sent << command;
                answer(command);
            }
        });
        // With an interval of 0 the timer fires whenever the running event loop has nothing else
        // to do. That includes a loop nested inside a room method, which is how a switch waiting
        // for its close result gets answered.
        sdk.start(0);
    }
    // Commands of the settings role, such as "cam:set-close", match neither branch, so a test
    // posts their results itself. The check of `room` matters because some tests release it while
    // the timer is still running. A test may replace this function to react differently.
    std::function<void(const QString&)> answer = [this](const QString& command) {
        if (room && command == "cam:close")
            postResult("CAPTURE_CAMEAR_CLOSE");
        else if (room && command == "mic:close")
            postResult("CAPTURE_MICPHONE_CLOSE");
    };
    QTimer sdk;
    QStringList sent;
    // The class's own commands among `sent`, without the settings preview's.
    QStringList sentForTheClass() const
    {
        QStringList out;
        // For example "cam:set-open:b" and "mic:list" are dropped, while "cam:open:b" and
        // "mic:close" stay.
        for (const QString& command : sent)
            if (!command.contains(":set-") && !command.endsWith(":list"))
                out << command;
        return out;
    }

    // Each pair is a name followed by an id. The list is delivered before this returns, so the
    // caller can check the room's reaction at once.
    void postLists(const Devices& cameras, const Devices& mics)
    {
        auto* lists = new DeviceListCBEvent;
        for (const auto& d : cameras) {
            auto camera = std::make_shared<__tagCameraInfo>();
            camera->name = d.first;
            camera->id = d.second;
            lists->cameras.AddCameraInfo(camera);
        }
        for (const auto& d : mics) {
            auto mic = std::make_shared<__tagMicInfo>();
            mic->name = d.first;
            mic->id = d.second;
            lists->microphones.AddMicInfo(mic);
        }
        // Qt owns the event from here and deletes it after delivery, so it must be on the heap and
        // must not be touched again.
        QCoreApplication::postEvent(room.get(), lists);
        signallingtest::deliverPosted();
    }

    // The class's camera "Cam A" and microphone "Mic A" are open.
    void openClassDevices()
    {
        room->setCurrentDevices({ "Cam A", "a" }, { "Mic A", "ma" });
        OrvaleWrapper::OpenVideoLocal(room->currentCamera());
        OrvaleWrapper::OpenAudioLocal(room->currentMic());
        room->setVideoStatus(DEVICE_STATUS_OPEN);
        room->setMicStatus(DEVICE_STATUS_OPEN);
        // Throws away the two open commands just sent. The statuses were set directly, without
        // open results, so nothing is left pending.
        commands();
    }

    // Only posts the result; the room sees it when the event loop next runs or when the test calls
    // deliverPosted(). This lets a result be queued from inside a wait. The default mode "preview"
    // addresses the class's own devices, "setting" the dialog's preview.
    void postResult(const char* type, const char* mode = "preview")
    {
        auto* result = new DeviceOpenCBEvent;
        result->type = type;
        result->mode = mode;
        QCoreApplication::postEvent(room.get(), result);
    }

    // Returns the matching lines logged so far, including those of earlier steps, so a caller that
    // wants new lines has to remember the count and skip that many.
    static QStringList waitLines()
    {
        // Flushed first so that lines still held by the logger are there to be read.
        CLocalLog::ShareInstance()->flush();
        return signallingtest::qosMessages("app_ui_log").filter("waiting close");
    }

    // The device commands since the last call, shortened: "cam:open:<id>", "cam:close", "mic:open:<id>", ...; the
    // settings role's commands as "cam:set-open:<id>", ...
    QStringList commands()
    {
        QStringList out;
        for (const QString& call : proxy.calls) {
            const bool camera = call.startsWith("setCameraCtrl(");
            if (!camera && !call.startsWith("setMicphoneCtrl("))
                continue;
            // A recorded call has the form name(first,json). Everything after the first comma,
            // less the closing bracket, is the JSON, so this relies on the first argument
            // containing no comma.
            const QString json = call.mid(call.indexOf(',') + 1).chopped(1);
            const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
            // The mere presence of the "setting" key marks the settings role; its value is not
            // looked at. A camera open for id "b" becomes "cam:set-open:b" with the key and
            // "cam:open:b" without it.
            const QString kind = QString(camera ? "cam:" : "mic:") + (o.contains("setting") ? "set-" : "");
            // Tested before the status, because otherwise a list request without a true
            // devicestatus would be reported as a close.
            if (o.value("action").toString() == "devicelist")
                out << kind + "list";
            else if (o.value("devicestatus").toBool())
                out << kind + "open:" + o.value("deviceindex").toString();
            else
                out << kind + "close";
        }
        proxy.calls.clear();
        return out;
    }

    // Any key other than "camera" reads the microphone name; the tests pass "micphone".
    static QString saved(const char* key)
    {
        CLocalConfig* config = CLocalConfig::ShareInstance();
        return QLatin1String(key) == QLatin1String("camera") ? config->loadCurCameraName() : config->loadCurMicName();
    }
};

} // namespace

// Covers the choice made when a list arrives: the current device if the list has its name,
// otherwise the first entry. The chosen name is saved and, if an open was asked for, the device is
// opened.
TEST_F(ClassRoomDevices, ListsChooseRememberedOrFirstDevices)
{
    room->setVideoStatus(DEVICE_STATUS_OPEN_ASKED);
    room->setMicStatus(DEVICE_STATUS_OPEN_ASKED);
    // The ids are left empty so that "a" can only come from the list. "Cam A" stands second there,
    // so simply taking the first entry would give "b" and fail; "Mic Z" is absent, so the
    // microphone falls back to "Mic A".
    room->setCurrentDevices({ "Cam A", "" }, { "Mic Z", "" });
    CLocalConfig::ShareInstance()->saveCurCameraName("Cam A");
    postLists({ { "Cam B", "b" }, { "Cam A", "a" } }, { { "Mic A", "ma" } });
    EXPECT_EQ(room->currentCamera().id, "a");
    EXPECT_EQ(saved("camera"), "Cam A");
    EXPECT_EQ(room->currentMic().name, "Mic A");
    EXPECT_EQ(saved("micphone"), "Mic A");
    // The order counts: the microphone's open goes out before the camera's.
    EXPECT_EQ(commands(), (QStringList { "mic:open:ma", "cam:open:a" }));
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPENING);
    EXPECT_EQ(room->micStatus(), DEVICE_STATUS_OPENING);
    EXPECT_EQ(room->deviceErrorNotice(), nullptr);

    // The open camera vanishes from a list of two others: closed, and in the same handling the first one opens.
    room->slot_openVideoResult("CAPTURE_CAMEAR_OPEN");
    room->slot_openAudioResult("CAPTURE_MICPHONE_OPEN");
    QSignalSpy cameraWaits(room.get(), &ClassRoom::signal_Waiting_CloseVideo_Finished);
    // No close result is posted here, yet both camera commands are expected: replacing a vanished
    // device does not wait as switchCurrentDevice() does. "Mic A" is still listed, so the
    // microphone stays open and gets no command.
    postLists({ { "Cam C", "c" }, { "Cam D", "d" } }, { { "Mic A", "ma" } });
    EXPECT_EQ(commands(), (QStringList { "cam:close", "cam:open:c" }));
    EXPECT_EQ(room->currentCamera().id, "c");
    EXPECT_EQ(saved("camera"), "Cam C");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPENING);
    EXPECT_EQ(cameraWaits.size(), 2) << "5, then 2";
    EXPECT_EQ(room->micStatus(), DEVICE_STATUS_OPEN);

    // Only Cam B: taken and remembered.
    room->setVideoStatus(DEVICE_STATUS_OPEN_ASKED);
    postLists({ { "Cam B", "b" } }, { { "Mic A", "ma" } });
    EXPECT_EQ(saved("camera"), "Cam B");
    EXPECT_EQ(commands(), QStringList { "cam:open:b" });
}

TEST_F(ClassRoomDevices, EmptyListsShowTheNoticeWithTheirText)
{
    struct Case
    {
        // If false, the list holds a camera and no open was asked for it, so the notice names the
        // microphone alone. If true, both lists are empty and both devices were asked for, so it
        // names both.
        bool cameraAsked;
        QString first;
    };
    for (const Case& c : { Case { false, "检测到当前麦克风异常，为不影响上课，建议您" },
             Case { true, "检测到当前麦克风和摄像头均异常，为不影响上" } }) {
        room->setMicStatus(DEVICE_STATUS_OPEN_ASKED);
        if (c.cameraAsked)
            room->setVideoStatus(DEVICE_STATUS_OPEN_ASKED);
        postLists(c.cameraAsked ? Devices {} : Devices { { "Cam", "c" } }, {});
        EXPECT_EQ(room->micStatus(), DEVICE_STATUS_UNAVAILABLE);
        ASSERT_NE(room->deviceErrorNotice(), nullptr);
        EXPECT_EQ(room->deviceErrorNotice()->firstLine()->text(), c.first);
        EXPECT_EQ(room->deviceErrorNotice()->property("cam_error").toBool(), c.cameraAsked);
        // The notice has to be gone before the next round, and the check after the loop expects a
        // null pointer, which a notice left over from the last case would spoil.
        room->deviceErrorNotice()->close();
        signallingtest::deliverPosted();
    }
    // A pending remote-control request gets the lists and no notice.
    room->setMicStatus(DEVICE_STATUS_OPEN_ASKED);
    room->setRemoteControlRequest("teacher-1", "local-7");
    postLists({}, {});
    EXPECT_EQ(room->deviceErrorNotice(), nullptr);
    CLocalLog::ShareInstance()->flush();
    EXPECT_TRUE(signallingtest::qosMessages("app_call_send_signal_msg").contains("SEND_REMOTE_DEVICE_LIST"));
}

// Feeds results straight into the slots and follows the statuses. A close result counts only for a
// device that is not already unavailable, and only then ends a wait.
TEST_F(ClassRoomDevices, ResultsMoveTheStatusesAndEndTheWaits)
{
    QSignalSpy cameraWaits(room.get(), &ClassRoom::signal_Waiting_CloseVideo_Finished);
    QSignalSpy micWaits(room.get(), &ClassRoom::signal_Waiting_CloseMic_Finished);
    room->setVideoStatus(DEVICE_STATUS_UNAVAILABLE);
    room->slot_openVideoResult("CAPTURE_CAMEAR_CLOSE");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_UNAVAILABLE);
    EXPECT_EQ(cameraWaits.size(), 0);
    room->slot_openVideoResult("CAPTURE_CAMEAR_OPEN");
    // This error leaves an open camera open, unlike CAPTURE_CAMEAR_OPEN_ERROR further down, which
    // makes it unavailable.
    room->slot_openVideoResult("CAPTURE_CAMEAR_CORED_ERROR");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPEN);
    room->slot_openVideoResult("CAPTURE_CAMEAR_CLOSE");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_CLOSED);
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localDefault);
    EXPECT_EQ(cameraWaits.size(), 1);

    room->slot_openAudioResult("CAPTURE_MICPHONE_OPEN");
    EXPECT_EQ(micWaits.size(), 0);
    room->slot_openAudioResult("CAPTURE_MICPHONE_CLOSE");
    // The two kinds differ here: a closed camera ends as CLOSED, a closed microphone as
    // UNAVAILABLE. That is why the second close result below is ignored and the count stays at 1.
    EXPECT_EQ(room->micStatus(), DEVICE_STATUS_UNAVAILABLE);
    EXPECT_EQ(micWaits.size(), 1);
    room->slot_openAudioResult("CAPTURE_MICPHONE_CLOSE");
    EXPECT_EQ(micWaits.size(), 1);

    room->slot_openVideoResult("CAPTURE_CAMEAR_OPEN_ERROR");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_UNAVAILABLE);
    ASSERT_NE(room->deviceErrorNotice(), nullptr);
    // The microphone is UNAVAILABLE too at this point, but through a close and not a failed open,
    // so the notice names just the camera.
    EXPECT_EQ(room->deviceErrorNotice()->firstLine()->text(), "检测到当前摄像头异常，为不影响上课，建议您");
}

TEST_F(ClassRoomDevices, BothOpenErrorsShowTheNoticeForBothAndItsButtonTheMicrophoneTab)
{
    room->setVideoStatus(DEVICE_STATUS_OPENING);
    room->setMicStatus(DEVICE_STATUS_OPENING);
    // Both failures are queued before either is delivered, so the notice examined below has seen
    // the two of them and must carry both flags.
    postResult("CAPTURE_MICPHONE_OPEN_ERROR");
    postResult("CAPTURE_CAMEAR_OPEN_ERROR");
    signallingtest::deliverPosted();
    CameraOpenError* notice = room->deviceErrorNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->firstLine()->text(), "检测到当前麦克风和摄像头均异常，为不影响上");
    EXPECT_TRUE(notice->property("cam_error").toBool());
    EXPECT_TRUE(notice->property("mic_error").toBool());
    notice->settingButton()->click();
    signallingtest::deliverPosted();
    ASSERT_NE(room->deviceSettingDialog(), nullptr);
    EXPECT_EQ(room->deviceSettingDialog()->stackedWidget()->currentIndex(), 0) << "the microphone tab";
    EXPECT_EQ(room->deviceErrorNotice(), nullptr);

    // A later failure, once the notice was closed, names only itself.
    postResult("CAPTURE_CAMEAR_OPEN_ERROR");
    signallingtest::deliverPosted();
    ASSERT_NE(room->deviceErrorNotice(), nullptr);
    EXPECT_EQ(room->deviceErrorNotice()->firstLine()->text(), "检测到当前摄像头异常，为不影响上课，建议您");
}

// While a newly opened settings dialog is up, the first list still chooses and saves the devices
// but sends no open for the class. The same list a second time lets the opens through.
TEST_F(ClassRoomDevices, ANewSettingsDialogHoldsBackTheNextOpen)
{
    room->slot_btnSetting_clicked();
    ASSERT_NE(room->deviceSettingDialog(), nullptr);
    signallingtest::deliverPosted();
    // Discards what opening the dialog sent, so that `first` holds just the reaction to the list.
    commands();
    room->setVideoStatus(DEVICE_STATUS_OPEN_ASKED);
    room->setMicStatus(DEVICE_STATUS_OPEN_ASKED);
    postLists({ { "Cam", "c" } }, { { "Mic", "m" } });
    EXPECT_EQ(saved("camera"), "Cam");
    EXPECT_EQ(saved("micphone"), "Mic");
    // The dialog's preview opens in the settings role; the class's devices stay unopened.
    const QStringList first = commands();
    EXPECT_EQ(first, QStringList { "cam:set-open:c" });
    // The request stays pending instead of being lost, which is what allows the second list to act
    // on it.
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPEN_ASKED);
    postLists({ { "Cam", "c" } }, { { "Mic", "m" } });
    const QStringList second = commands();
    EXPECT_EQ(second, (QStringList { "mic:open:m", "cam:open:c" }));
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPENING);

    // The notice's button opens the same dialog on the microphone tab for both devices.
    DialogDeviceSetting* dialog = room->deviceSettingDialog();
    room->slot_btnSetting_clicked(true, true);
    // The same pointer means the existing dialog is reused and no second one is created.
    EXPECT_EQ(room->deviceSettingDialog(), dialog);
    dialog->close();
    signallingtest::deliverPosted();
    EXPECT_EQ(room->deviceSettingDialog(), nullptr);
}

// Checks how a result is routed. In "preview" mode it moves the class's own status; in "setting"
// mode a camera result is passed on through the signal and leaves the class alone. A microphone
// result in "setting" mode, an unknown mode and an unknown type change neither status and emit
// nothing.
TEST_F(ClassRoomDevices, DeviceResultsGoByKindAndMode)
{
    std::vector<std::string> forSetting;
    QObject::connect(room.get(), &ClassRoom::signal_openVideoResultForSetting, room.get(),
        [&](std::string type) { forSetting.push_back(type); });
    struct Case
    {
        const char* type;
        const char* mode;
        DeviceStatus camera, mic;
        std::vector<std::string> forSetting;
    };
    const Case cases[] = {
        { "CAPTURE_CAMEAR_OPEN", "preview", DEVICE_STATUS_OPEN, DEVICE_STATUS_OPENING, {} },
        { "CAPTURE_CAMEAR_OPEN", "setting", DEVICE_STATUS_OPENING, DEVICE_STATUS_OPENING, { "CAPTURE_CAMEAR_OPEN" } },
        { "CAPTURE_CAMEAR_CORED_ERROR", "setting", DEVICE_STATUS_OPENING, DEVICE_STATUS_OPENING,
            { "CAPTURE_CAMEAR_CORED_ERROR" } },
        { "CAPTURE_CAMEAR_OPEN", "other", DEVICE_STATUS_OPENING, DEVICE_STATUS_OPENING, {} },
        { "CAPTURE_MICPHONE_OPEN", "preview", DEVICE_STATUS_OPENING, DEVICE_STATUS_OPEN, {} },
        { "CAPTURE_MICPHONE_OPEN", "setting", DEVICE_STATUS_OPENING, DEVICE_STATUS_OPENING, {} },
        { "CAPTURE_SPEAKER_OPEN", "preview", DEVICE_STATUS_OPENING, DEVICE_STATUS_OPENING, {} },
    };
    for (const Case& c : cases) {
        // Both statuses restart at OPENING in each round, so a change can only come from the one
        // result posted.
        room->setVideoStatus(DEVICE_STATUS_OPENING);
        room->setMicStatus(DEVICE_STATUS_OPENING);
        forSetting.clear();
        postResult(c.type, c.mode);
        signallingtest::deliverPosted();
        EXPECT_EQ(room->videoStatus(), c.camera) << c.type << " " << c.mode;
        EXPECT_EQ(room->micStatus(), c.mic) << c.type << " " << c.mode;
        EXPECT_EQ(forSetting, c.forSetting) << c.type << " " << c.mode;
    }
}

// Follows a switch through close, wait and open for both kinds, where kind 0 is the camera and 1
// the microphone. The call blocks in its own event loop until the close result arrives, so the
// middle of the switch can only be observed from an event queued beforehand.
TEST_F(ClassRoomDevices, ASwitchClosesTheOpenDeviceWaitsAndOpensTheChosenOne)
{
    openClassDevices();
    // Both calls report success although they do nothing: the first because the device is already
    // current and not forced, the second because an empty name is refused even when forced.
    EXPECT_TRUE(room->switchCurrentDevice({ "Cam A", "a" }, 0, false));
    EXPECT_TRUE(room->switchCurrentDevice({ "", "x" }, 0, true));
    EXPECT_EQ(commands(), QStringList()) << "the current device unforced, a device without a name";

    struct Case
    {
        int kind;
        __tagDeviceBase chosen;
        const char* closeResult;
        QString close, open, saved;
        QStringList lines;
    };
    const Case cases[] = {
        { 0, { "Cam B", "b" }, "CAPTURE_CAMEAR_CLOSE", "cam:close", "cam:open:b", "camera",
            { "begin waiting close cam!", "end waiting close cam!" } },
        { 1, { "Mic B", "mb" }, "CAPTURE_MICPHONE_CLOSE", "mic:close", "mic:open:mb", "micphone",
            { "begin waiting close mic!", "end waiting close mic!" } },
    };
    for (const Case& c : cases) {
        QStringList inWait;
        DeviceStatus statusInWait = DEVICE_STATUS_OPEN;
        QStringList linesInWait;
        const int linesBefore = waitLines().size();
        // Queued before the switch starts, so it runs inside the wait. The locals captured by
        // reference are still alive then, because the switch returns only after this has run.
        // Posting the close result at its end is what lets the wait finish.
        QTimer::singleShot(0, room.get(), [&] {
            // Reading here also empties the record, so the commands() after the switch shows the
            // open alone.
            inWait = commands();
            statusInWait = c.kind == 0 ? room->videoStatus() : room->micStatus();
            if (c.kind == 0) {
                EXPECT_EQ(room->cameraMask()->shownStatus(), DEVICE_STATUS_CLOSING);
            }
            linesInWait = waitLines().mid(linesBefore);
            postResult(c.closeResult);
        });
        EXPECT_TRUE(room->switchCurrentDevice(c.chosen, c.kind, true));
        EXPECT_EQ(inWait, QStringList { c.close }) << "nothing opens before the close result";
        EXPECT_EQ(statusInWait, DEVICE_STATUS_CLOSING);
        // Inside the wait only the "begin" line may exist; the "end" line has to follow the close
        // result.
        EXPECT_EQ(linesInWait, c.lines.mid(0, 1));
        EXPECT_EQ(waitLines().mid(linesBefore), c.lines);
        EXPECT_EQ(commands(), QStringList { c.open });
        const __tagDeviceBase& current = c.kind == 0 ? room->currentCamera() : room->currentMic();
        EXPECT_EQ(current.name, c.chosen.name);
        EXPECT_EQ(current.id, c.chosen.id);
        EXPECT_EQ(saved(c.saved.toLatin1()), c.chosen.name);
        EXPECT_EQ(c.kind == 0 ? room->videoStatus() : room->micStatus(), DEVICE_STATUS_OPENING);
    }
    // The microphone case ran last and must not have disturbed the camera's mask.
    EXPECT_EQ(room->cameraMask()->shownStatus(), DEVICE_STATUS_OPENING);

    // A closed camera opens at once, forced or newly chosen.
    room->setVideoStatus(DEVICE_STATUS_CLOSED);
    // "Cam B" is already current, so it is the force flag that makes it open. With the camera
    // closed there is no close command and no wait, so no result needs to be queued.
    EXPECT_TRUE(room->switchCurrentDevice({ "Cam B", "b" }, 0, true));
    EXPECT_EQ(commands(), QStringList { "cam:open:b" });
}

// If the class is left or the screen deleted while a switch waits for its close result, the switch
// must return false, open nothing and keep the remembered camera.
TEST_F(ClassRoomDevices, ALeaveOrADeletedScreenInTheWaitOpensNothing)
{
    // openClassDevices() does not save a name itself, so one is stored here for the later check
    // that the abandoned switch has not replaced it by "Cam B".
    CLocalConfig::ShareInstance()->saveCurCameraName("Cam A");
    // The deleting case has to come last, because the room is not created again within the test.
    for (const bool deleted : { false, true }) {
        openClassDevices();
        QTimer::singleShot(0, [&] {
            if (deleted)
                room.release()->deleteLater(); // as the main window does when the class is left
            else
                room->slot_leaveClassResult();
        });
        // The raw pointer is taken beforehand because `room` gives up its ownership in the middle
        // of the call when the screen is deleted.
        ClassRoom* screen = room.get();
        EXPECT_FALSE(screen->switchCurrentDevice({ "Cam B", "b" }, 0, true)) << deleted;
        EXPECT_EQ(room == nullptr, deleted);
        const QStringList sent = commands();
        EXPECT_FALSE(sent.contains("cam:open:b")) << sent.join(' ').toStdString();
        EXPECT_EQ(saved("camera"), "Cam A");
        if (!deleted) {
            EXPECT_EQ(room->currentCamera().name, "Cam A");
        }
    }
}

TEST_F(ClassRoomDevices, ApplyingTheDialogSwitchesTheCameraThenTheMicrophone)
{
    openClassDevices();
    // From here on the closes of the class's devices are answered automatically, and the commands
    // have to be read from `sent`.
    runSdk();
    room->slot_btnSetting_clicked();
    DialogDeviceSetting* dialog = room->deviceSettingDialog();
    ASSERT_NE(dialog, nullptr);
    signallingtest::deliverPosted();
    postLists({ { "Cam A", "a" }, { "Cam B", "b" } }, { { "Mic A", "ma" } });
    // The preview's results are posted by hand, since `answer` responds only to the class's own
    // closes.
    postResult("CAPTURE_CAMEAR_OPEN", "setting");
    signallingtest::deliverPosted();
    // The student previews the other camera and confirms.
    dialog->videoPage()->videoList()->setCurrentIndex(1);
    postResult("CAPTURE_CAMEAR_CLOSE", "setting");
    signallingtest::deliverPosted();
    EXPECT_EQ(dialog->videoPage()->currentDevice().id, "b");
    // Previewing another camera must not touch the class's devices; the first command for them may
    // come only after the confirmation.
    EXPECT_TRUE(sentForTheClass().isEmpty()) << sentForTheClass().join(' ').toStdString();
    // A QPointer turns null when its object is destroyed, so it can show that the dialog was
    // really deleted and not merely forgotten by the room.
    QPointer<DialogDeviceSetting> shown(dialog);
    dialog->ensureButton()->click();
    ASSERT_TRUE(signallingtest::waitUntil([&] { return sentForTheClass().size() >= 4; }));
    // The microphone is closed and reopened although its choice did not change, and its close is
    // sent only after the camera's open.
    EXPECT_EQ(sentForTheClass(), (QStringList { "cam:close", "cam:open:b", "mic:close", "mic:open:ma" }));
    EXPECT_EQ(room->currentCamera().id, "b");
    EXPECT_EQ(saved("camera"), "Cam B");
    EXPECT_EQ(room->deviceSettingDialog(), nullptr);
    EXPECT_TRUE(shown.isNull()) << "closed and deleted";
    EXPECT_TRUE(sent.contains("cam:set-close")) << "its preview closed with it";
}

TEST_F(ClassRoomDevices, CancellingReopensBothOpenDevices)
{
    openClassDevices();
    runSdk();
    room->slot_btnSetting_clicked();
    signallingtest::deliverPosted();
    // Closing the window through its title bar handler is the cancel path. No other device was
    // chosen, so each one is reopened with the id it had, "a" and "ma".
    emit room->deviceSettingDialog()->windowHandler()->closeClicked();
    ASSERT_TRUE(signallingtest::waitUntil([&] { return sentForTheClass().size() >= 4; }));
    EXPECT_EQ(sentForTheClass(), (QStringList { "cam:close", "cam:open:a", "mic:close", "mic:open:ma" }));
    EXPECT_EQ(room->deviceSettingDialog(), nullptr);
}

// Confirming the dialog runs two switches in a row. If the first is cut short by a leave or a
// deletion, the microphone's switch must not open anything either.
TEST_F(ClassRoomDevices, ALeaveOrADeletedScreenInTheFirstSwitchSkipsTheSecond)
{
    for (const bool deleted : { false, true }) {
        // Its two opens never reach `sent`, even with the timer already running in the second
        // round, because it empties the record before the event loop can run again.
        openClassDevices();
        // Without this, the "cam:close" of the first round would satisfy the wait below at once in
        // the second.
        sent.clear();
        // Replaces the default answer: the camera's close gets no close result, and the leave or
        // the deletion happens at that moment instead, inside the first switch's wait.
        answer = [&](const QString& command) {
            if (command != "cam:close")
                return;
            if (deleted)
                room.release()->deleteLater(); // as the main window does when the class is left
            else
                room->slot_leaveClassResult();
        };
        // The timer keeps running between the rounds, so runSdk() is called just in the first one;
        // it picks up the new `answer` by itself.
        if (!sdk.isActive())
            runSdk();
        room->slot_btnSetting_clicked();
        signallingtest::deliverPosted();
        room->deviceSettingDialog()->ensureButton()->click();
        ASSERT_TRUE(signallingtest::waitUntil([&] { return sent.contains("cam:close"); }));
        signallingtest::deliverPosted();
        EXPECT_EQ(room == nullptr, deleted);
        // The leave itself closes the microphone; nothing opens.
        const QString forTheClass = sentForTheClass().join(' ');
        EXPECT_TRUE(forTheClass.startsWith("cam:close")) << deleted;
        EXPECT_FALSE(forTheClass.contains(":open")) << deleted << " " << forTheClass.toStdString();
    }
}
