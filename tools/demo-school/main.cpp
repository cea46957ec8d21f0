// The demo school: local services for a demo run of the client, on 127.0.0.1 only.
#include "AiCourseLesson.h"
#include "AiCourseSounds.h"
#include "AiPracticePage.h"
#include "ClassEventsService.h"
#include "ClassroomService.h"
#include "CoursewareService.h"
#include "DemoChildren.h"
#include "EmergencyEntryService.h"
#include "HelpService.h"
#include "HomeworkService.h"
#include "LessonService.h"
#include "SignallingEndpoint.h"
#include "SilentDetectionService.h"
#include "SkinService.h"
#include "SlideService.h"
#include "StartPage.h"
#include "StickerService.h"
#include "UpdateService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

httplib::Server* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

// A time in milliseconds from the environment (fallback when unset or not a positive number).
int millisecondsFrom(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 18080;
    if (argc > 1)
        port = std::atoi(argv[1]);

    httplib::Server server;
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    // The start page signs the school's demo child in; DEMO_ENTER=web|native|vendor|aicourse|aipractice takes a road by
    // itself after DEMO_ENTER_DELAY_MS (3 s); the web and native ones once per run.
    StartPage startPage(
        DemoChildren::shared(), StartPage::enterRoadFromEnvironment(), millisecondsFrom("DEMO_ENTER_DELAY_MS", 3000));
    startPage.registerOn(server);
    server.Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    SilentDetectionService silentDetection;
    silentDetection.registerOn(server);
    UpdateService updates(UpdateService::settingsFromEnvironment());
    updates.registerOn(server);
    SkinService skins(SkinService::settingsFromEnvironment());
    skins.registerOn(server);
    // The own-line class enters the signalling endpoint below (started after the school has its port).
    SignallingEndpoint signalling;
    ClassroomService classrooms(DemoChildren::shared(),
        [&signalling](const std::string& roomId, const std::string& studentId, const std::string& nickname) {
            return signalling.roomAddress(roomId, studentId, nickname);
        });
    classrooms.setOnOpened([&startPage](const std::string& classId) { startPage.classOpened(classId); });
    classrooms.registerOn(server);
    // The own line's lesson plays one step every DEMO_LESSON_STEP_MS (3 s); its slide host gives each page once the
    // teacher has shown it for a third of a step.
    const int lessonStepMs = millisecondsFrom("DEMO_LESSON_STEP_MS", 3000);
    SlideService slides;
    slides.holdPagesAheadOf(
        [&signalling] {
            int page = -1;
            signalling.editRoom([&page](SignallingRoom& room) { page = room.slidePageOf(SlideService::kLesson); });
            return page;
        },
        lessonStepMs / 3, 20000);
    slides.registerOn(server);
    // The interactive courseware that the courseware class's lesson shows (a courseware domain of the demo).
    CoursewareService courseware;
    courseware.registerOn(server);
    signalling.setCoursewareRoom(ClassroomService::coursewareClass().roomId);
    HelpService help(DemoChildren::shared(), HelpService::settingsFromEnvironment());
    help.registerOn(server);
    // The emergency class entry: normal entry on; DEMO_MVP_URGENT=1 adds urgent mode with a note.
    EmergencyEntryService emergency(DemoChildren::shared(), EmergencyEntryService::settingsFromEnvironment());
    emergency.registerOn(server);
    LessonService lessons(DemoChildren::shared());
    lessons.registerOn(server);
    ClassEventsService classEvents(DemoChildren::shared());
    classEvents.setHelpService(&help);
    classEvents.registerOn(server);
    // The homework archive the start page fetches ("homeworkHosts" names the school).
    HomeworkService homework;
    homework.registerOn(server);
    // The AI course's face stickers (tools/stickers/make-stickers).
    StickerService stickers;
    stickers.registerOn(server);
    // The AI course's lesson page over the real-time SDK (DEMO_ENTER=aicourse).
    AiCourseLesson aiCourse(DemoChildren::shared());
    aiCourse.registerOn(server);
    // Its sounds (tools/sounds/make-aicourse-sounds).
    AiCourseSounds aiCourseSounds;
    aiCourseSounds.registerOn(server);
    // The AI practice page on the abilities of NaBridge.Corvel (DEMO_ENTER=aipractice).
    AiPracticePage aiPractice(DemoChildren::shared());
    aiPractice.registerOn(server);

    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "demo-school: cannot listen on 127.0.0.1:" << port << std::endl;
        return 1;
    }
    std::cout << "demo-school listening on http://127.0.0.1:" << port << "/" << std::endl;

    // A road for tests of the demo: the signalling endpoint goes away for ms milliseconds (an outage in class).
    std::thread outage;
    server.Get("/demo/signalling/outage", [&](const httplib::Request& req, httplib::Response& res) {
        const int ms = std::max(0, std::min(120000, std::atoi(req.get_param_value("ms").c_str())));
        if (outage.joinable())
            outage.join();
        const unsigned short signallingPort = signalling.port();
        signalling.stop();
        outage = std::thread([&signalling, signallingPort, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            signalling.start(signallingPort);
        });
        res.set_content("ok", "text/plain");
    });

    // A road for tests of the demo: the courseware status the children's answers last left in the room.
    server.Get("/demo/courseware/status", [&signalling](const httplib::Request&, httplib::Response& res) {
        std::string status;
        signalling.editRoom([&status](SignallingRoom& room) { status = room.coursewareStatus(); });
        res.set_content(status, "application/json");
    });

    // Second argument: the signalling endpoint's port (0: any free port); it plays a short lesson in every room.
    if (argc > 2) {
        if (!signalling.start(static_cast<unsigned short>(std::atoi(argv[2])))) {
            std::cerr << "demo-school: cannot listen for signalling on 127.0.0.1:" << argv[2] << std::endl;
            return 1;
        }
        signalling.setLessonScript(true, lessonStepMs);
        std::cout << "demo-school signalling on parlix://127.0.0.1:" << signalling.port() << "/" << std::endl;
    }
    server.listen_after_bind();
    if (outage.joinable())
        outage.join();
    signalling.stop();
    return 0;
}
