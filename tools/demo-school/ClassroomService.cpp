/*
 * Tells a signed-in student how to enter a demo class. The room authorization picks the class from
 * a fixed table and builds its address by line: the own line asks the injected signalling
 * function, the vendor line gets a URL carrying the identity in its query. The vendor's room
 * information route later answers for that same room id. Schedule times are worked out per reply,
 * so the classes keep the same distance from now however long the school runs.
 */
#include "ClassroomService.h"

#include "DemoJson.h"

#include <parlix/ParlixAddress.h>

#include <cjson/cJSON.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using JsonPtr = DemoJson::Ptr;

constexpr int kClassMinutes = 30;
constexpr long long kStartedMinutesAgo = 2;

// DEMO_CLASS_STARTS_IN=<minutes>: the classes start that many minutes from the reply (before class, skins can
// change); otherwise they started two minutes ago.
long long startOffsetMs()
{
    // The variable is read on each call. Unset and empty text both fall back to the two minutes
    // ago default.
    const char* text = std::getenv("DEMO_CLASS_STARTS_IN");
    const long long minutes = text && *text ? std::atoll(text) : -kStartedMinutesAgo;
    // atoll gives 0 for text that isn't a number, so 0 also means the default and a start at
    // exactly now can't be asked for. For example \"10\" gives 600000 ms and an unset variable
    // gives -120000 ms.
    return (minutes == 0 ? -kStartedMinutesAgo : minutes) * 60000;
}

} // namespace

ClassroomService::ClassroomService(const DemoChildren& children, SignallingAddress signallingAddress)
    : m_children(children)
    , m_signallingAddress(std::move(signallingAddress))
{ }

const std::vector<ClassroomService::DemoClass>& ClassroomService::classes()
{
    // The order matters: the three accessors below pick their class by position. A new class
    // belongs at the end, and its classId must be numeric because roomAuthJson converts it with
    // std::stod.
    static const std::vector<DemoClass> list = {
        { "88", false, "demo-room-88", "7001", 1, 1 },
        { "89", true, "demo-room-89", "7002", 2, 0 },
        { "87", false, "demo-room-87", "7001", 1, 1 },
    };
    return list;
}

const ClassroomService::DemoClass& ClassroomService::ownLineClass()
{
    return classes()[0];
}

const ClassroomService::DemoClass& ClassroomService::vendorLineClass()
{
    return classes()[1];
}

const ClassroomService::DemoClass& ClassroomService::coursewareClass()
{
    return classes()[2];
}

std::string ClassroomService::roomAuthJson(
    const DemoClass& demoClass, const DemoChildren::Child& child, const std::string& base) const
{
    std::string address;
    // Both branches pass the same three facts: room, student and nickname. Here they go into a
    // query string, so each is percent-encoded; otherwise a non-ASCII name or a character like &
    // would break the parameters apart.
    if (demoClass.vendorLine) {
        address = base + "/dby/room?uid=" + ParlixAddress::percentEncode(child.studentId)
            + "&roomId=" + ParlixAddress::percentEncode(demoClass.roomId)
            + "&userRole=2&nickname=" + ParlixAddress::percentEncode(child.userName);
    } else {
        // Calling an empty std::function throws, so the constructor must be given a real one for
        // the own-line classes to work.
        address = m_signallingAddress(demoClass.roomId, child.studentId, child.userName);
    }
    const auto now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 200);
    cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
    cJSON_AddStringToObject(data, "classroomURL", address.c_str());
    cJSON_AddStringToObject(data, "teacherId", demoClass.teacherId.c_str());
    // The id is text in the table but a number in the reply, so \"88\" is sent as 88.
    cJSON_AddNumberToObject(data, "classId", std::stod(demoClass.classId));
    cJSON_AddStringToObject(data, "classroom", demoClass.roomId.c_str());
    cJSON_AddNumberToObject(data, "vendor", demoClass.vendor);
    cJSON_AddNumberToObject(data, "lineCode", demoClass.lineCode);
    cJSON_AddNumberToObject(data, "supplierCode", demoClass.vendorLine ? 2 : 1);
    // cJSON numbers are doubles. Epoch milliseconds have about 13 digits, well below 2^53, so the
    // value stays exact.
    cJSON_AddNumberToObject(data, "scheduledDateTime", static_cast<double>(now + startOffsetMs()));
    cJSON_AddNumberToObject(data, "classDuration", kClassMinutes);
    return DemoJson::print(root.get());
}

void ClassroomService::registerOn(httplib::Server& server)
{
    server.Get(R"(/rest/classroomgw/api/learning/class/([^/]+)/student/([^/]+)/roomauth/browser)",
        [this](const httplib::Request& req, httplib::Response& res) {
            const DemoChildren::Child* child = m_children.byAuthorization(req.get_header_value("Authorization"));
            if (!child) {
                DemoJson::reply(res, 401, "no authorization");
                return;
            }
            // The student id in the path must belong to the sign-in, so one child can't open a
            // room under another child's id.
            if (req.matches[2].str() != child->studentId) {
                DemoJson::reply(res, 403, "another student");
                return;
            }
            for (const DemoClass& demoClass : classes()) {
                if (demoClass.classId == req.matches[1].str()) {
                    res.set_content(
                        roomAuthJson(demoClass, *child, "http://" + req.get_header_value("Host")), "application/json");
                    // The callback is optional. It runs before the handler returns, and the server
                    // sends the reply only after that, so a slow callback delays the student's
                    // entry.
                    if (m_onOpened)
                        m_onOpened(demoClass.classId);
                    return;
                }
            }
            DemoJson::reply(res, 404, "no such class");
        });
    // The outside vendor's room information for the vendor-line class's address.
    server.Get("/api/v4/room/authinfo", [](const httplib::Request& req, httplib::Response& res) {
        // A missing parameter reads as an empty string, so a request without roomId or uid ends in
        // the 404 below. This route asks for no authorization header.
        const std::string roomId = req.get_param_value("roomId");
        if (roomId != vendorLineClass().roomId || req.get_param_value("uid").empty()) {
            DemoJson::reply(res, 404, "no such room");
            return;
        }
        JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
        // Success is 0 in this reply, whereas the room authorization above reports 200.
        cJSON_AddNumberToObject(root.get(), "code", 0);
        cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
        cJSON_AddStringToObject(data, "roomId", roomId.c_str());
        cJSON_AddStringToObject(data, "uid", req.get_param_value("uid").c_str());
        cJSON_AddStringToObject(data, "nickname", req.get_param_value("nickname").c_str());
        cJSON_AddBoolToObject(data, "roomVideo", true);
        cJSON_AddBoolToObject(data, "chatAvaliable", true);
        res.set_content(DemoJson::print(root.get()), "application/json");
    });
}
