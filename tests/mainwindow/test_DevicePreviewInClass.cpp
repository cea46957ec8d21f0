// The device settings' video preview beside the class's own camera picture in a native class of the demo school,
// through the real main window, classroom screen and SDK sub-process over our simulated SDK: the same camera shows
// the same colours in both.
#include "NativeClassFixture.h"

#include "CCameraMaskWidget.h"
#include "ClassVideoWidget.h"
#include "DialogDeviceSetting.h"
#include "LocalCameraPushButton.h"
#include "SettingVideo.h"
#include "WindowHandler.h"

#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace {

// The brightest pixel of the widget's picture inside its rounded corners: the colour of a bright bar.
QRgb brightestColour(ClassVideoWidget* video)
{
    const QImage picture = video->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRgb best = 0;
    int bestLevel = -1;
    const int marginX = picture.width() / 6, marginY = picture.height() / 4; // clear of the corners and the counter
    for (int y = marginY; y < picture.height() - marginY; ++y) {
        for (int x = marginX; x < picture.width() - marginX; ++x) {
            const QRgb p = picture.pixel(x, y);
            const int level = qRed(p) + qGreen(p) + qBlue(p);
            if (level > bestLevel) {
                bestLevel = level;
                best = p;
            }
        }
    }
    return best;
}

std::string text(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).toStdString();
}

} // namespace

using DevicePreviewInClass = NativeClassFixture;

TEST_F(DevicePreviewInClass, ThePreviewShowsTheCameraInTheClasssColours)
{
    window->resize(1280, 760);
    window->show();
    for (const auto& [type, demoClass] : { std::pair { "1v1", ClassroomService::ownLineClass() },
             std::pair { "dby", ClassroomService::vendorLineClass() } }) {
        ASSERT_TRUE(enter(type, demoClass)) << type;
        ClassRoom* room = window->classRoom();
        ClassVideoWidget* own = room->form()->localOpengl;
        ASSERT_TRUE(waitUntil([&] { return own->hasFrame() && own->isVisible(); }, 10000)) << type;

        QTest::mouseClick(room->cameraMask()->settingButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return room->deviceSettingDialog() != nullptr; }, 5000)) << type;
        DialogDeviceSetting* dialog = room->deviceSettingDialog();
        QTest::mouseClick(dialog->videoTab(), Qt::LeftButton);
        ClassVideoWidget* preview = dialog->videoPage()->preview();
        ASSERT_TRUE(waitUntil([&] { return preview->hasFrame() && preview->isVisible(); }, 10000)) << type;
        EXPECT_EQ(dialog->videoPage()->currentDevice().name, room->currentCamera().name) << type;
        waitUntil([] { return false; }, 300); // a few frames more in both

        const QRgb inClass = brightestColour(own);
        const QRgb inPreview = brightestColour(preview);
        EXPECT_GT(qRed(inClass) + qGreen(inClass) + qBlue(inClass), 300) << type << " " << text(inClass);
        EXPECT_LE(std::abs(qRed(inClass) - qRed(inPreview)), 6) << type << text(inClass) << text(inPreview);
        EXPECT_LE(std::abs(qGreen(inClass) - qGreen(inPreview)), 6) << type << text(inClass) << text(inPreview);
        EXPECT_LE(std::abs(qBlue(inClass) - qBlue(inPreview)), 6) << type << text(inClass) << text(inPreview);

        // The preview beside the class picture, for review under a real display.
        if (const char* shots = std::getenv("LUMO_SHOTS_DIR")) {
            const QString path = QStringLiteral("%1/device_preview_beside_class_%2.png")
                                     .arg(QString::fromLocal8Bit(shots), QLatin1String(type));
            if (!std::getenv("DISPLAY") || QProcess::execute("import", { "-window", "root", path }) != 0)
                window->grab().save(path);
        }
        emit dialog->windowHandler()->closeClicked();
        ASSERT_TRUE(waitUntil([&] { return room->deviceSettingDialog() == nullptr; }, 5000)) << type;
        leave();
    }
}
