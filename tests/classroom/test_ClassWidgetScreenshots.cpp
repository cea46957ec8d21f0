// Pictures of the classroom's chat panel, notices, star effect and project picture for a visual check: runs only
// when LUMO_SHOTS_DIR names a folder (scripts/screenshots-dialogs sets it and runs this under Xvfb).
#include "ChatBox.h"
#include "CustomNoPPTWidget.h"
#include "CustomPPTWidget.h"
#include "DialogForceQuitRoom.h"
#include "DialogRoomUserKickOff.h"
#include "DialogStartEffects.h"
#include "ProjectDemoPopWidget.h"
#include "ProjectDemoWidget.h"
#include "ResourceNames.h"
#include "RotateWidget.h"
#include "ScreenshotSupport.h"
#include "Util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shared setup for the pictures: each test runs with one fixed font and gets helpers for waiting
// and saving. Some tests save a widget's own rendering with grab(), while the star effect reads
// the screen, because its effect lies in a separate window over the backdrop.
class ClassWidgetScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so neither the folder nor the font is touched and the
        // test body does not run.
        if (!std::getenv("LUMO_SHOTS_DIR"))
            GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
        QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
        // Kept before the replacement, since the font is application-wide and would otherwise
        // carry over into later tests.
        m_font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    }
    // Also runs after a skip; m_font then still holds the application font it was constructed
    // with, so restoring it changes nothing.
    void TearDown() override { QApplication::setFont(m_font); }

    static QString folder() { return QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")); }

    // Keeps handling events until ms have passed, so that showing, layout, painting and timers
    // take effect before a picture. A plain sleep would leave them all pending.
    static void settle(int ms = 200)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // What the screen shows of the window's area (translucent windows over it included).
    static void shootScreen(QWidget& window, const QString& name)
    {
        // geometry() leaves out the window frame and, for a top-level window, is in screen
        // coordinates, as grabbing from window 0 (the whole desktop) needs.
        const QRect area = window.geometry();
        const QPixmap shot
            = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        // A failed ASSERT leaves only this helper: the test is marked failed, but its caller
        // carries on.
        ASSERT_TRUE(shot.save(folder() + "/" + name + ".png")) << name.toStdString();
    }

    QFont m_font;
};

} // namespace

TEST_F(ClassWidgetScreenshots, Notices)
{
    {
        DialogForceQuitRoom dialog;
        dialog.setText(QStringLiteral("本节课已结束，感谢你的参与"));
        shootDialog(dialog, "DialogForceQuitRoom-one-line");
    }
    {
        DialogForceQuitRoom dialog;
        dialog.setText(QStringLiteral("由于网络原因老师已离开教室，本节课将由学校重新安排，请留意短信通知"));
        shootDialog(dialog, "DialogForceQuitRoom-two-lines");
    }
    {
        DialogRoomUserKickOff dialog;
        shootDialog(dialog, "DialogRoomUserKickOff");
    }
}

namespace {

// A stand-in main window: the classroom's purple backdrop and its row of five stars, the first count lit.
struct StarWindow
{
    // Stars with an index below lit get the bright image: with lit = 2, stars 0 and 1 are bright
    // and 2 to 4 grey.
    explicit StarWindow(int lit)
    {
        window.setStyleSheet(QStringLiteral("background-color:#4B2F8F;"));
        window.setGeometry(100, 80, 1024, 640);
        row = new QWidget(&window);
        // The window's style has no selector and so reaches its children too; the row overrides it
        // to let the backdrop through.
        row->setStyleSheet(QStringLiteral("background:transparent;"));
        row->move(380, 12);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        for (int i = 0; i < 5; ++i) {
            auto* star = new QWidget(row);
            star->setFixedSize(36, 36);
            star->setStyleSheet(QStringLiteral("border-image: url(%1);")
                                    .arg(QLatin1String(i < lit ? ResourceNames::StarLight : ResourceNames::StarGrey)));
            layout->addWidget(star);
        }
        // No layout of the window manages the row, so it must take its size here: 5 * 36 + 4 * 4 =
        // 196 wide and 36 high.
        row->adjustSize();
        window.show();
        Util_SetMainWindow(&window);
    }
    // Clears the registration before the window member is destroyed, so no pointer to a dead
    // window stays behind.
    ~StarWindow() { Util_SetMainWindow(nullptr); }

    QWidget window;
    QWidget* row = nullptr;
};

} // namespace

TEST_F(ClassWidgetScreenshots, StarEffect)
{
    {
        StarWindow stars(2);
        // Declared after stars, so the dialog is destroyed before the window and row it was given.
        DialogStartEffects dialog(&stars.window, stars.row, 2);
        dialog.show();
        settle();
        // Jumps along the animation's clock instead of waiting nearly two seconds. It is not
        // paused, so if running it moves on during the next settle.
        dialog.growAnimation()->setCurrentTime(1900);
        settle(100);
        shootScreen(stars.window, "DialogStartEffects-growing");
    }
    {
        StarWindow stars(4);
        DialogStartEffects dialog(&stars.window, stars.row, 4);
        dialog.show();
        settle();
        dialog.growAnimation()->setCurrentTime(2000);
        settle(50);
        for (int ms = 20; ms <= 400; ms += 20) // the frames of the flight brighten the row
            dialog.moveAnimation()->setCurrentTime(ms);
        settle(50);
        for (RotateWidget* star : dialog.copiedStars()) {
            if (auto* wobble = star->findChild<QPropertyAnimation*>()) {
                // Paused first, so that the settle before the picture cannot move the star on from
                // 150 ms.
                wobble->pause();
                wobble->setCurrentTime(150);
            }
        }
        settle(100);
        shootScreen(stars.window, "DialogStartEffects-fifth-star-wobble");
    }
}

TEST_F(ClassWidgetScreenshots, ProjectPictureWithItsTip)
{
    // Declared before the window, so the folder and the picture in it outlive the widgets that
    // show it.
    QTemporaryDir dir;
    // At 10:9 the picture differs in shape from the 4:3 page, so the result shows how the page
    // fits it.
    QImage picture(1000, 900, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before anything is drawn.
    picture.fill(QColor(0xFF, 0xF6, 0xE0));
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x4A, 0x90, 0xE8));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(300, 380), 170, 170);
        p.setBrush(QColor(0xFF, 0x74, 0x00));
        p.drawRect(560, 250, 300, 260);
        p.setPen(QColor(0x3A, 0x2A, 0x4A));
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(64);
        p.setFont(font);
        p.drawText(QRect(0, 640, 1000, 120), Qt::AlignCenter, QStringLiteral("My Project"));
    }
    const QString path = dir.filePath("projectDemo.jpg");
    ASSERT_TRUE(picture.save(path, "JPG"));
    QWidget window;
    window.setStyleSheet(QStringLiteral("background-color:#4B2F8F;"));
    window.setGeometry(100, 80, 860, 680);
    auto* page = new ProjectDemoWidget(&window);
    page->setGeometry(30, 20, 800, 600);
    page->setPPTWidgetWH(800, 600);
    page->setPPTName(path);
    auto* tip = new ProjectDemoPopWidget(&window);
    // Centred under the page, which spans x 30 to 830 and ends at y 620: a tip 400 wide would
    // start at 30 + 200 = 230, 4 pixels below it.
    tip->move(30 + (800 - tip->width()) / 2, 624);
    window.show();
    settle();
    ASSERT_TRUE(window.grab().save(folder() + "/ProjectDemoWidget-with-tip.png"));
}

TEST_F(ClassWidgetScreenshots, ChatPanelEmptyAndWithEachKindOfLine)
{
    for (const bool withLines : { false, true }) {
        QWidget window;
        // The id selector keeps the purple on the backdrop alone; a bare rule would spread into
        // the chat panel.
        window.setStyleSheet(QStringLiteral("QWidget#backdrop{background-color:#4B2F8F;}"));
        window.setObjectName("backdrop");
        window.setGeometry(100, 80, 340, 520);
        auto* box = new ChatBox(&window);
        box->setGeometry(20, 20, 300, 480);
        box->setChatBoxWH(300, 480);
        window.show();
        settle(100);
        // The first pass adds nothing and gives the empty panel; the second builds a fresh window,
        // so the two pictures share no state.
        if (withLines) {
            box->setStudentPhoto(false);
            box->addMessage(QStringLiteral("大家好，今天我们学习颜色单词"), MEMBER_ROLE_TEACHER);
            box->addMessage(QStringLiteral("Hello teacher!"), MEMBER_ROLE_STUDENT);
            box->addMessage(QStringLiteral("网络有点卡的话可以点右上角的刷新按钮哦"), MEMBER_ROLE_FIREMAN);
            box->addMessage(
                QStringLiteral("Red, yellow and blue are my favourite colours, and green too!"), MEMBER_ROLE_STUDENT);
        }
        settle(150);
        ASSERT_TRUE(window.grab().save(folder() + (withLines ? "/ChatBox-lines.png" : "/ChatBox-empty.png")));
    }
}

TEST_F(ClassWidgetScreenshots, SlideWithLinesAndThePlaceholderPages)
{
    QTemporaryDir dir;
    QImage slide(1280, 720, QImage::Format_RGB32);
    slide.fill(QColor(0xFF, 0xFB, 0xF0));
    {
        QPainter p(&slide);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(96);
        p.setFont(font);
        p.setPen(QColor(0x3A, 0x2A, 0x4A));
        p.drawText(slide.rect(), Qt::AlignCenter, QStringLiteral("Lesson page 3"));
    }
    const QString path = dir.filePath("3.jpg");
    ASSERT_TRUE(slide.save(path, "JPG"));

    CustomPPTWidget page;
    page.setGeometry(100, 80, 800, 600);
    page.setPPTWidgetWH(800, 600);
    page.setPPTName(path);
    page.PaintOnPPT(true, { { 120, 320 }, { 260, 300 }, { 400, 330 }, { 520, 290 } });
    page.show();
    settle();
    // Delivers the event straight to the page, without the window system or the real pointer.
    // sendEvent returns once it is handled, so the event can live on the stack.
    const auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, page.mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&page, &event);
    };
    mouse(QEvent::MouseButtonPress, { 150, 460 }, Qt::LeftButton, Qt::LeftButton);
    // Moves carry no button of their own, only the held one. The line steps between two heights,
    // two points at each: x = 170 and 190 give y = 480, 210 and 230 give 440, 250 gives 480 again.
    for (int x = 170; x <= 650; x += 20)
        mouse(QEvent::MouseMove, { x, 460 + (x % 80 < 40 ? 20 : -20) }, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 650, 460 }, Qt::LeftButton, Qt::NoButton);
    settle();
    ASSERT_TRUE(page.grab().save(folder() + "/CustomPPTWidget-lines.png"));

    QWidget stack;
    stack.setStyleSheet(QStringLiteral("background-color:#4B2F8F;"));
    stack.setGeometry(100, 80, 800, 600);
    auto* empty = new CustomNoPPTWidget(&stack);
    empty->setGeometry(0, 0, 800, 600);
    // The three labels share one spot, so a picture would show an overlap if more than one were
    // visible.
    for (QLabel* label : { empty->m_noClassLabel, empty->m_loadingLabel, empty->m_errorLabel })
        label->move(320, 420);
    empty->m_reloadButton->setGeometry(340, 470, 120, 40);
    empty->setLoadingText();
    stack.show();
    settle();
    ASSERT_TRUE(stack.grab().save(folder() + "/CustomNoPPTWidget-loading.png"));
    // The same widget goes from loading to failed, so the second picture also shows whether the
    // loading state is cleared away.
    empty->setErrorText();
    settle();
    ASSERT_TRUE(stack.grab().save(folder() + "/CustomNoPPTWidget-failed.png"));
}
