// The pictures the settings panel, the eye-protection windows and the caption buttons name are compiled in, at
// twice the size of the widgets that show them.
#include "MainWindowResources.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(PeripheryImages, EveryNamedPictureIsThereAtDoubleSize)
{
    // Must precede the first load, since paths that begin with a colon are looked up among the
    // registered resources.
    MainWindowResources::init();
    // Sizes are those of the widgets, so setting_background at 618 x 467 needs a picture of 1236 x
    // 934. Hover pictures may be larger than their normal ones, as clear_hover with 162 x 51
    // against 154 x 48; do not copy a size from the neighbouring row.
    const struct
    {
        const char* path;
        QSize size;
    } pictures[] = {
        { "setting/setting_background", { 618, 467 } },
        { "setting/setting_close", { 32, 32 } },
        { "setting/setting_normal", { 24, 24 } },
        { "setting/setting_hover", { 24, 24 } },
        { "setting/setting_click", { 24, 24 } },
        { "setting/select_normal", { 16, 16 } },
        { "setting/select_click", { 16, 16 } },
        { "setting/clear_normal", { 154, 48 } },
        { "setting/clear_hover", { 162, 51 } },
        { "setting/clear_click", { 154, 48 } },
        { "EyeProtection/dialogBackground", { 470, 380 } },
        { "EyeProtection/close", { 28, 28 } },
        { "EyeProtection/dialog_eye_open", { 152, 76 } },
        { "EyeProtection/dialog_eye_close", { 168, 62 } },
        { "EyeProtection/dialog_eye_guide", { 240, 117 } },
        { "EyeProtection/btn_eye_normal", { 24, 24 } },
        { "EyeProtection/btn_eye_hover", { 24, 24 } },
        { "EyeProtection/btn_eye_click", { 24, 24 } },
        { "EyeProtection/btn_try_normal", { 160, 50 } },
        { "EyeProtection/btn_try_hover", { 168, 52 } },
        { "EyeProtection/btn_try_click", { 160, 50 } },
        { "EyeProtection/btn_default_normal", { 160, 50 } },
        { "EyeProtection/btn_default_hover", { 168, 52 } },
        { "EyeProtection/btn_default_click", { 160, 50 } },
        { "EyeProtection/btn_close_normal", { 160, 50 } },
        { "EyeProtection/btn_close_hover", { 168, 52 } },
        { "EyeProtection/btn_close_click", { 160, 50 } },
    };
    for (const auto& picture : pictures) {
        // For example, setting/setting_close becomes :/new/icon/image/setting/setting_close.png.
        const QString path = QStringLiteral(":/new/icon/image/%1.png").arg(QLatin1String(picture.path));
        const QImage image(path);
        // A missing picture gives a null image of size 0 x 0 and fails both checks. Neither ends
        // the loop, so one run reports all the wrong pictures.
        EXPECT_FALSE(image.isNull()) << picture.path;
        EXPECT_EQ(image.size(), picture.size * 2) << picture.path;
    }
}
