// Pictures of the video areas, the camera overlay, the speaker page and the speaker check for a visual check:
// runs only when LUMO_SHOTS_DIR names a folder (scripts/screenshots-dialogs sets it and runs this under Xvfb).
#include "CCameraMaskWidget.h"
#include "ClassVideoWidget.h"
#include "ClassroomUiResources.h"
#include "DialogRemoteCheckSpeaker.h"
#include "LocalCameraDefaultWidget.h"
#include "RemoteCameraMaskWidget.h"
#include "ScreenshotSupport.h"
#include "SettingSpeaker.h"
#include "orvale/OrvaleTestPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// SetUp swaps the application font and TearDown puts the old one back, so the change doesn't leak
// into other tests of the same program. TearDown also runs after a skip; m_font is then still a
// default-constructed QFont, which stands for the application's default.
class VideoScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so nothing below
        // needs to handle an unset folder.
        if (!std::getenv("LUMO_SHOTS_DIR"))
            GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
        QDir().mkpath(folder());
        m_font = QApplication::font();
        // Set before a test builds its widgets, so that the pictures don't depend on the desktop's
        // own font.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        ClassroomUiResources::init();
    }
    void TearDown() override { QApplication::setFont(m_font); }

    static QString folder() { return QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")); }

    // Runs the event loop for at least ms milliseconds. A plain sleep would let time pass but
    // would leave timers, layouts and repaints undone.
    static void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // A failed save ends only this call, since ASSERT_TRUE returns from the function it stands in;
    // the calling test goes on to its next picture.
    static void shoot(QWidget& widget, const QString& name)
    {
        widget.show();
        settle(200);
        ASSERT_TRUE(widget.grab().save(folder() + "/" + name + ".png")) << name.toStdString();
    }

    QFont m_font;
};

// The classroom's purple backdrop with two video areas of the form's size side by side.
struct Areas
{
    Areas()
    {
        // The width is 20 + 231 + 18 + 231 + 20 = 520 and the height 22 + 171 + 22 = 215, so the
        // margins match the positions given to the areas below.
        backdrop.resize(520, 215);
        backdrop.setObjectName(QStringLiteral("backdrop"));
        backdrop.setAttribute(Qt::WA_StyledBackground);
        // The selector names the object, which keeps the purple from being inherited by the areas
        // and the widgets in them.
        backdrop.setStyleSheet(QStringLiteral("#backdrop { background-color: #5B3BB8; }"));
        for (QStackedWidget* area : { &remote, &local })
            area->setParent(&backdrop);
        remote.setGeometry(20, 22, 231, 171);
        local.setGeometry(269, 22, 231, 171);
    }
    // Must stay declared before the two areas. Members are destroyed in reverse order, so the
    // areas leave their parent first; otherwise the backdrop would delete children that are not on
    // the heap.
    QWidget backdrop;
    QStackedWidget remote;
    QStackedWidget local;
};

// A 4:2:0 frame takes one and a half bytes a pixel: 320 * 240 * 3 / 2 = 115200, the size passed
// along with it below. The memory comes from malloc, so it has to be released with free, not
// delete.
char* testFrame(orvale::PictureKind kind, unsigned number)
{
    auto* frame = static_cast<char*>(std::malloc(320 * 240 * 3 / 2));
    orvale::fillTestPicture(reinterpret_cast<unsigned char*>(frame), 320, 240, number, kind);
    return frame;
}

// Three bytes a pixel give 240 * 160 * 3 = 115200, the same size as the 320 x 240 frame above, so
// the byte count alone can't tell the two formats apart.
char* testFrameRgb(unsigned number)
{
    auto* frame = static_cast<char*>(std::malloc(240 * 160 * 3));
    // Working room of 57600 bytes for the fill, needed only during that call.
    std::vector<unsigned char> scratch(240 * 160 * 3 / 2);
    orvale::fillTestPictureRgb(
        reinterpret_cast<unsigned char*>(frame), scratch.data(), 240, 160, number, orvale::PictureKind::Remote);
    return frame;
}

} // namespace

TEST_F(VideoScreenshots, AreasWithPicturesAndPlaceholders)
{
    {
        Areas areas;
        auto* teacher = new LocalCameraDefaultWidget;
        auto* student = new LocalCameraDefaultWidget;
        // The stack becomes the parent and deletes the widget with it; the first widget added is
        // also the one it shows.
        areas.remote.addWidget(teacher);
        areas.local.addWidget(student);
        teacher->SetIsTeacher(true);
        teacher->setTeacherName(QStringLiteral("Ms Lin"));
        teacher->refreshOnlineStatus(false);
        student->setStudentPhoto(false);
        shoot(areas.backdrop, "VideoAreas-placeholders-teacher-offline");
        teacher->refreshOnlineStatus(true);
        student->setStudentPhoto(true);
        shoot(areas.backdrop, "VideoAreas-placeholders-teacher-online");
    }
    {
        Areas areas;
        auto* teacher = new ClassVideoWidget;
        auto* student = new ClassVideoWidget;
        areas.remote.addWidget(teacher);
        areas.local.addWidget(student);
        char* a = testFrame(orvale::PictureKind::Remote, 1234);
        char* b = testFrame(orvale::PictureKind::Camera, 56);
        teacher->DisplayVideoFrameYUV(a, 320, 240, 115200);
        student->DisplayVideoFrameYUV(b, 320, 240, 115200);
        // Overlays are children of the backdrop, not of the stacks, and are made after them, so
        // they lie on top. An area's geometry is in the backdrop's coordinates and can be used as
        // it is.
        auto* tag = new RemoteCameraMaskWidget(&areas.backdrop);
        tag->setGeometry(areas.remote.geometry());
        tag->setTeacherName(QStringLiteral("Ms Lin"));
        auto* mask = new CCameraMaskWidget(&areas.backdrop);
        mask->setGeometry(areas.local.geometry());
        mask->refreshUIByDeviceStatus(DEVICE_STATUS_OPEN);
        mask->refreshVolume(1600);
        QEvent enter(QEvent::Enter);
        // sendEvent delivers at once and doesn't take ownership, so an event on the stack will do;
        // no real pointer has to move over the mask.
        QApplication::sendEvent(mask, &enter);
        shoot(areas.backdrop, "VideoAreas-pictures-mask-bar");
        // The outside vendor's line: an RGB frame of 240 x 160.
        char* c = testFrameRgb(77);
        // The widget that has just shown a YUV frame now gets an RGB one of another size, so the
        // picture also covers the change of format.
        teacher->DisplayVideoFrameRGB(c, 240, 160, 115200);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(mask, &leave);
        mask->refreshUIByDeviceStatus(DEVICE_STATUS_CLOSED);
        student->ClearVideoFrame();
        student->update();
        shoot(areas.backdrop, "VideoAreas-rgb-frame-camera-closed");
    }
}

TEST_F(VideoScreenshots, SpeakerPageAndCheck)
{
    {
        SettingSpeaker page;
        page.setStyleSheet(QStringLiteral("SettingSpeaker { background: white; }"));
        page.setAttribute(Qt::WA_StyledBackground);
        shoot(page, "SettingSpeaker-idle");
        page.on_pushButton_playMP3_clicked();
        shoot(page, "SettingSpeaker-playing");
        // Ends the playback begun by the click before the page goes out of scope.
        page.stopPlaySound();
    }
    {
        DialogRemoteCheckSpeaker dialog;
        settle(400);
        shootDialog(dialog, "DialogRemoteCheckSpeaker");
    }
}
