#pragma once
#include <string>

namespace httplib {
class Server;
}

// The demo school's interactive courseware: a small page of ours below /courseware/ that the own line's container
// loads into its frame. It talks to the container with postMessage: {type "ready"} once shown, the teacher's
// status ({type "status"}) shown as the question of the page, and the student's answer sent back as courseware
// status ({type "data"}, msgtype "answer"). Its state is in the page and in document.title.
class CoursewareService
{
public:
    // The document id of the courseware the lesson shows (".json" and no slide count mark it as interactive).
    static constexpr const char* kDocId = "demo-courseware.json";

    void registerOn(httplib::Server& server);
    static std::string pageHtml();
};
