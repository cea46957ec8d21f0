#pragma once
#include "DemoChildren.h"

#include <atomic>
#include <string>

struct cJSON;
namespace httplib {
class Server;
}

// The school's AI-course lesson ("/aicourse/"): a web classroom page that enters a room of the real-time SDK
// through NaBridge.Quenta with the room information the school writes into it (a fresh token on every request),
// lists the devices and opens camera and microphone, shows who is online and the teacher's messages, answers each
// of them through "aiCourse/signal", and leaves when the teacher has gone. State shows in the page and its title.
class AiCourseLesson
{
public:
    explicit AiCourseLesson(const DemoChildren& children);

    void registerOn(httplib::Server& server);
    // The page with its room information; every call makes a new room and token. Its sounds lie below
    // soundsBase (an absolute address of /aicourse/sounds/; empty: no sounds to fetch).
    std::string html(const std::string& soundsBase = std::string());

    // 32 random hexadecimal digits.
    static std::string freshToken();
    // The page with its "%ROOM%" mark replaced by the room information's JSON text.
    static std::string withRoom(const char* page, cJSON* info);

private:
    const DemoChildren& m_children;
    std::atomic<int> m_rooms { 0 };
};
