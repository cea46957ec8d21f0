// The demo's native class as a user meets it, through scripts/demo with DEMO_ENTER=native: the real client and
// helper from the demo's application folder on the script's own X server enter the school's own-line class, the
// lesson plays (teacher video, pages 0 and 1, a red line, a chat line, a star), a click on the leave button brings
// the timetable back for good, and nothing of the class is left behind.
#include "DemoScriptRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using namespace processtest;

// Where the screen's parts lie: the classroom fills the demo's 1280 x 800 X screen.
const QRect kSlide(10, 229, 654, 490);
const QRect kTeacherVideo(680, 240, 305, 220);
const QRect kFirstChatLine(1063, 262, 182, 38);
const QRect kFourthStar(629, 113, 36, 36);
const QPoint kLeaveButton(35, 131);
const QPoint kTimetableHeader(100, 60);

int pixelsIn(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool red(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
}

bool gold(QRgb c)
{
    return qRed(c) > 220 && qGreen(c) > 140 && qBlue(c) < 110;
}

bool timetableOrange(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 100 && qGreen(c) < 135 && qBlue(c) < 25;
}

bool white(QRgb c)
{
    return qRed(c) > 225 && qGreen(c) > 225 && qBlue(c) > 225;
}

// The slides' light sky (no placeholder or project picture is that colour).
bool sky(QRgb c)
{
    return qRed(c) > 205 && qGreen(c) > 228 && qBlue(c) > 240 && qBlue(c) > qRed(c) + 10;
}

// Processes whose program lies under folder and is called name.
QList<qint64> programsUnder(const QString& folder, const QString& name)
{
    QList<qint64> found;
    for (qint64 pid : processesUnder(folder))
        if (QFileInfo(QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid))).fileName() == name)
            found << pid;
    return found;
}

class NativeClassRoad : public ::testing::Test, public DemoScriptRun
{
protected:
    NativeClassRoad()
        : DemoScriptRun("native_road")
    { }

    void start()
    {
        QProcessEnvironment settings;
        settings.insert("DEMO_ENTER", "native");
        // Shorter steps than a user sees: the start page's road after 0.5 s, a lesson step every 1.5 s.
        settings.insert("DEMO_ENTER_DELAY_MS", "500");
        settings.insert("DEMO_LESSON_STEP_MS", "1500");
        DemoScriptRun::start(settings);
    }
};

} // namespace

TEST_F(NativeClassRoad, TheLessonPlaysAndLeavingBringsTheTimetableBackForGood)
{
    start();
    const QString log = home + "/.local/state/Logs/BRENZO";
    ASSERT_TRUE(waitFor([&] { return events("app_ui_enterRoomResult").contains("code:100"); }, 90000))
        << output.toStdString();
    EXPECT_TRUE(waitFor([&] { return logText(log).contains(QStringLiteral("--进入NA教室成功")); }, 20000))
        << "the log is written behind the outbox";

    // The lesson: both pages loaded as the teacher shows them, the chat line and the star.
    const auto loaded = [&](int page) {
        for (const QString& m : events("app_PPT_DisplayLoadedPPT"))
            if (m.endsWith(QStringLiteral("/PPT/demo-lesson/%1.jpg").arg(page)))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return loaded(0) && loaded(1); }, 60000))
        << events("app_PPT_DisplayLoadedPPT").join('\n').toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QString& m : events("app_signal_recv"))
                if (m.contains("msgType:4") && m.contains("sendStar"))
                    return true;
            return false;
        },
        60000));
    EXPECT_TRUE(events("app_chat").contains("ChatMsgEvent"));
    // The star's sound loads the sound module from the demo's own application folder.
    EXPECT_TRUE(waitFor(
        [&] {
            return logText(log).contains(
                "sound module loaded: " + demoDir + "/LumoVenxo.app/Contents/MacOS/LumoVenxo Sound.so");
        },
        20000));

    // On the screen: the slide with the teacher's red line, the chat line and the fourth star lit (three were lit
    // at entry); the star's flight dims the room for a moment, so the screen is looked at until all show.
    QImage screen;
    const auto inClass = [&] {
        screen = grab();
        return !screen.isNull() && pixelsIn(screen, kSlide, sky) > kSlide.width() * kSlide.height() / 10
            && pixelsIn(screen, kSlide, red) > 60 && pixelsIn(screen, kFirstChatLine, white) > 30
            && pixelsIn(screen, kFourthStar, gold) > 150;
    };
    ASSERT_TRUE(waitFor(inClass, 60000)) << "slide sky " << pixelsIn(screen, kSlide, sky) << ", red "
                                         << pixelsIn(screen, kSlide, red) << ", chat "
                                         << pixelsIn(screen, kFirstChatLine, white) << ", star "
                                         << pixelsIn(screen, kFourthStar, gold);
    // The teacher's test picture moves. Its bars repeat every eight frames, so a second grab at a fixed distance
    // can meet the same phase: later grabs are compared until one shows the bars elsewhere.
    const QImage before = grab();
    ASSERT_FALSE(before.isNull());
    const auto changedPixels = [&](const QImage& after) {
        int changed = 0;
        for (int y = kTeacherVideo.top(); y <= kTeacherVideo.bottom(); ++y)
            for (int x = kTeacherVideo.left(); x <= kTeacherVideo.right(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        return changed;
    };
    int changed = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            QThread::msleep(70);
            const QImage after = grab();
            changed = after.isNull() ? 0 : changedPixels(after);
            return changed > kTeacherVideo.width() * kTeacherVideo.height() / 20;
        },
        5000))
        << changed;

    // Leave by the leave button: the timetable comes back, the SDK child and its segment files are gone.
    ASSERT_FALSE(programsUnder(demoDir, "brenzosdk").isEmpty()) << "the class runs its SDK child";
    // A click that a busy machine's window does not take yet is given again while the class still shows.
    const auto timetableShows = [&] {
        const QImage s = grab();
        return !s.isNull() && timetableOrange(s.pixel(kTimetableHeader));
    };
    bool left = false;
    for (int click = 0; click < 3 && !left; ++click) {
        ASSERT_EQ(
            run("xdotool",
                { "mousemove", QString::number(kLeaveButton.x()), QString::number(kLeaveButton.y()), "click", "1" }),
            0);
        left = waitFor(timetableShows, 15000);
    }
    ASSERT_TRUE(left) << "the timetable's header";
    EXPECT_TRUE(waitFor([&] { return programsUnder(demoDir, "brenzosdk").isEmpty(); }, 20000));
    const QString segments = home + "/.run/lumovenxo";
    EXPECT_TRUE(waitFor([&] { return QDir(segments).entryList(QDir::Files | QDir::System).isEmpty(); }, 10000))
        << QDir(segments).entryList(QDir::Files | QDir::System).join(", ").toStdString();

    // The class is not entered again: the page no longer takes the road, and it stays on the timetable well past
    // the road's delay.
    EXPECT_TRUE(httpGet(port, "/").contains("var enterRoad = \"\";"));
    QThread::msleep(2000);
    EXPECT_EQ(events("app_ui_enterRoomResult"), QStringList { "code:100" });
    const QImage timetable = grab();
    ASSERT_FALSE(timetable.isNull());
    EXPECT_TRUE(timetableOrange(timetable.pixel(kTimetableHeader)));

    ::kill(static_cast<pid_t>(script.processId()), SIGINT);
    EXPECT_TRUE(script.waitForFinished(30000));
    EXPECT_TRUE(programsUnder(demoDir, "brenzosdk").isEmpty());

    // The terminal kept to what a user needs: no debug lines, no analytics failure without a collector, no machine
    // address, no waits on the connection of an SDK child that has gone.
    output += script.readAll();
    for (const char* noise : { "---url : ", "CustomPPTWidget::paintEvent", "reportsdk send error code", "Mac地址",
             "-reconnectCallback", "error: Function does not exist", "not allowed in UnconnectedState" })
        EXPECT_FALSE(output.contains(noise)) << noise;
}

// The school's signalling endpoint goes away in class and comes back: the network notice shows within a few
// seconds, the session comes back by itself, the notice goes, and the lesson's chat and slides go on.
TEST_F(NativeClassRoad, ASignallingOutageShowsTheNoticeAndTheClassComesBackByItself)
{
    start();
    ASSERT_TRUE(waitFor([&] { return events("app_ui_enterRoomResult").contains("code:100"); }, 90000))
        << output.toStdString();
    ASSERT_TRUE(waitFor([&] { return !events("app_PPT_DisplayLoadedPPT").isEmpty(); }, 60000));

    ASSERT_TRUE(httpGet(port, "/demo/signalling/outage?ms=6000").contains("ok"));
    ASSERT_TRUE(waitFor([&] { return events("app_signal_link").contains("notice shown"); }, 5000));
    // On the screen: the notice's dark box over the top of the slide area.
    const QRect notice(200, 258, 280, 32);
    const auto dark = [](QRgb c) { return qRed(c) < 90 && qGreen(c) < 80 && qBlue(c) < 120; };
    QImage screen;
    EXPECT_TRUE(waitFor(
        [&] {
            screen = grab();
            return !screen.isNull() && pixelsIn(screen, notice, dark) > notice.width() * notice.height() / 3;
        },
        5000))
        << pixelsIn(screen, notice, dark);

    // Back by itself: the room is entered afresh, the notice is gone and the lesson plays again.
    const int slides = events("app_PPT_DisplayLoadedPPT").size();
    const int chats = events("app_chat").count("ChatMsgEvent");
    ASSERT_TRUE(waitFor([&] { return events("app_ui_enterRoomResult").count("code:100") == 2; }, 60000))
        << events("app_signal_link").join('\n').toStdString();
    EXPECT_TRUE(events("app_signal_link").contains("notice hidden"));
    EXPECT_TRUE(waitFor([&] { return events("app_chat").count("ChatMsgEvent") > chats; }, 30000)) << "chat goes on";
    EXPECT_TRUE(waitFor([&] { return events("app_PPT_DisplayLoadedPPT").size() > slides; }, 30000)) << "slides go on";
    screen = grab();
    ASSERT_FALSE(screen.isNull());
    EXPECT_LT(pixelsIn(screen, notice, dark), notice.width() * notice.height() / 3) << "the notice is gone";

    ::kill(static_cast<pid_t>(script.processId()), SIGINT);
    EXPECT_TRUE(script.waitForFinished(30000));
}
