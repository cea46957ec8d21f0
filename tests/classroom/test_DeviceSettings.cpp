// The device settings dialog with its pages, the device error notice and the small widgets they use.
#include "CListItemDelegate.h"
#include "CLocalLog.h"
#include "CameraOpenError.h"
#include "ClassVideoWidget.h"
#include "CustomCombox.h"
#include "CustomMicVoiceSlider.h"
#include "DialogDeviceSetting.h"
#include "OrvaleWrapper.h"
#include "QProxyStyleEx.h"
#include "RecordingProxy.h"
#include "SettingMicrophone.h"
#include "SettingVideo.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"
#include "WindowHandler.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

// Builds a list from name and id pairs. The order counts, because the pages fall back to the first
// entry when the current device is missing.
CameraListInfo cameras(const QList<QPair<QString, QString>>& devices)
{
    CameraListInfo list;
    for (const auto& d : devices) {
        auto camera = std::make_shared<__tagCameraInfo>();
        camera->name = d.first;
        camera->id = d.second;
        list.AddCameraInfo(camera);
    }
    return list;
}

MicListInfo mics(const QList<QPair<QString, QString>>& devices)
{
    MicListInfo list;
    for (const auto& d : devices) {
        auto mic = std::make_shared<__tagMicInfo>();
        mic->name = d.first;
        mic->id = d.second;
        list.AddMicInfo(mic);
    }
    return list;
}

// Entries may still be waiting in the log, so it is flushed before the messages are read back.
QStringList clicks()
{
    CLocalLog::ShareInstance()->flush();
    return signallingtest::qosMessages("app_click");
}

// Puts a recording proxy in place of the real one, so tests can read the commands sent to the
// camera and feed in the results themselves.
class DeviceSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvaleWrapper::setProxyForTests(&proxy);
        // Removes a core that an earlier test may have left. Whatever this records is cleared
        // next, so each test starts with an empty call list.
        OrvaleWrapper::DestroyCore();
        proxy.calls.clear();
    }
    void TearDown() override
    {
        OrvaleWrapper::DestroyCore();
        OrvaleWrapper::setProxyForTests(nullptr);
    }

    // The camera commands since the last call, shortened: "list", "open:<id>", "close".
    QStringList cameraCommands()
    {
        QStringList out;
        for (const QString& call : proxy.named("setCameraCtrl")) {
            // The JSON starts after the first comma of the recorded call and ends before its last
            // character. Later commas belong to the JSON and do no harm, since indexOf() finds the
            // first one.
            const QString json = call.mid(call.indexOf(',') + 1).chopped(1);
            const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
            // The action is looked at first, because a list request is no open or close.
            // Everything else without a true devicestatus counts as "close", and that includes
            // text that does not parse, as it yields an empty object.
            if (o.value("action").toString() == "devicelist")
                out << "list";
            else if (o.value("devicestatus").toBool())
                out << "open:" + o.value("deviceIndex").toString();
            else
                out << "close";
        }
        // Drops all recorded calls, not just the camera ones. Each check therefore sees what
        // happened since the previous one, and calling this twice in a row gives an empty list the
        // second time.
        proxy.calls.clear();
        return out;
    }

    TempHome home;
    RecordingProxy proxy;
};

} // namespace

// Walks one dialog through the preview's states. The list is disabled while an answer is awaited
// and enabled once the camera is open or has failed, so the steps depend on each other and cannot
// be reordered.
TEST_F(DeviceSettings, PreviewFollowsListsResultsAndChoices)
{
    DialogDeviceSetting dialog(nullptr, { "Cam B", "b" }, { "Mic", "m" }, false, false);
    SettingVideo* video = dialog.videoPage();
    // Lets work queued by the constructor run before the state is read.
    QApplication::processEvents();
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_OPEN_ASKED);
    EXPECT_EQ(cameraCommands(), QStringList { "list" });
    EXPECT_FALSE(video->videoList()->isEnabled());

    // The current camera "b" is in the second row, so this also shows that the selection follows
    // the current device and not the first row.
    dialog.slot_getDeviceListInfo(cameras({ { "Cam A", "a" }, { "Cam B", "b" } }), mics({ { "Mic", "m" } }));
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_OPENING);
    EXPECT_EQ(cameraCommands(), QStringList { "open:b" });
    EXPECT_EQ(video->videoList()->currentText(), "Cam B");
    EXPECT_FALSE(video->videoList()->isEnabled());

    dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_OPEN");
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_OPEN);
    EXPECT_EQ(video->videoLabel()->text(), "系统已检测到宝贝的视频");
    EXPECT_TRUE(video->videoLabel()->styleSheet().contains("rgba(28, 222, 27, 1)"));
    EXPECT_TRUE(video->warningLabel()->styleSheet().contains("right.png"));
    // Page 1 is the one used while the preview is open; after a failure the stack is back at page
    // 0.
    EXPECT_EQ(video->stackedWidget()->currentIndex(), 1);
    EXPECT_TRUE(video->videoList()->isEnabled());

    // Another camera while the preview is open: closed first, the chosen one opens after the close result.
    video->videoList()->setCurrentIndex(0);
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_CLOSING);
    EXPECT_EQ(video->pendingDevice().id, "a");
    EXPECT_EQ(cameraCommands(), QStringList { "close" });
    dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_CLOSE");
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_OPENING);
    // The pending camera moves to the current one and its slot is emptied, so a later result
    // cannot open it a second time.
    EXPECT_EQ(video->currentDevice().id, "a");
    EXPECT_TRUE(video->pendingDevice().id.isEmpty());
    EXPECT_EQ(cameraCommands(), QStringList { "open:a" });
    EXPECT_FALSE(video->videoList()->isEnabled());
    // A result text the page does not know leaves the state alone: it keeps waiting for the answer
    // to "open:a".
    dialog.slot_openVideoResultForSetting("SOMETHING_ELSE");
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_OPENING);
    dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_OPEN");
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_OPEN);

    // A list without the open camera: the first one is pending while the preview closes.
    dialog.slot_getDeviceListInfo(cameras({ { "Cam C", "c" }, { "Cam B", "b" } }), mics({}));
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_CLOSING);
    EXPECT_EQ(video->pendingDevice().id, "c");
    EXPECT_EQ(cameraCommands(), QStringList { "close" });
    // With a camera pending, an error ends the wait just as a normal close does: "c" is opened and
    // the failure is not shown.
    dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_OPEN_ERROR");
    EXPECT_EQ(cameraCommands(), QStringList { "open:c" });

    // A failure without a pending camera: red text, warning icon, list enabled.
    dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_CORED_ERROR");
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_CLOSED);
    EXPECT_EQ(video->videoLabel()->text(), "系统未检测到宝贝的视频");
    EXPECT_TRUE(video->videoLabel()->styleSheet().contains("rgba(192, 4, 4, 1)"));
    EXPECT_TRUE(video->warningLabel()->styleSheet().contains("warning.png"));
    EXPECT_EQ(video->stackedWidget()->currentIndex(), 0);
    EXPECT_TRUE(video->videoList()->isEnabled());

    // Open again, then an empty list closes the preview.
    video->videoList()->setCurrentIndex(1);
    // Nothing is open at this point, so the choice is opened at once, without a close before it.
    // Row 1 is "b" in the list delivered last.
    EXPECT_EQ(cameraCommands(), QStringList { "open:b" });
    dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_OPEN");
    // With no camera left there is nothing to open afterwards, so the state goes straight to
    // closed without waiting for the close result, unlike the switches above.
    dialog.slot_getDeviceListInfo(cameras({}), mics({}));
    EXPECT_EQ(cameraCommands(), QStringList { "close" });
    EXPECT_EQ(video->videoStatus(), DEVICE_STATUS_CLOSED);
    EXPECT_EQ(video->videoList()->count(), 0);
    EXPECT_TRUE(video->videoList()->isEnabled());
}

TEST_F(DeviceSettings, ListsSelectTheLaterNamesakeAndKeepTheMicrophoneOnEmptyNames)
{
    SettingVideo video;
    // No entry has the id "x", so only the name can match.
    video.setCurrentId({ "Cam", "x" });
    // Two entries under the current name (the device model numbers repeats, so fill the rows by hand).
    CameraListInfo twins = cameras({ { "Cam", "1" }, { "Other", "2" } });
    // The same shared pointer is added again, so the rows are Cam, Other, Cam, and rows 0 and 2
    // both have the id "1". The last match wins, hence index 2 below.
    twins.devices.push_back(twins.devices.front());
    video.RefreshVideoList(twins);
    EXPECT_EQ(video.videoList()->currentIndex(), 2);
    EXPECT_EQ(cameraCommands(), QStringList { "open:1" });

    SettingMicrophone mic;
    mic.setCurrentId({ "Mic A", "a" });
    DeviceBase out;
    // An empty list must not wipe the choice: "a" stays current although it is no longer offered.
    mic.RefreshMicroPhoneList(mics({}));
    mic.curDevice(out);
    EXPECT_EQ(out.id, "a");
    // "a" is missing from this list, so the page falls back to the first row, "b". The second row
    // has an id but no name, which the next step needs.
    mic.RefreshMicroPhoneList(mics({ { "Mic B", "b" }, { "", "e" } }));
    mic.curDevice(out);
    EXPECT_EQ(out.id, "b") << "the current one is missing: the first one";
    mic.microPhoneList()->setCurrentIndex(1);
    mic.curDevice(out);
    EXPECT_EQ(out.id, "b") << "an empty name changes nothing";
    // The commands were emptied above, so this shows that changing the microphone sends nothing to
    // the camera.
    EXPECT_TRUE(cameraCommands().isEmpty());
}

TEST_F(DeviceSettings, OkReturnsTheChoicesAndCaptionCloseCancels)
{
    {
        DialogDeviceSetting dialog(nullptr, { "Cam", "c" }, { "Mic", "m" }, false, false);
        dialog.show();
        QSignalSpy apply(&dialog, &DialogDeviceSetting::signal_applySetting);
        QStringList clicksAtApply;
        // The log is read inside the handler to prove the order: the click has to be logged before
        // the signal goes out. Reading it after click() returned could not tell the two orders
        // apart.
        QObject::connect(&dialog, &DialogDeviceSetting::signal_applySetting, [&] { clicksAtApply = clicks(); });
        dialog.ensureButton()->click();
        ASSERT_EQ(apply.size(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(clicksAtApply.contains("setting_ensure_switch_device"));
        // The spy keeps arguments as QVariants, so DeviceBase has to stay known to Qt's meta type
        // system for this to return the sent values.
        const auto camera = apply.at(0).at(0).value<DeviceBase>();
        const auto mic = apply.at(0).at(1).value<DeviceBase>();
        // Joins the four fields in order, "Cam" + "c" + "Mic" + "m", so one comparison covers both
        // devices and would notice swapped ones.
        EXPECT_EQ(camera.name + camera.id + mic.name + mic.id, "CamcMicm");
    }
    {
        DialogDeviceSetting dialog(nullptr, { "Cam", "c" }, { "Mic", "m" }, false, false);
        dialog.show();
        QSignalSpy cancel(&dialog, &DialogDeviceSetting::signal_cancelSetting);
        QSignalSpy apply(&dialog, &DialogDeviceSetting::signal_applySetting);
        // Stands in for a click on the caption's close button. It must cancel exactly once and
        // must not apply anything.
        emit dialog.windowHandler()->closeClicked();
        EXPECT_EQ(cancel.size(), 1);
        EXPECT_EQ(apply.size(), 0);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(DeviceSettings, DestroyingTheDialogClosesAnOpenPreview)
{
    // Created on the heap so that the test decides when it is destroyed, between two readings of
    // the commands.
    auto* dialog = new DialogDeviceSetting(nullptr, { "Cam", "c" }, {}, false, false);
    QApplication::processEvents();
    dialog->slot_getDeviceListInfo(cameras({ { "Cam", "c" } }), mics({}));
    dialog->slot_openVideoResultForSetting("CAPTURE_CAMEAR_OPEN");
    EXPECT_EQ(cameraCommands(), (QStringList { "list", "open:c" }));
    delete dialog;
    // Nobody is left to take a close result, so the command has to be sent during destruction
    // itself; otherwise the camera would stay on.
    EXPECT_EQ(cameraCommands(), QStringList { "close" });
}

TEST_F(DeviceSettings, PreviewFramesCarryTheirByteCount)
{
    SettingVideo video;
    video.setPicture(true, NA_CLASS_TYPE_DBY);
    EXPECT_TRUE(video.videoPicture()->styleSheet().contains("VEmptyImageM.png"));
    // An I420-sized frame on the vendor line (RGB) is refused, freed and not shown.
    const unsigned i420 = 320 * 240 * 3 / 2;
    // The pointer is taken by reference and comes back null whether the frame is refused or shown.
    // The caller must not touch or free the buffer afterwards.
    char* frame = static_cast<char*>(malloc(i420));
    video.CaptureVideoData(frame, 320, 240, i420);
    EXPECT_EQ(frame, nullptr);
    EXPECT_FALSE(video.preview()->hasFrame());
    EXPECT_EQ(video.preview()->refusedCount(), 1);
    // RGB needs three bytes per pixel, 320 * 240 * 3 = 230400, twice the size refused above.
    // calloc fills it with zeros, so the shown frame has defined content.
    frame = static_cast<char*>(calloc(320 * 240 * 3, 1));
    video.CaptureVideoData(frame, 320, 240, 320 * 240 * 3);
    EXPECT_EQ(frame, nullptr);
    EXPECT_TRUE(video.preview()->hasFrame());
    // The placeholder picture gives way once a frame has been accepted. The page is not shown
    // here, so visibility is asked relative to it.
    EXPECT_FALSE(video.videoPicture()->isVisibleTo(&video));
}

TEST_F(DeviceSettings, TheStartTabFollowsWhichDeviceFailed)
{
    struct Case
    {
        bool cam, mic;
        int page;
        bool camClick;
    };
    // The video page comes first only when the camera alone failed. If both failed, or neither
    // did, the dialog starts on page 0.
    for (const Case& c : { Case { true, false, 1, true }, Case { true, true, 0, false }, Case { false, true, 0, false },
             Case { false, false, 0, false } }) {
        // A home of its own for each case keeps the clicks logged by the first case from being
        // found in the later ones, which expect none.
        TempHome caseHome;
        DialogDeviceSetting dialog(nullptr, {}, {}, c.cam, c.mic);
        QApplication::processEvents();
        EXPECT_EQ(dialog.stackedWidget()->currentIndex(), c.page) << c.cam << c.mic;
        EXPECT_EQ(dialog.videoTab()->isChecked(), c.page == 1);
        // Starting on the video page is logged like a switch to it, although nobody clicked the
        // tab.
        EXPECT_EQ(clicks().contains("setting_switch_to_cam"), c.camClick);
    }
}

TEST(CameraOpenError, TextsEventsAndTheSettingsButton)
{
    struct Case
    {
        void (CameraOpenError::*set)();
        QString first, second, event;
    };
    // Each message is one sentence split by hand over two labels, so the break may fall in the
    // middle of a phrase. Changing the wording means checking both halves.
    const Case cases[] = {
        { &CameraOpenError::setMicText, "检测到当前麦克风异常，为不影响上课，建议您", "在“麦克风”设置中更换下麦克风。",
            "mic_error" },
        { &CameraOpenError::setCameraText, "检测到当前摄像头异常，为不影响上课，建议您",
            "在“摄像头”设置中更换下摄像头。", "camera_error" },
        { &CameraOpenError::setMicAndCameraText, "检测到当前麦克风和摄像头均异常，为不影响上",
            "课，建议您更换麦克风与摄像头。", "mic_camera_error" },
    };
    for (const Case& c : cases) {
        TempHome home;
        CameraOpenError notice;
        (notice.*c.set)();
        EXPECT_EQ(notice.firstLine()->text(), c.first);
        EXPECT_EQ(notice.secondLine()->text(), c.second);
        CLocalLog::ShareInstance()->flush();
        // Compares the whole list, so a setter that logged its event twice would fail as well.
        EXPECT_EQ(signallingtest::qosMessages("app_device"), QStringList { c.event });
    }
    TempHome home;
    CameraOpenError notice;
    notice.show();
    QSignalSpy setting(&notice, &CameraOpenError::signal_setting);
    notice.settingButton()->click();
    EXPECT_FALSE(notice.isVisible());
    // The settings button reads this property at click time and passes it on as the signal's first
    // argument. Unset, it counts as false, as the first click shows.
    notice.setProperty("cam_error", true);
    notice.show();
    notice.settingButton()->click();
    ASSERT_EQ(setting.size(), 2);
    EXPECT_EQ(setting.at(0), (QList<QVariant> { false, false }));
    EXPECT_EQ(setting.at(1), (QList<QVariant> { true, false }));
    EXPECT_EQ(clicks().count("device_error_to_setting"), 2);
}

TEST(CustomCombox, PopupStaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case
    {
        QPoint box;
        QRect expected;
    };
    // The popup starts at the box's top and is as wide as the box. If it does not fit below, it
    // ends at the box's lower edge: 760 + 120 is past 800, so the top becomes 790 - 120 = 670.
    // Sideways it is pushed back inside: 900 + 300 is past 1000, so x becomes 700. Negative
    // positions become 0.
    const Case cases[] = {
        { { 100, 100 }, { 100, 100, 300, 120 } },
        { { 100, 760 }, { 100, 670, 300, 120 } }, // ends at the box's lower edge (760 + 30)
        { { -50, 100 }, { 0, 100, 300, 120 } },
        { { 900, 100 }, { 700, 100, 300, 120 } },
        { { 100, -10 }, { 100, 0, 300, 120 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomCombox::popupGeometry(screen, c.box, QSize(300, 30), 120), c.expected) << c.box.y();

    QApplication::setStyle(new QProxyStyleEx);
    QWidget window;
    // The window starts 40 pixels left of the screen, so a popup that simply followed the box
    // would be cut off.
    window.setGeometry(-40, 0, 400, 200);
    CustomCombox box(&window);
    box.setGeometry(0, 0, 300, 30);
    box.addItems({ "a", "b", "c" });
    window.show();
    box.showPopup();
    QFrame* container = box.findChild<QFrame*>();
    // The container is dereferenced right after, so the test has to stop if none was found.
    ASSERT_NE(container, nullptr);
    EXPECT_GE(container->geometry().left(), box.screen()->availableGeometry().left());
    EXPECT_EQ(container->width(), 300);
    EXPECT_NE(qobject_cast<QListView*>(box.view()), nullptr);
    box.hidePopup();
}

namespace {
// Makes drawFocus() public, so the test can call it directly without a view.
class FocusProbe : public CListItemDelegate
{
public:
    using CListItemDelegate::drawFocus;
};
} // namespace

TEST(CListItemDelegate, FixedHeightAndFocusSwitch)
{
    FocusProbe delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 12);
    // Shows that 30 is not the natural height, so the value checked next can only come from
    // setFixedHeight().
    EXPECT_NE(delegate.sizeHint(option, QModelIndex()).height(), 30);
    delegate.setFixedHeight(30);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()).height(), 30);

    // The focus state has to be set for this test to mean anything: without it a missing frame
    // would not prove that the switch works.
    option.state |= QStyle::State_HasFocus;
    // Captures by reference, so the second call sees the changed m_focusFrame. Each call starts
    // from a fresh white image.
    auto paint = [&] {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.drawFocus(&painter, option, QRect(2, 2, 16, 16));
        return image;
    };
    // Same size, format and fill as the painted images, because comparing QImages needs these to
    // agree.
    QImage blank(20, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    EXPECT_NE(paint(), blank);
    delegate.m_focusFrame = false;
    EXPECT_EQ(paint(), blank);
}

TEST(CustomMicVoiceSlider, BubbleFollowsTheValueAndHidesOnRelease)
{
    CustomMicVoiceSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(220, 24);
    slider.show();
    slider.setValue(40);
    const QPoint at(90, 12);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &press);
    EXPECT_TRUE(slider.bubble()->isVisible());
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    // Read only now, since the press and the move may have changed the 40 set above.
    const int value = slider.value();
    // The bubble travels 220 - 20 = 200 pixels over the range 0 to 100, so a value of 40 puts it
    // at x = 80. The formula holds for this range only, as it divides by 100.
    EXPECT_EQ(slider.bubble()->x(), (220 - 20) * value / 100);
    EXPECT_EQ(slider.bubble()->text(), QString::number(value));
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &release);
    EXPECT_FALSE(slider.bubble()->isVisible());
}
