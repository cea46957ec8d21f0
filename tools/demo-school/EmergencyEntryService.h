#pragma once
#include "DemoChildren.h"

#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The school's emergency-class service for the demo and the tests: the entry switch of a child and the child's
// classes of today. Both routes want the three headers of the client (the child's authorization twice and the
// fixed route override) and the child's own id in the query: 401 for an unknown sign-in, 403 for another
// child's id or a missing route override.
class EmergencyEntryService
{
public:
    struct Settings
    {
        bool urgent = false; // urgent mode with its note besides the normal entry
        std::string note;
        int interval = 10; // seconds until the client asks again
    };

    EmergencyEntryService(const DemoChildren& children, Settings settings);

    // DEMO_MVP_URGENT=1 turns urgent mode on with the school's note.
    static Settings settingsFromEnvironment();
    static const char* routeOverride();

    void registerOn(httplib::Server& server);

    std::string statusJson() const;
    // Today's classes around nowMs (milliseconds since the epoch): finished ones, the started own-line class of
    // the classroom service and ones still to come. With a base ("http://host:port") each class names its
    // teacher's photo below base + "/mvp/teacher/".
    std::string classListJson(const DemoChildren::Child& child, long long nowMs, const std::string& base = {}) const;

private:
    // The child the request signs in as, or null after answering the refusal.
    const DemoChildren::Child* check(const httplib::Request& req, httplib::Response& res) const;

    const DemoChildren& m_children;
    Settings m_settings;
};
