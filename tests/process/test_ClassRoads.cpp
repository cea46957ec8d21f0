// Every road of the demo's timetable as a new user meets it, through scripts/demo on WebKit, each run on the
// script's own X server: the road reaches its first useful picture, does what it is there for, and its way back
// brings the timetable back.
#include "DemoScriptRun.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>

namespace {

using namespace processtest;

// Where the screen's parts lie on the demo's 1280 x 800 X screen.
const QPoint kTimetableParts[] = { { 100, 60 }, { 670, 243 }, { 663, 333 } }; // header, first two buttons
const QRect kSlide(10, 229, 654, 490);
const QRect kTeacherVideo(680, 240, 305, 220);
const QPoint kLeaveButton(35, 131);
const QPoint kSwitchButton(1139, 126);
const QPoint kCompatibleMode(1071, 304);
const QRect kWebTeacher(32, 361, 320, 240);
const QPoint kWebBack(90, 640);
const QRect kAiTeacher(32, 350, 320, 180);
const QPoint kAiBack(82, 609);
const QRect kPracticePreview(452, 154, 320, 279);
const QPoint kPracticeBack(100, 398);

bool timetableOrange(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 100 && qGreen(c) < 135 && qBlue(c) < 25;
}

// The courseware's choice buttons: their orange border.
bool choiceBorder(QRgb c)
{
    return qRed(c) > 235 && qGreen(c) > 160 && qGreen(c) < 200 && qBlue(c) > 50 && qBlue(c) < 110;
}

// Not one colour: at least a twentieth of the area differs clearly from its most common colour.
bool varied(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return false;
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    int differing = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QRgb c = it.key();
        if (qAbs(qRed(c) - qRed(common)) + qAbs(qGreen(c) - qGreen(common)) + qAbs(qBlue(c) - qBlue(common)) > 60)
            differing += it.value();
    }
    return differing > r.width() * r.height() / 20;
}

class ClassRoad;

struct Road
{
    const char* name;
    const char* enter; // DEMO_ENTER
    void (*walk)(ClassRoad&);
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

class ClassRoad : public ::testing::TestWithParam<Road>, public DemoScriptRun
{
public:
    ClassRoad()
        : DemoScriptRun(QString("road_") + GetParam().name)
    { }

    void start(int row)
    {
        QProcessEnvironment settings;
        settings.insert("DEMO_ENTER", GetParam().enter);
        // Shorter steps than a user sees: the road after 0.5 s, a lesson step every 1.5 s, a brisk AI lesson.
        settings.insert("DEMO_ENTER_DELAY_MS", "500");
        settings.insert("DEMO_LESSON_STEP_MS", "1500");
        const QString scenario = work.path() + "/nimbra-scenario.json";
        ASSERT_TRUE(writeFile(scenario,
            R"({"teacherMs": 500, "lessonMs": 1500, "lesson": ["Hello!", "Put on your sticker crown, please!",
                "Well done, see you next time."]})"));
        settings.insert("LUMO_NIMBRA_SCENARIO", scenario);
        settings.insert("LUMO_NIMBRA_JOURNAL", journalPath);
        // LUMO_TEST_DEMO_DISPLAYS=<n>: the rows' X servers take the numbers n, n + 1, ... (otherwise any free one).
        const int base = qEnvironmentVariableIntValue("LUMO_TEST_DEMO_DISPLAYS");
        if (base > 0)
            settings.insert("LUMO_DEMO_DISPLAY_NUMBER", QString::number(base + row));
        DemoScriptRun::start(settings);
    }

    QString school() const { return QString("http://127.0.0.1:%1").arg(port); }

    // A main browser view was made for the address (the start page, a web classroom, an AI page).
    bool mainViewOpened(const QString& url, int times = 1)
    {
        return events("app_ui_maincef")
                   .filter(QRegularExpression(" url=" + QRegularExpression::escape(url) + "$"))
                   .size()
            >= times;
    }

    QStringList journal() const { return QString::fromUtf8(readFile(journalPath)).split('\n', Qt::SkipEmptyParts); }

    // The screen shows something varied in the area.
    bool shows(const QRect& area, int ms)
    {
        return waitFor(
            [&] {
                const QImage s = grab();
                return !s.isNull() && varied(s, area);
            },
            ms);
    }

    // The picture in the area moves: a later grab differs in a twentieth of it.
    bool moves(const QRect& area)
    {
        const QImage before = grab();
        return !before.isNull()
            && waitFor(
                [&] {
                    QThread::msleep(100);
                    const QImage after = grab();
                    int changed = 0;
                    for (int y = area.top(); !after.isNull() && y <= area.bottom(); ++y)
                        for (int x = area.left(); x <= area.right(); ++x)
                            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
                    return changed > area.width() * area.height() / 20;
                },
                10000);
    }

    bool timetableShows()
    {
        const QImage s = grab();
        if (s.isNull())
            return false;
        for (const QPoint& p : kTimetableParts)
            if (!timetableOrange(s.pixel(p)))
                return false;
        return true;
    }

    // The way back: a click (given again while a busy machine's window has not taken it) brings the timetable, in
    // a new main view with the start page.
    void back(const QPoint& at)
    {
        const int startPages = events("app_ui_maincef").filter(QRegularExpression(" url=" + school() + "/$")).size();
        bool shown = false;
        for (int i = 0; i < 3 && !shown; ++i) {
            ASSERT_TRUE(click(at));
            shown = waitFor([&] { return timetableShows(); }, 15000);
        }
        ASSERT_TRUE(shown) << "the timetable";
        EXPECT_TRUE(mainViewOpened(school() + "/", startPages + 1))
            << events("app_ui_maincef").join('\n').toStdString();
        // For good: the page no longer takes the road by itself, and it stays on the timetable past the road's delay.
        EXPECT_TRUE(httpGet(port, "/").contains("var enterRoad = \"\";"));
        const auto views = [&] { return events("app_ui_maincef").filter(QRegularExpression("^new: ")).size(); };
        const int before = views();
        QThread::msleep(1500);
        EXPECT_EQ(views(), before) << events("app_ui_maincef").join('\n').toStdString();
        EXPECT_TRUE(timetableShows());
    }

    // Clicks until the outbox shows the click event (a first click may only close a tip or wake the window).
    void clickUntilLogged(const QPoint& at, const QString& clickEvent)
    {
        bool logged = false;
        for (int i = 0; i < 4 && !logged; ++i) {
            ASSERT_TRUE(click(at));
            logged = waitFor([&] { return events("app_click").contains(clickEvent); }, 3000);
        }
        ASSERT_TRUE(logged) << clickEvent.toStdString();
    }

    void enteredNativeClass()
    {
        ASSERT_TRUE(waitFor([&] { return events("app_ui_enterRoomResult").contains("code:100"); }, 90000))
            << output.toStdString();
    }

    const QString journalPath = work.path() + "/nimbra-journal";
};

void webClass(ClassRoad& t)
{
    ASSERT_TRUE(waitFor([&] { return t.mainViewOpened(t.school() + "/webclass?classId=90"); }, 90000))
        << t.output.toStdString();
    // The teacher's picture in the page: the room was entered and its frames arrive.
    ASSERT_TRUE(t.shows(kWebTeacher, 60000));
    EXPECT_TRUE(t.moves(kWebTeacher));
    t.back(kWebBack);
}

void nativeClass(ClassRoad& t)
{
    t.enteredNativeClass();
    ASSERT_TRUE(t.shows(kSlide, 60000)) << "the lesson's slide";
    EXPECT_TRUE(t.moves(kTeacherVideo)) << "the teacher's video";
    t.back(kLeaveButton);
}

void vendorLine(ClassRoad& t)
{
    ASSERT_TRUE(waitFor([&] { return t.events("app_ui_enterRoomResult").contains("code:0"); }, 90000))
        << t.output.toStdString();
    ASSERT_TRUE(t.shows(kTeacherVideo, 60000)) << "the teacher's video";
    EXPECT_TRUE(t.moves(kTeacherVideo));
    t.back(kLeaveButton);
}

// The teacher's question reaches the drawn courseware; the child's answer (the "cow" button, clicked until the
// school holds it as the answer to a question) goes back to the school as courseware status.
void courseware(ClassRoad& t)
{
    t.enteredNativeClass();
    QImage screen;
    QList<QPoint> border;
    ASSERT_TRUE(waitFor(
        [&] {
            screen = t.grab();
            border.clear();
            for (int y = kSlide.top(); !screen.isNull() && y <= kSlide.bottom(); ++y)
                for (int x = kSlide.left(); x <= kSlide.right(); ++x)
                    if (choiceBorder(screen.pixel(x, y)))
                        border << QPoint(x, y);
            return border.size() > 300;
        },
        60000))
        << "the courseware's choices are drawn (" << border.size() << " border pixels)";
    // The three choices side by side: the middle one is the cow.
    int left = kSlide.right(), right = kSlide.left(), top = kSlide.bottom(), bottom = kSlide.top();
    for (const QPoint& p : border) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    const QPoint cow((left + right) / 2, (top + bottom) / 2);
    QByteArray status;
    const QRegularExpression question("page\\W+[1-9]");
    const auto answered = [&] {
        const QByteArray reply = httpGet(t.port, "/demo/courseware/status");
        status = reply.mid(reply.indexOf("\r\n\r\n") + 4);
        return status.contains("cow") && question.match(QString::fromUtf8(status)).hasMatch();
    };
    bool reached = false;
    for (int i = 0; i < 10 && !reached; ++i) {
        ASSERT_TRUE(t.click(cow));
        reached = waitFor(answered, 3000);
    }
    EXPECT_TRUE(reached) << "the school's courseware status: " << status.toStdString();
    // The page shows the answer taken: the cow's border turns green.
    const auto chosenGreen = [](QRgb c) { return qRed(c) < 90 && qGreen(c) > 150 && qBlue(c) < 110; };
    const QRect cowButton(cow.x() - 70, top, 140, bottom - top + 1);
    EXPECT_TRUE(waitFor(
        [&] {
            const QImage s = t.grab();
            int n = 0;
            for (int y = cowButton.top(); !s.isNull() && y <= cowButton.bottom(); ++y)
                for (int x = cowButton.left(); x <= cowButton.right(); ++x)
                    n += chosenGreen(s.pixel(x, y)) ? 1 : 0;
            return n > 200;
        },
        10000));
    t.back(kLeaveButton);
}

void aiCourse(ClassRoad& t)
{
    ASSERT_TRUE(waitFor([&] { return t.mainViewOpened(t.school() + "/aicourse/?classId=91"); }, 90000))
        << t.output.toStdString();
    ASSERT_TRUE(t.shows(kAiTeacher, 60000)) << "the AI teacher's picture";
    // The lesson ends: camera and microphone go off, then the room is left.
    ASSERT_TRUE(waitFor([&] { return !t.journal().filter("\"call\":\"exitClassroom\"").isEmpty(); }, 60000))
        << t.journal().join('\n').toStdString();
    EXPECT_FALSE(t.journal().filter("devicestatus\\\":false").isEmpty());
    t.back(kAiBack);
}

void aiPractice(ClassRoad& t)
{
    ASSERT_TRUE(waitFor([&] { return t.mainViewOpened(t.school() + "/aicourse/practice/?classId=91"); }, 90000))
        << t.output.toStdString();
    ASSERT_TRUE(t.shows(kPracticePreview, 60000)) << "the camera's picture";
    EXPECT_TRUE(t.journal().filter("\"call\":\"exitClassroom\"").isEmpty());
    t.back(kPracticeBack);
    // Leaving ended the room and the engine.
    EXPECT_TRUE(waitFor([&] { return !t.journal().filter("\"call\":\"destroyEngine\"").isEmpty(); }, 20000))
        << t.journal().join('\n').toStdString();
}

// Switch -> compatible mode: the class goes on in the school's web classroom of that class.
void compatibleMode(ClassRoad& t)
{
    t.enteredNativeClass();
    ASSERT_TRUE(t.shows(kSlide, 60000));
    t.clickUntilLogged(kSwitchButton, "switchFlash");
    t.clickUntilLogged(kCompatibleMode, "switch_flash");
    ASSERT_TRUE(waitFor([&] { return t.mainViewOpened(t.school() + "/webclass?classId=88"); }, 30000))
        << t.events("app_ui_maincef").join('\n').toStdString();
    ASSERT_TRUE(t.shows(kWebTeacher, 60000));
    EXPECT_TRUE(t.moves(kWebTeacher));
    t.back(kWebBack);
}

const Road kRoads[] = {
    { "web", "web", webClass },
    { "native", "native", nativeClass },
    { "vendor", "vendor", vendorLine },
    { "courseware", "courseware", courseware },
    { "aicourse", "aicourse", aiCourse },
    { "aipractice", "aipractice", aiPractice },
    { "compatible", "native", compatibleMode },
};

} // namespace

TEST_P(ClassRoad, ReachesItsPictureDoesItsActionAndLeadsBackToTheTimetable)
{
    int row = 0;
    while (std::string(kRoads[row].name) != GetParam().name)
        ++row;
    start(row);
    if (HasFatalFailure())
        return;
    GetParam().walk(*this);
    EXPECT_TRUE(stop());
}

INSTANTIATE_TEST_SUITE_P(Roads, ClassRoad, ::testing::ValuesIn(kRoads),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });
