// The classroom's own camera and microphone: the choice on every device list (events 10006), the open and
// close results, the device error notice and the settings dialog.
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "CameraOpenError.h"
#include "ClassRoomFixture.h"
#include "DeviceListCBEvent.h"
#include "DialogDeviceSetting.h"
#include "OrvaleWrapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>

namespace {

using Devices = QList<QPair<QString, QString>>;

class ClassRoomDevices : public ClassRoomFixture
{
protected:
    void SetUp() override
    {
        ClassRoomFixture::SetUp();
        OrvaleWrapper::setProxyForTests(&proxy);
        OrvaleWrapper::DestroyCore();
        proxy.calls.clear();
    }
    void TearDown() override
    {
        ClassRoomFixture::TearDown();
        OrvaleWrapper::DestroyCore();
    }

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
        QCoreApplication::postEvent(room.get(), lists);
        signallingtest::deliverPosted();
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
            const QString json = call.mid(call.indexOf(',') + 1).chopped(1);
            const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
            const QString kind = QString(camera ? "cam:" : "mic:") + (o.contains("setting") ? "set-" : "");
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

    static QString saved(const char* key)
    {
        CLocalConfig* config = CLocalConfig::ShareInstance();
        return QLatin1String(key) == QLatin1String("camera") ? config->loadCurCameraName() : config->loadCurMicName();
    }
};

} // namespace

TEST_F(ClassRoomDevices, ListsChooseRememberedOrFirstDevices)
{
    room->setVideoStatus(DEVICE_STATUS_OPEN_ASKED);
    room->setMicStatus(DEVICE_STATUS_OPEN_ASKED);
    room->setCurrentDevices({ "Cam A", "" }, { "Mic Z", "" });
    CLocalConfig::ShareInstance()->saveCurCameraName("Cam A");
    postLists({ { "Cam B", "b" }, { "Cam A", "a" } }, { { "Mic A", "ma" } });
    EXPECT_EQ(room->currentCamera().id, "a");
    EXPECT_EQ(saved("camera"), "Cam A");
    EXPECT_EQ(room->currentMic().name, "Mic A");
    EXPECT_EQ(saved("micphone"), "Mic A");
    EXPECT_EQ(commands(), (QStringList { "mic:open:ma", "cam:open:a" }));
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPENING);
    EXPECT_EQ(room->micStatus(), DEVICE_STATUS_OPENING);
    EXPECT_EQ(room->deviceErrorNotice(), nullptr);

    // The open camera vanishes from a list of two others: closed, and in the same handling the first one opens.
    room->slot_openVideoResult("CAPTURE_CAMEAR_OPEN");
    room->slot_openAudioResult("CAPTURE_MICPHONE_OPEN");
    QSignalSpy cameraWaits(room.get(), &ClassRoom::signal_Waiting_CloseVideo_Finished);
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

TEST_F(ClassRoomDevices, ResultsMoveTheStatusesAndEndTheWaits)
{
    QSignalSpy cameraWaits(room.get(), &ClassRoom::signal_Waiting_CloseVideo_Finished);
    QSignalSpy micWaits(room.get(), &ClassRoom::signal_Waiting_CloseMic_Finished);
    room->setVideoStatus(DEVICE_STATUS_UNAVAILABLE);
    room->slot_openVideoResult("CAPTURE_CAMEAR_CLOSE");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_UNAVAILABLE);
    EXPECT_EQ(cameraWaits.size(), 0);
    room->slot_openVideoResult("CAPTURE_CAMEAR_OPEN");
    room->slot_openVideoResult("CAPTURE_CAMEAR_CORED_ERROR");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPEN);
    room->slot_openVideoResult("CAPTURE_CAMEAR_CLOSE");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_CLOSED);
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localDefault);
    EXPECT_EQ(cameraWaits.size(), 1);

    room->slot_openAudioResult("CAPTURE_MICPHONE_OPEN");
    EXPECT_EQ(micWaits.size(), 0);
    room->slot_openAudioResult("CAPTURE_MICPHONE_CLOSE");
    EXPECT_EQ(room->micStatus(), DEVICE_STATUS_UNAVAILABLE);
    EXPECT_EQ(micWaits.size(), 1);
    room->slot_openAudioResult("CAPTURE_MICPHONE_CLOSE");
    EXPECT_EQ(micWaits.size(), 1);

    room->slot_openVideoResult("CAPTURE_CAMEAR_OPEN_ERROR");
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_UNAVAILABLE);
    ASSERT_NE(room->deviceErrorNotice(), nullptr);
    EXPECT_EQ(room->deviceErrorNotice()->firstLine()->text(), "检测到当前摄像头异常，为不影响上课，建议您");
}

TEST_F(ClassRoomDevices, ANewSettingsDialogHoldsBackTheNextOpen)
{
    room->slot_btnSetting_clicked();
    ASSERT_NE(room->deviceSettingDialog(), nullptr);
    signallingtest::deliverPosted();
    commands();
    room->setVideoStatus(DEVICE_STATUS_OPEN_ASKED);
    room->setMicStatus(DEVICE_STATUS_OPEN_ASKED);
    postLists({ { "Cam", "c" } }, { { "Mic", "m" } });
    EXPECT_EQ(saved("camera"), "Cam");
    EXPECT_EQ(saved("micphone"), "Mic");
    // The dialog's preview opens in the settings role; the class's devices stay unopened.
    const QStringList first = commands();
    EXPECT_EQ(first, QStringList { "cam:set-open:c" });
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPEN_ASKED);
    postLists({ { "Cam", "c" } }, { { "Mic", "m" } });
    const QStringList second = commands();
    EXPECT_EQ(second, (QStringList { "mic:open:m", "cam:open:c" }));
    EXPECT_EQ(room->videoStatus(), DEVICE_STATUS_OPENING);

    // The notice's button opens the same dialog on the microphone tab for both devices.
    DialogDeviceSetting* dialog = room->deviceSettingDialog();
    room->slot_btnSetting_clicked(true, true);
    EXPECT_EQ(room->deviceSettingDialog(), dialog);
    dialog->close();
    signallingtest::deliverPosted();
    EXPECT_EQ(room->deviceSettingDialog(), nullptr);
}
