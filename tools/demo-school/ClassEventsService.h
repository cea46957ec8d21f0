#pragma once
#include "DemoChildren.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class HelpService;

namespace httplib {
class Server;
}

// The class-events service of the demo classes: every query of a student in a class is one step of the class's
// short script (a teacher help opened with two issues and resolved, the project picture shown and closed),
// counted from that student's first query. The student's own help state comes from the help routes when a
// help desk is set. The project picture itself is served at "/demo/projectDemo.jpg".
class ClassEventsService
{
public:
    // What one query of the script answers.
    struct Step
    {
        std::string teacherStatus; // empty: no help object
        bool teacherIssues = false;
        int projectDemoStatus = -1; // -1: no project-demo object
    };

    explicit ClassEventsService(const DemoChildren& children);

    // The help desk whose state of the student's help the replies carry (none: no student help).
    void setHelpService(const HelpService* help);
    void registerOn(httplib::Server& server);

    // The script step of query number index (from 0) in a class.
    static Step stepOf(const std::string& classId, int index);
    // The reply body of one step; base is the school's address ("http://127.0.0.1:<port>").
    std::string eventsJson(
        const Step& step, const std::string& classId, const std::string& studentId, const std::string& base) const;

private:
    const DemoChildren& m_children;
    const HelpService* m_help = nullptr;
    std::mutex m_mutex;
    std::map<std::string, int> m_queries; // class and student -> queries answered
};
