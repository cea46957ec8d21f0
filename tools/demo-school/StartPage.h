#pragma once
#include "DemoChildren.h"

#include <atomic>
#include <string>

namespace httplib {
class Server;
}

// The school's start page and its web classroom page. The start page signs the school's demo child in through the
// client's bridge (its cookies), greets the child by the name read back, shows the client's version, and offers
// one button per road: the web class ("/webclass", entered through cmd "enterWebClass"), the native class on the
// own line and the one on the outside vendor's line (openClassV2, type "dby"), and the AI-course lesson
// ("/aicourse/", through cmd "enterWebClass" like the web class). enterRoad ("web", "native", "vendor", "aicourse" or
// empty) makes the page take that road by itself a few seconds after load (DEMO_ENTER); every road
// once per run of the school: after the road's class was opened, the page offers the buttons only, so that leaving
// the class returns to the timetable (the AI roads once their page was served: the page registers the server's
// post-routing handler for that). State shows in the page and its title.
class StartPage
{
public:
    StartPage(const DemoChildren& children, std::string enterRoad, int enterDelayMs = 3000);

    // The road of DEMO_ENTER ("web", "native", "vendor", "aicourse" or "courseware"; anything else: none).
    static std::string enterRoadFromEnvironment();

    void registerOn(httplib::Server& server);
    // A class of the school was opened (its room authorization was served); safe from any thread.
    void classOpened(const std::string& classId);
    // The road the page takes by itself now ("" once it has been taken).
    std::string pendingRoad() const;

    std::string startHtml() const;
    // The web classroom of a class of the school (the web class road, and compatible mode of the others).
    std::string webClassHtml(const std::string& classId) const;

    // The classes the buttons enter.
    static constexpr const char* kOwnLineClass = "88";
    static constexpr const char* kVendorLineClass = "89";
    static constexpr const char* kWebClass = "90";
    static constexpr const char* kAiCourseClass = "91";
    static constexpr const char* kCoursewareClass = "87";

private:
    const DemoChildren& m_children;
    std::string m_enterRoad;
    int m_enterDelayMs;
    std::atomic<bool> m_roadTaken { false };
};
