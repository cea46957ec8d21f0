/*
 * Checks the overlay of the local camera: what each device status shows and enables, how a volume
 * level lights the bars, when the bottom bar is visible and what the buttons emit. Lit bars are
 * read from pixels, by painting the bar into an image and sampling one point per bar. Pointer
 * moves are imitated with bare Enter and Leave events, so no real cursor is involved.
 * renderCount() and a paint-counting event filter show when drawing work is done or saved.
 */
#include "AnalyticsOutbox.h"
#include "CCameraMaskWidget.h"
#include "CLocalLog.h"
#include "LocalCameraPushButton.h"
#include "QVolumeProgressBar.h"
#include "TempHome.h"
#include "WidgetPaint.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// sendEvent delivers synchronously and does not take ownership, so the event can live on the stack
// and the widget has reacted when this returns.
void send(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}

// Which of the five bars (bottom first) are bright.
QString litBars(QVolumeProgressBar* bar)
{
    const QImage out = paintWidget(*bar);
    QString lit;
    // With a height of 36 the samples lie at y = 34, 26, 18, 10 and 2, in the middle of the
    // 12-pixel width; full opacity counts as lit.
    for (int i = 0; i < 5; ++i)
        lit += out.pixelColor(6, bar->height() - 2 - 8 * i).alpha() == 255 ? '1' : '0';
    return lit;
}

} // namespace

TEST(CCameraMaskWidget, StatusTable)
{
    CCameraMaskWidget mask;
    const struct
    {
        int status;
        const char* text;
        bool enabled;
        bool rec;
    } cases[] = { { 0, "打开摄像头", true, false }, { 1, "打开摄像头", false, false }, { 2, "关闭摄像头", false, true },
        { 3, "关闭摄像头", true, true }, { 4, "打开摄像头", false, false }, { 5, "关闭摄像头", true, true },
        { 6, "打开摄像头", true, false } };
    for (const auto& c : cases) {
        mask.refreshUIByDeviceStatus(static_cast<DeviceStatus>(c.status));
        EXPECT_EQ(mask.cameraButton()->textLabel()->text(), c.text) << c.status;
        EXPECT_EQ(mask.cameraButton()->isEnabled(), c.enabled) << c.status;
        EXPECT_EQ(mask.settingButton()->isEnabled(), c.enabled) << c.status;
        // The four recording parts appear and vanish together. isVisibleTo is used because the
        // mask itself is not shown here, which would make isVisible false throughout. The casts
        // give the list one element type.
        for (QWidget* w : { mask.recDot(), static_cast<QWidget*>(mask.recLabel()),
                 static_cast<QWidget*>(mask.volumeBar()), mask.shadeMarker() })
            EXPECT_EQ(w->isVisibleTo(&mask), c.rec) << c.status;
    }
}

TEST(CCameraMaskWidget, LevelsLightTheBarsFromTheBottom)
{
    CCameraMaskWidget mask;
    mask.resize(231, 171);
    mask.show();
    QVolumeProgressBar* bar = mask.volumeBar();
    EXPECT_EQ(bar->geometry(), QRect(18, 111, 12, 36));
    EXPECT_EQ(litBars(bar), "00000"); // reset: nothing before the first level
    // The level divided by 25 is the value: 2500 gives 100 and five bars, 1000 gives 40 and three,
    // and 0 still lights one. The rows run on one widget in order: -30 leaves the three bars of
    // 1250 standing, where clamping to 0 would show "10000".
    const struct
    {
        int level;
        const char* lit;
    } cases[] = { { 2500, "11111" }, { 2525, "11111" }, { 0, "10000" }, { 1000, "11100" }, { 1250, "11100" },
        { -30, "11100" } };
    for (const auto& c : cases) {
        mask.refreshVolume(c.level);
        EXPECT_EQ(litBars(bar), c.lit) << c.level;
    }
    EXPECT_EQ(mask.volume(), 50); // -30 / 25 lies outside the range
    // Paints over new frames copy the bars as drawn; a level lighting as many bars draws nothing new.
    const int drawn = bar->renderCount();
    // 1100 / 25 = 44 is a new value but lights three bars as 50 did, so the drawn picture stays
    // usable.
    mask.refreshVolume(1100);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(litBars(bar), "11100");
    EXPECT_EQ(bar->renderCount(), drawn);
}

// The bar sits over the video: a new level joins the next paint of the window instead of painting it at once.
TEST(CCameraMaskWidget, ANewLevelIsPaintedWithTheNextPaintOfTheWindow)
{
    CCameraMaskWidget mask;
    mask.resize(231, 171);
    // The volume bar is hidden unless the status is a recording one, and a hidden widget gets no
    // paint events to count.
    mask.refreshUIByDeviceStatus(DEVICE_STATUS_OPEN);
    mask.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mask));
    // Paints still pending from showing the window are used up before the counter is installed, so
    // it starts from a settled window.
    QApplication::processEvents();
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            // Returning false lets the event go on to the bar, which still paints itself.
            return false;
        }
    } count;
    mask.volumeBar()->installEventFilter(&count);
    mask.refreshVolume(2500);
    mask.refreshVolume(1000);
    EXPECT_EQ(count.paints, 0);
    QApplication::processEvents();
    // Two levels before the event loop runs merge into one paint, which shows the later one.
    EXPECT_EQ(count.paints, 1);
    mask.refreshVolume(1010); // the same value: nothing to paint
    QApplication::processEvents();
    EXPECT_EQ(count.paints, 1);
    // This comes after the last count because rendering the bar into an image sends it a paint
    // event too.
    EXPECT_EQ(litBars(mask.volumeBar()), "11100");
}

TEST(CCameraMaskWidget, BottomBarFollowsThePointer)
{
    CCameraMaskWidget mask;
    auto video = std::make_unique<QWidget>();
    mask.addShowBtnAttachWidget(video.get());
    // Attaching a widget twice or attaching null has to be harmless: the bar must still hide once
    // no attached widget is under the pointer.
    mask.addShowBtnAttachWidget(video.get());
    mask.addShowBtnAttachWidget(nullptr);
    QWidget* bottom = mask.bottomBar();
    EXPECT_EQ(bottom->objectName(), "bottomWidget_");
    EXPECT_FALSE(bottom->isVisibleTo(&mask));

    send(&mask, QEvent::Enter);
    EXPECT_TRUE(bottom->isVisibleTo(&mask));
    send(mask.settingButton(), QEvent::Enter); // from the mask onto the settings button
    // The button was entered before the mask is left, so one tracked widget is still under the
    // pointer and the bar stays until the button is left too.
    send(&mask, QEvent::Leave);
    EXPECT_TRUE(bottom->isVisibleTo(&mask));
    send(mask.settingButton(), QEvent::Leave);
    EXPECT_FALSE(bottom->isVisibleTo(&mask));

    send(video.get(), QEvent::Enter);
    EXPECT_TRUE(bottom->isVisibleTo(&mask));
    video.reset(); // a destroyed widget leaves the map with its entry
    mask.autoShowBottomBtns();
    EXPECT_FALSE(bottom->isVisibleTo(&mask));
}

TEST(CCameraMaskWidget, ButtonsEmitTheirSignals)
{
    TempHome home;
    CCameraMaskWidget mask;
    int open = 0;
    QStringList clicksAtSet;
    QObject::connect(&mask, &CCameraMaskWidget::signal_openCamera, [&] { ++open; });
    // The outbox is read inside the handler, so the click must already be recorded when
    // signal_setCamera is emitted; the flush writes out pending records first.
    QObject::connect(&mask, &CCameraMaskWidget::signal_setCamera, [&] {
        CLocalLog::ShareInstance()->flush();
        for (const OutboxEvent& e : readAnalyticsOutbox())
            if (e.event == "app_click")
                clicksAtSet << e.message;
    });
    emit mask.cameraButton()->clicked(false);
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(clicksAtSet.isEmpty());
    emit mask.settingButton()->clicked(false);
    // The list holds every app_click record up to this moment, so it also shows that the camera
    // button's click recorded none.
    EXPECT_EQ(clicksAtSet, QStringList { "open_device_setting" });
    EXPECT_EQ(open, 1);
    EXPECT_EQ(mask.settingButton()->textLabel()->text(), "设置");
    EXPECT_TRUE(mask.cameraButton()->iconLabel()->styleSheet().contains(":/new/icon/image/localVideo/camera.png"));
    CLocalLog::PureInstance();
}
