// In class: the classroom service requests after the entry, the class-events poll and what its replies do, the
// project picture; against servers on 127.0.0.1 (a test server with exact bodies, and the demo school).
#include "ClassEventsService.h"
#include "ClassHelpManager.h"
#include "ClassHelpSendedTextTicker.h"
#include "ClassRoomDemoSchoolFixture.h"
#include "ClassRoomServiceGet.h"
#include "ClassroomService.h"
#include "DemoChildren.h"
#include "DialogClassHelpResolved.h"
#include "DialogForceQuitRoom.h"
#include "GuiPace.h"
#include "HelpInfoWidget.h"
#include "HelpService.h"
#include "LessonService.h"
#include "LocalCameraDefaultWidget.h"
#include "NetworkManager.h"
#include "ProcStatus.h"
#include "ProjectDemoPopWidget.h"
#include "ProjectDemoWidget.h"
#include "RemoteCameraMaskWidget.h"
#include "SignallingEndpoint.h"
#include "SkinService.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

const char* const UsersBody = R"({"code":200,"data":{"student":{"name":"小明","id":"7","gender":"MALE"},)"
                              R"("teacher":{"showName":"Ms. Lumo","id":"91"}}})";
const char* const StarsBody = R"({"code":200,"data":3})";
const char* const LessonBody = R"({"code":200,"data":{"lessonDto":{"name":"<i>Farm</i> Animals"},)"
                               R"("unitDTO":{"nameInLevel":"Unit 3","level":"LEVEL_2"}}})";
const char* const HelpBody = R"({"code":200,"data":[{"helpType":"AUDIO","issueList":[{"id":3,"cnIssue":"听不到"}]}]})";
const char* const CategoryBody = R"({"code":200,"data":[{"categoryId":1,"name":"动物","enName":"Animals",)"
                                 R"("imgUrl":""},{"categoryId":2,"name":"太空","enName":"Space","imgUrl":""}]})";

QByteArray teacherHelp(const char* status, const char* issues = "")
{
    return QStringLiteral(R"({"help":{"TEACHER_STATUS":"%1","TEACHER":[%2]}})")
        .arg(QLatin1String(status), QString::fromUtf8(issues))
        .toUtf8();
}

} // namespace

class ClassRoomServices : public ClassRoomEntryFixture
{
protected:
    void SetUp() override
    {
        ClassRoomEntryFixture::SetUp();
        pointServicesAt(QString::fromStdString(server.baseUrl()));
        reply("*", 500, "{}"); // the room authorization fails: the screen keeps the ids of the entry
    }

    void reply(const std::string& path, int status, const std::string& body, const char* type = "application/json")
    {
        LocalServer::Reply r;
        r.status = status;
        r.body = body;
        r.headers["Content-Type"] = type;
        server.setReply("GET", path, r);
    }

    // The screen takes the ids of an entry (its room authorization fails).
    void takeIds(const QString& classId = "42")
    {
        room->BeginEnterClassRoom("1v1", "7", classId, "auth");
        ASSERT_TRUE(waitForResults());
        settle();
    }

    // Every transfer has ended and its reply has been handled.
    static void settle()
    {
        ASSERT_TRUE(waitUntil([] {
            signallingtest::deliverPosted();
            return NetworkManager::runningWorkers() == 0;
        }));
        signallingtest::deliverPosted();
    }

    std::vector<LocalServer::Request> requestsTo(const std::string& path) const
    {
        std::vector<LocalServer::Request> out;
        for (const auto& r : server.requests()) {
            if (r.path == path)
                out.push_back(r);
        }
        return out;
    }

    // One class-events query answered with body.
    void poll(const QByteArray& body)
    {
        reply(eventsPath, 200, body.toStdString());
        const std::size_t asked = requestsTo(eventsPath).size();
        room->slot_tobrinQuery();
        // Sent on a worker that may not have started yet: the server sees it before the transfers are done.
        ASSERT_TRUE(waitUntil([&] {
            signallingtest::deliverPosted();
            return requestsTo(eventsPath).size() > asked;
        }));
        settle();
    }

    QString noticeText() const { return form()->helpInfoWidget->ticker()->text(); }
    bool noticeShown() const { return !form()->helpInfoWidget->isHidden(); }

    const std::string eventsPath = "/class/42/native/student/7/events";
};

TEST_F(ClassRoomServices, AfterTheEntryFiveRequestsGoOnceInOrderAndFillTheScreen)
{
    takeIds("a/b");
    const std::string base = "/rest/classroomgw/api/learning/class/a/b";
    reply(base + "/users", 200, UsersBody);
    reply(base + "/stars/info", 200, StarsBody);
    reply(base + "/lessons", 200, LessonBody);
    reply("/rest/classroomgw/api/learning/help/role/student/issues", 200, HelpBody);
    const std::string categories = "/rest/classroomgw/api/noncore/class/a/b/student/7/pcapp/theme/category";
    reply(categories, 200, CategoryBody);
    reply(eventsPath, 200, "{}");
    const std::size_t before = server.requests().size();
    signallingtest::DebugCapture warnings;
    emit room->signal_enterClassResult("a/b", true, 0, "");
    settle();
    room->startTobrinQueryInterface(false);
    EXPECT_FALSE(warnings.contains("QString::arg")) << warnings.lines().join('\n').toStdString();

    const std::vector<std::string> order = { base + "/users", base + "/stars/info", base + "/lessons",
        "/rest/classroomgw/api/learning/help/role/student/issues", categories };
    // Each goes once, on a worker of its own (so they may arrive in any order); the users, stars and help issues
    // carry "studentId" once.
    const std::vector<LocalServer::Request> all = server.requests();
    for (const std::string& path : order) {
        SCOPED_TRACE(path);
        std::vector<LocalServer::Request> sent;
        for (std::size_t i = before; i < all.size(); ++i) {
            if (all[i].path == path)
                sent.push_back(all[i]);
        }
        ASSERT_EQ(sent.size(), 1u);
        if (path.find("/class/") != std::string::npos) { // one path segment
            EXPECT_NE(sent[0].target.find("a%2Fb"), std::string::npos) << sent[0].target;
        }
        EXPECT_EQ(sent[0].headers.count("Authorization"), 1u);
        EXPECT_EQ(sent[0].headers.find("Authorization")->second, "auth");
        if (path.find("/lessons") == std::string::npos && path.find("/category") == std::string::npos) {
            ASSERT_EQ(sent[0].params.count("studentId"), 1u);
            EXPECT_EQ(sent[0].params.find("studentId")->second, "7");
        }
    }
    for (const char* event : { "app_ui_init_user", "app_ui_init_star", "app_ui_init_room", "app_ui_init_help",
             "app_theme_requestThemeCategory" }) {
        SCOPED_TRACE(event);
        EXPECT_TRUE(qosMessages(event).contains("error:0 httpCode:200")) << qosMessages(event).join('|').toStdString();
    }

    EXPECT_EQ(form()->labelClass->text(), "<i>Farm</i> Animals");
    EXPECT_EQ(form()->labelLevel->text(), "Level 2");
    EXPECT_EQ(form()->labelUnit->text(), "Unit 3");
    for (const QLabel* title : { form()->labelClass, form()->labelLevel, form()->labelUnit })
        EXPECT_EQ(title->textFormat(), Qt::PlainText); // markup of the service shows as text
    EXPECT_EQ(form()->remoteDefault->nameLabel()->text(), "Ms. Lumo");
    EXPECT_EQ(room->remoteCameraMask()->nameLabel()->text(), "Ms. Lumo");
    EXPECT_TRUE(room->studentIsMale());
    EXPECT_EQ(room->starNum(), 3);
    EXPECT_TRUE(form()->star3->styleSheet().contains("star_light"));
    EXPECT_TRUE(form()->star4->styleSheet().contains("star_grey"));
    EXPECT_EQ(room->starEffects(), nullptr); // no effect for the stars already given
    EXPECT_EQ(room->helpIssuesState(), 2);
    ASSERT_EQ(room->helpManager()->catalogue().count("AUDIO"), 1u);
    EXPECT_EQ(room->helpManager()->catalogue().at("AUDIO").at(0).id, 3);
    ASSERT_EQ(room->themeCategories().size(), 2);
    EXPECT_EQ(room->themeCategories()[1].enName, "Space");
    EXPECT_TRUE(qosMessages("app_theme_themeManager_DownloadThemeCategoryImg").contains("categoryNum: 2"));
    EXPECT_TRUE(qosMessages("app_theme_themeManager_setClassInfo").contains("classId: a/b, userId: 7"));
}

TEST_F(ClassRoomServices, FailedRepliesLeaveTheScreenAsItWas)
{
    takeIds();
    // Every service path answers 500 (the fixture's default reply).
    emit room->signal_enterClassResult("42", true, 0, "");
    settle();
    room->startTobrinQueryInterface(false);
    EXPECT_EQ(room->helpIssuesState(), 3);
    EXPECT_TRUE(room->helpManager()->catalogue().empty());
    EXPECT_EQ(form()->labelClass->text(), "Lesson");
    EXPECT_EQ(form()->labelLevel->text(), "Level");
    EXPECT_EQ(form()->labelUnit->text(), "Unit");
    EXPECT_EQ(room->starNum(), 0);
    EXPECT_TRUE(room->themeCategories().isEmpty());
    EXPECT_TRUE(qosMessages("app_ui_init_help").contains("error:0 httpCode:500"));
}

TEST_F(ClassRoomServices, AMissingClassEventsServiceIsLookedUpAgainAFoundOneKept)
{
    pointLearningAt("http://127.0.0.1:1"); // no "tobrin"
    EXPECT_EQ(ClassRoom::_classRoomTobrinQueryDomain(), "");
    const QString path = home.path() + "/config.json";
    auto writeConfig = [&](const char* service) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(R"({"app":"t","version":"1.0.0","service":{)") + service + "}}");
        file.close();
        CConfigJson::PureInstance();
    };
    writeConfig(R"("tobrin":"http://127.0.0.1:2")");
    EXPECT_EQ(ClassRoom::_classRoomTobrinQueryDomain(), "http://127.0.0.1:2");
    writeConfig(R"("tobrin":"http://127.0.0.1:3")");
    EXPECT_EQ(ClassRoom::_classRoomTobrinQueryDomain(), "http://127.0.0.1:2");
}

TEST_F(ClassRoomServices, PollQueriesAtOnceThenEachIntervalUntilTheClassStops)
{
    takeIds();
    room->classInfo().vendor = 3;
    room->classInfo().lineCode = 2;
    room->classInfo().supplierCode = 1;
    reply(eventsPath, 500, "{}");
    room->startTobrinQueryInterface(true);
    ASSERT_EQ(requestsTo(eventsPath).size(), 0u); // sent on its worker
    ASSERT_TRUE(waitUntil([&] { return requestsTo(eventsPath).size() == 1; }));
    // The interval is 3000 ms (a hundredth here): more queries follow, a failure changes nothing.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(eventsPath).size() >= 3; }));
    EXPECT_TRUE(room->pollRunning());
    EXPECT_EQ(room->teacherHelp().status, -1);
    const LocalServer::Request first = requestsTo(eventsPath)[0];
    EXPECT_EQ(first.params.find("vendor")->second, "3");
    EXPECT_EQ(first.params.find("lineCode")->second, "2");
    EXPECT_EQ(first.params.find("supplierCode")->second, "1");
    EXPECT_EQ(first.headers.find("Authorization")->second, "auth");

    room->stopClassRoomTemp();
    EXPECT_FALSE(room->pollRunning());
    settle();
    const std::size_t sent = requestsTo(eventsPath).size();
    QTest::qWait(100); // more than three intervals
    settle();
    EXPECT_EQ(requestsTo(eventsPath).size(), sent);
}

TEST_F(ClassRoomServices, TeacherHelpNotice)
{
    takeIds();
    // 0 while no help was open: hidden at once, no timer.
    poll(teacherHelp("Solved"));
    EXPECT_FALSE(noticeShown());
    EXPECT_FALSE(room->helpNoticeTimerActive());

    // Issues 3 -> a, 7 -> b: zero-based positions.
    poll(teacherHelp("TeacherHavingProblem", R"({"id":7,"cnIssue":"b"},{"id":3,"cnIssue":"a"})"));
    EXPECT_EQ(noticeText(), "Teacher正在求助中:0.a,1.b");
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(room->property("teacher_helping").toInt(), 1);

    // A reply without help keeps the notice and both states.
    poll("{}");
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(room->teacherHelp().issues.size(), 2);

    // Status 1 without issues (the reply's parser gives 1 only with issues) hides the notice yet keeps
    // "teacher_helping".
    room->setTeacherHelp({ 1, {} });
    room->tobrinHelpChanged(true, false);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(room->property("teacher_helping").toInt(), 1);

    // The following 0 shows the solved text for 5000 ms (a hundredth here).
    poll(teacherHelp("Solved"));
    EXPECT_EQ(noticeText(), "Teacher求助问题已解决");
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(room->helpNoticeTimerActive());
    EXPECT_EQ(room->property("teacher_helping").toInt(), 0);
    ASSERT_TRUE(waitUntil([&] { return !noticeShown(); }));

    // The same state again restarts no timer and shows nothing.
    poll(teacherHelp("Solved"));
    EXPECT_FALSE(room->helpNoticeTimerActive());
    EXPECT_FALSE(noticeShown());
}

TEST_F(ClassRoomServices, AStudentHelpChangeReachesTheHelpManager)
{
    takeIds();
    poll(R"({"help":{"STUDENT_STATUS":"StudentHavingProblem","STUDENT":[{"id":3,"cnIssue":"听不到"}]}})");
    EXPECT_EQ(room->studentHelp().status, 1);
    EXPECT_FALSE(room->helpManager()->resolvedNotice()->isCounting());
    poll(R"({"help":{"STUDENT_STATUS":"StudentResolved","STUDENT":[]}})");
    EXPECT_EQ(room->studentHelp().status, 0);
    EXPECT_TRUE(room->helpManager()->resolvedNotice()->isCounting());
}

TEST_F(ClassRoomServices, EventsSwitchTheLineOrForceTheQuit)
{
    takeIds();
    QSignalSpy switched(room.get(), &ClassRoom::signal_leaveClassResultForSwitchLine);
    QSignalSpy left(room.get(), &ClassRoom::signal_leaveClassResult);

    // Another letter case is no event.
    poll(R"({"lineCode":2,"event":{"type":"x","newType":"ForceQuit"}})");
    EXPECT_EQ(room->forceQuitDialog(), nullptr);
    EXPECT_EQ(switched.count(), 0);

    // "forcequit" with an empty message: the fixed text, one dialog; its end runs the leave.
    poll(R"({"lineCode":2,"event":{"type":"x","newType":"forcequit","msg":""}})");
    DialogForceQuitRoom* dialog = room->forceQuitDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(qosMessages("app_ui_na").contains("leave becase forcequit!"));
    const QString shown = dialog->findChildren<QLabel*>().isEmpty() ? QString() : [&] {
        QString all;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            all += label->text();
        return all;
    }();
    EXPECT_TRUE(shown.contains("发现有违规言论")) << shown.toStdString();
    poll(R"({"event":{"type":"x","newType":"forcequit","msg":"bye"}})");
    EXPECT_EQ(room->forceQuitDialog(), dialog);
    EXPECT_EQ(room->findChildren<DialogForceQuitRoom*>().size(), 1);
    const int leavesBefore = left.count();
    dialog->done(0);
    signallingtest::deliverPosted();
    EXPECT_EQ(room->forceQuitDialog(), nullptr);
    EXPECT_GT(left.count(), leavesBefore);

    // The switch flag wins over "forcequit": the line changes, the class does not end.
    poll(R"({"lineCode":2,"event":{"type":"x","newType":"forcequit","eventSwitch":true}})");
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched[0][3].toString(), "2");
    EXPECT_EQ(room->forceQuitDialog(), nullptr);
}

TEST_F(ClassRoomServices, ProjectPictureIsFetchedOnceShownAndClosed)
{
    takeIds();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
    }
    reply("/pic.jpg", 200, jpeg.toStdString(), "image/jpeg");
    const QByteArray open = QStringLiteral(R"({"projectDemo":{"status":1,"urls":["%1/pic.jpg"]}})")
                                .arg(QString::fromStdString(server.baseUrl()))
                                .toUtf8();
    // The screen's cache folder (the browser's, set when the first screen was built).
    const auto file = [] { return cachePath + "/projectDemo.jpg"; };
    ASSERT_FALSE(QFile::exists(file()));

    poll(open);
    ASSERT_TRUE(waitUntil([&] { return room->projectDemoShowing(); }));
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), form()->PPTProjectDemo);
    EXPECT_EQ(form()->PPTProjectDemo->pptName(), file());
    EXPECT_FALSE(room->projectDemoTip()->isHidden());
    EXPECT_EQ(requestsTo("/pic.jpg").size(), 1u);

    // Closed before any slide came: the no-slide page is back.
    poll(R"({"projectDemo":{"status":2}})");
    EXPECT_FALSE(room->projectDemoShowing());
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), form()->noPPTWidget);
    EXPECT_TRUE(room->projectDemoTip()->isHidden());

    // A second open uses the file; a slide that comes under the picture shows once it closes.
    poll(open);
    EXPECT_TRUE(room->projectDemoShowing());
    EXPECT_EQ(requestsTo("/pic.jpg").size(), 1u);
    showCachedSlide("doc", 1, 2);
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), form()->PPTProjectDemo);
    poll(R"({"projectDemo":{"status":2}})");
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), form()->PPTWidget);
    EXPECT_TRUE(qosMessages("app_projectDemo").contains("exist"));
}

TEST_F(ClassRoomServices, RepliesThatArriveAfterTheClassBeganToStopChangeNothing)
{
    takeIds();
    QDir().mkpath(cachePath);
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(cachePath + "/projectDemo.jpg"));
    QSignalSpy switched(room.get(), &ClassRoom::signal_leaveClassResultForSwitchLine);
    // Two queries whose answers are held back (the help banner with the picture, a line switch) until the
    // answer of a third, a force quit, has been handled.
    std::atomic<int> asked { 0 };
    std::atomic<bool> released { false };
    server.setHandler("GET", eventsPath, [&asked, &released](const LocalServer::Request&) {
        LocalServer::Reply late;
        late.headers["Content-Type"] = "application/json";
        const int n = asked++;
        for (int waited = 0; n < 2 && !released && waited < 10000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        late.body = n == 0 ? R"({"help":{"TEACHER_STATUS":"TeacherHavingProblem","TEACHER":[{"id":1,"cnIssue":"卡"}]},)"
                             R"("projectDemo":{"status":1}})"
            : n == 1       ? R"({"lineCode":2,"event":{"type":"x","eventSwitch":true}})"
                           : R"({"event":{"type":"x","newType":"forcequit","msg":"bye"}})";
        return late;
    });
    for (int i = 1; i <= 3; ++i) {
        room->slot_tobrinQuery();
        ASSERT_TRUE(waitUntil([&] { return asked == i; }));
    }
    const bool quit = waitUntil([&] { return room->forceQuitDialog() != nullptr; });
    released = true;
    ASSERT_TRUE(quit);
    settle();
    ASSERT_NE(room->forceQuitDialog(), nullptr);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(room->teacherHelp().status, -1);
    EXPECT_FALSE(room->projectDemoShowing());
    EXPECT_NE(form()->stackedPPTWidget->currentWidget(), form()->PPTProjectDemo);
    EXPECT_EQ(switched.count(), 0);
}

// A 12000 x 12000 picture of a few hundred kilobytes as the project picture: refused by its header, so the GUI
// thread keeps its pace, the memory stays, and the picture area shows the blackboard alone. A picture within the
// limit is kept as it came and decoded once, at the size it is shown.
TEST_F(ClassRoomServices, AProjectPictureBombIsRefusedWithoutDecodingAndAGoodOneDecodedOnce)
{
    takeIds();
    room->resize(1280, 800);
    const QByteArray bomb = hugePng(12000, 12000);
    reply("/bomb.png", 200, bomb.toStdString(), "image/png");
    const auto open = [this](const char* path) {
        return QStringLiteral(R"({"projectDemo":{"status":1,"urls":["%1%2"]}})")
            .arg(QString::fromStdString(server.baseUrl()), QLatin1String(path))
            .toUtf8();
    };
    const QString file = cachePath + "/projectDemo.jpg";
    ProjectDemoWidget* page = form()->PPTProjectDemo;
    const long long rssBefore = procFieldKb(QCoreApplication::applicationPid(), "status", "VmRSS");
    GuiPace pace;
    poll(open("/bomb.png"));
    ASSERT_TRUE(waitUntil([&] {
        signallingtest::deliverPosted();
        return room->projectDemoShowing();
    }));
    const QImage shown = page->grab().toImage();
    QCoreApplication::processEvents();
    EXPECT_LT(pace.worstGap(), 200);
    const long long rssAfter = procFieldKb(QCoreApplication::applicationPid(), "status", "VmRSS");
    EXPECT_LT(rssAfter - rssBefore, 100 * 1024) << "kB";
    EXPECT_EQ(requestsTo("/bomb.png").size(), 1u);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(page->pictureDecodes(), 0);
    // The blackboard alone: the middle of the area is the board's dark green, not a picture.
    const QColor middle = shown.pixel(page->pptSize().width() / 2, page->pptSize().height() / 2);
    EXPECT_LT(middle.value(), 120) << middle.name().toStdString();
    if (qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
        room->grab().save(qEnvironmentVariable("LUMO_SHOTS_DIR") + "/classroom_project_picture_bomb.png");

    const QByteArray good = pictureBytes(400, 300, Qt::red, "PNG");
    reply("/good.png", 200, good.toStdString(), "image/png");
    poll(open("/good.png"));
    ASSERT_TRUE(waitUntil([&] {
        signallingtest::deliverPosted();
        return QFile::exists(file);
    }));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), good);
    page->grab();
    const QImage again = page->grab().toImage();
    EXPECT_EQ(page->pictureDecodes(), 1);
    const QColor red = again.pixel(page->pptSize().width() / 2, page->pptSize().height() / 2);
    EXPECT_TRUE(red.red() > 200 && red.green() < 40) << red.name().toStdString();
}

TEST_F(ClassRoomServices, ProjectPictureOnlyFromTheWeb)
{
    takeIds();
    const QString secret = home.path() + "/secret.jpg";
    QImage(8, 8, QImage::Format_RGB32).save(secret);
    poll(QStringLiteral(R"({"projectDemo":{"status":1,"urls":["file://%1"]}})").arg(secret).toUtf8());
    EXPECT_FALSE(room->projectDemoShowing());
    EXPECT_FALSE(QFile::exists(cachePath + "/projectDemo.jpg"));

    const struct
    {
        const char* address;
        bool allowed;
    } cases[] = {
        { "https://cdn.example/p.jpg", true },
        { "http://127.0.0.1:8080/p.jpg", true },
        { "http://localhost/p.jpg", true },
        { "http://[::1]/p.jpg", true },
        { "http://cdn.example/p.jpg", false },
        { "file:///etc/passwd", false },
        { "ftp://127.0.0.1/p.jpg", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassRoomServiceGet::pictureAddressAllowed(QUrl(c.address)), c.allowed) << c.address;
}

// The demo school's services, as the demo runs them: an own-line class entered through the signalling endpoint.
class ClassRoomServicesDemoSchool : public ClassRoomDemoSchoolFixture
{
protected:
    void registerMore(httplib::Server& server) override
    {
        lessons = std::make_unique<LessonService>(children);
        lessons->registerOn(server);
        help = std::make_unique<HelpService>(children);
        help->registerOn(server);
        events = std::make_unique<ClassEventsService>(children);
        events->setHelpService(help.get());
        events->registerOn(server);
    }

    std::unique_ptr<LessonService> lessons;
    std::unique_ptr<HelpService> help;
    std::unique_ptr<ClassEventsService> events;
};

TEST_F(ClassRoomServicesDemoSchool, TheClassShowsItsLessonTeacherStarsAndTheTeachersHelp)
{
    // A tenth of the real intervals: each step of the script lasts long enough to be seen under load.
    ClassRoomClock::setForTests([this] { return now; }, 0.1);
    const DemoChildren::Child& child = children.first();
    const LessonService::Lesson* lesson = LessonService::lessonOf(ClassroomService::ownLineClass().classId);
    ASSERT_NE(lesson, nullptr);
    room->BeginEnterClassRoom("1v1", QString::fromStdString(child.studentId), QString::fromStdString(lesson->classId),
        QString::fromStdString(child.authorization));
    ASSERT_TRUE(waitUntil([&] { return !proxy.named("initCore").isEmpty(); }));
    coreMessage("CORE_INIT_SUCCESS");
    coreMessage("ENTER_ROOM_SUCCESS");
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].success);

    ASSERT_TRUE(waitUntil(
        [&] {
            signallingtest::deliverPosted();
            // The four replies come in any order: the help issues' too.
            return form()->labelClass->text() == QString::fromStdString(lesson->lessonName)
                && room->starNum() == lesson->stars
                && form()->remoteDefault->nameLabel()->text() == QString::fromStdString(lesson->teacherName)
                && room->helpIssuesState() != 1;
        },
        15000));
    EXPECT_EQ(form()->labelLevel->text(), "Level 2");
    EXPECT_EQ(form()->labelUnit->text(), QString::fromStdString(lesson->unitName));
    EXPECT_EQ(room->helpIssuesState(), 2);
    // The script: the teacher's help appears, is resolved, and the notice goes.
    const QString helping = QStringLiteral("Teacher正在求助中:");
    auto ticker = [&] { return form()->helpInfoWidget->ticker()->text(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            signallingtest::deliverPosted();
            return ticker().startsWith(helping) && !form()->helpInfoWidget->isHidden();
        },
        15000));
    ASSERT_TRUE(waitUntil(
        [&] {
            signallingtest::deliverPosted();
            return ticker() == "Teacher求助问题已解决";
        },
        15000));
    ASSERT_TRUE(waitUntil(
        [&] {
            signallingtest::deliverPosted();
            return form()->helpInfoWidget->isHidden();
        },
        15000));
    // Then the project picture comes and goes.
    ASSERT_TRUE(waitUntil(
        [&] {
            signallingtest::deliverPosted();
            return room->projectDemoShowing();
        },
        15000));
    ASSERT_TRUE(waitUntil(
        [&] {
            signallingtest::deliverPosted();
            return !room->projectDemoShowing();
        },
        15000));
    room->form()->btnLeaveRoom->click();
}

TEST(DemoSchoolClassEvents, ScriptAndRefusals)
{
    DemoChildren children;
    ClassEventsService events(children);
    httplib::Server school;
    events.registerOn(school);
    const int port = school.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { school.listen_after_bind(); });
    httplib::Client client("127.0.0.1", port);
    const auto& child = children.first();
    const std::string path = "/class/88/native/student/" + child.studentId + "/events";
    EXPECT_EQ(client.Get(path)->status, 401);
    const httplib::Headers auth { { "Authorization", child.authorization } };
    EXPECT_EQ(client.Get("/class/88/native/student/other/events", auth)->status, 403);
    EXPECT_EQ(client.Get("/class/1/native/student/" + child.studentId + "/events", auth)->status, 404);
    for (int i = 0; i < 3; ++i)
        client.Get(path, auth); // the script counts from the first answered query
    const std::string helping = client.Get(path, auth)->body;
    EXPECT_NE(helping.find("TeacherHavingProblem"), std::string::npos) << helping;
    auto picture = client.Get("/demo/projectDemo.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(picture->body)).isNull());
    school.stop();
    thread.join();
}
