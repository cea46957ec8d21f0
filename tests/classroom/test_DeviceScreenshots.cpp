// Pictures of the device settings' tabs and the device error notice for a visual check: runs only when
// LUMO_SHOTS_DIR names a folder (scripts/screenshots-dialogs sets it and runs this under Xvfb).
#include "CameraOpenError.h"
#include "ClassroomUiResources.h"
#include "CustomCombox.h"
#include "DialogDeviceSetting.h"
#include "OrvaleWrapper.h"
#include "QProxyStyleEx.h"
#include "RecordingProxy.h"
#include "ScreenshotSupport.h"
#include "SettingMicrophone.h"
#include "SettingSpeaker.h"
#include "SettingVideo.h"
#include "TempHome.h"
#include "orvale/OrvaleTestPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives the dialogs a fixed font and style and a recording proxy, and supplies device lists, so
// the pictures do not depend on the hardware of the machine.
class DeviceScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("LUMO_SHOTS_DIR"))
            GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
        QDir().mkpath(folder());
        // Kept so that TearDown can restore the font. The style needs no such handling for its
        // memory, because QApplication takes ownership of it.
        m_font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        QApplication::setStyle(new QProxyStyleEx);
        ClassroomUiResources::init();
        OrvaleWrapper::setProxyForTests(&proxy);
    }
    void TearDown() override
    {
        // The core is destroyed while the proxy is still installed, so calls made on the way out
        // still have a receiver.
        OrvaleWrapper::DestroyCore();
        OrvaleWrapper::setProxyForTests(nullptr);
        QApplication::setFont(m_font);
    }

    static QString folder() { return QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")); }

    // Runs the event loop for at least the given time. The 10 limits a single pass, so the clock
    // is looked at regularly even when events keep coming.
    static void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The screen around the dialog, so that an open list shows too.
    static void shootScreen(QWidget& dialog, const QString& name)
    {
        // grabWindow() copies what is on the screen, so the window must have been mapped and
        // painted first.
        settle(300);
        // Adds 20 pixels at the left, top and right and 60 below, where a list opens: a 400 x 300
        // frame gives a 440 x 380 picture.
        const QRect area = dialog.frameGeometry().adjusted(-20, -20, 20, 60);
        const QPixmap picture
            = QApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        // A failing ASSERT leaves only this helper; the test goes on with its next picture.
        ASSERT_TRUE(picture.save(folder() + "/" + name + ".png")) << name.toStdString();
    }

    static CameraListInfo twoCameras()
    {
        CameraListInfo list;
        for (const char* name : { "Integrated Camera", "USB Camera" }) {
            auto camera = std::make_shared<__tagCameraInfo>();
            camera->name = name;
            // The id is the name in lower case, so "USB Camera" gets "usb camera", the id the test
            // passes to the dialog as its current device.
            camera->id = QString(name).toLower();
            list.AddCameraInfo(camera);
        }
        return list;
    }

    static MicListInfo twoMics()
    {
        MicListInfo list;
        for (const char* name : { "Built-in Microphone", "USB Headset" }) {
            auto mic = std::make_shared<__tagMicInfo>();
            mic->name = name;
            mic->id = QString(name).toLower();
            list.AddMicInfo(mic);
        }
        return list;
    }

    TempHome home;
    RecordingProxy proxy;
    QFont m_font;
};

} // namespace

TEST_F(DeviceScreenshots, DialogTabsAndNotice)
{
    {
        DialogDeviceSetting dialog(
            nullptr, { "USB Camera", "usb camera" }, { "USB Headset", "usb headset" }, false, false);
        dialog.setPicture(true, NA_CLASS_TYPE_OWN);
        dialog.show();
        // Keeps the dialog away from the screen's corner, so the margin added by shootScreen()
        // stays on the screen.
        dialog.move(200, 120);
        settle(100);
        // The lists are handed over directly, in place of an answer from real devices.
        dialog.slot_getDeviceListInfo(twoCameras(), twoMics());
        dialog.microphonePage()->microPhoneList()->showPopup();
        shootScreen(dialog, "DialogDeviceSetting-microphone-list");
        dialog.microphonePage()->microPhoneList()->hidePopup();

        dialog.videoTab()->click();
        dialog.slot_openVideoResultForSetting("CAPTURE_CAMEAR_OPEN");
        // An I420 frame takes one and a half bytes per pixel: 320 * 240 * 3 / 2 = 115200. The same
        // count goes along with the frame below.
        char* frame = static_cast<char*>(std::malloc(320 * 240 * 3 / 2));
        orvale::fillTestPicture(
            reinterpret_cast<unsigned char*>(frame), 320, 240, 12, orvale::PictureKind::SecondCamera);
        dialog.captureVideoDataSetting(frame, 320, 240, 320 * 240 * 3 / 2);
        shootScreen(dialog, "DialogDeviceSetting-video-preview");

        dialog.speakerTab()->click();
        dialog.speakerPage()->on_pushButton_playMP3_clicked();
        // Leaves playback half a second to get going, so that the picture shows the playing state.
        settle(500);
        shootScreen(dialog, "DialogDeviceSetting-speaker-playing");
        dialog.speakerPage()->stopPlaySound();
    }
    {
        // The first flag reports a failed camera, which makes the dialog start on the video tab,
        // so no tab is clicked here. The earlier dialog has left its scope and cannot appear in
        // this picture.
        DialogDeviceSetting dialog(nullptr, {}, {}, true, false);
        dialog.setPicture(false, NA_CLASS_TYPE_OWN);
        dialog.show();
        dialog.move(200, 120);
        settle(100);
        dialog.slot_getDeviceListInfo(CameraListInfo(), MicListInfo());
        shootScreen(dialog, "DialogDeviceSetting-video-no-camera");
    }
    struct Text
    {
        void (CameraOpenError::*set)();
        const char* name;
    };
    // Each notice is a new object, so no text is left over from the setter before.
    for (const Text& t :
        { Text { &CameraOpenError::setMicText, "mic" }, Text { &CameraOpenError::setCameraText, "camera" },
            Text { &CameraOpenError::setMicAndCameraText, "both" } }) {
        CameraOpenError notice;
        (notice.*t.set)();
        shootDialog(notice, QStringLiteral("CameraOpenError-%1").arg(t.name));
    }
}
