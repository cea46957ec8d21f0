#pragma once
#include "DemoChildren.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// The school's help desk for the native classroom: the students' help catalogue, a student's help request and
// its cancellation for a class, and each class's help state as the support staff see it, which the class-events
// reply reports ("help" object): a request stays open for a while (a setting) and is then resolved. Every route
// answers 401 without the authorization of one of the school's demo children.
class HelpService
{
public:
    using Clock = std::chrono::steady_clock;

    struct Settings
    {
        int resolveAfterMs = 8000; // a request is resolved this long after it was made (negative: never)
    };

    struct Issue
    {
        int id;
        std::string enIssue;
        std::string cnIssue;
        std::string proposal;
    };

    struct HelpType
    {
        std::string helpType;
        std::vector<Issue> issues;
    };

    // The student's help state of a class, as the class-events reply carries it.
    struct StudentHelp
    {
        std::string status; // "" (none), "StudentHavingProblem", "StudentCancel" or "StudentResolved"
        std::vector<int> issues; // while the request is open
    };

    explicit HelpService(const DemoChildren& children);
    HelpService(const DemoChildren& children, Settings settings);

    // Settings from DEMO_HELP_RESOLVE_MS.
    static Settings settingsFromEnvironment();

    void registerOn(httplib::Server& server);
    void setResolveAfterMs(int ms);

    static const std::vector<HelpType>& catalogue();
    static const Issue* issue(int id);
    // Reply body of the catalogue route.
    static std::string catalogueJson();

    StudentHelp studentHelp(const std::string& classId) const;
    // The "help" object of the class-events reply for the class ("{}" before any request).
    std::string helpJson(const std::string& classId) const;

private:
    struct Request
    {
        StudentHelp help;
        Clock::time_point at;
    };

    const DemoChildren& m_children;
    mutable std::mutex m_lock; // guards m_settings and m_requests
    Settings m_settings;
    std::map<std::string, Request> m_requests; // by class id
};
