/*
 * Adds a set of common properties to each tracked event and hands it to Sdk. Init stores the
 * properties, starts Sdk with DefaultConsumer and creates the one-thread "sc_loop". The id setters
 * only post their change to that loop, so an event tracked right after setStudentId() may still
 * carry the former id. Track and TrackMap work on a copy of the properties in the calling thread
 * and leave the flush to the loop.
 */
#include "SensorsAnalytics.h"

#include "DefaultConsumer.h"
#include "EventLoop.h"
#include "Sdk.h"

#include <atomic>
#include <mutex>

namespace sensors_analytics {
namespace {

// Tracking threads read the common properties while "sc_loop" writes them: one lock guards them all.
std::mutex g_propertiesMutex;
CommonProperties g_properties;

// Serialises creation of the loop in getLoop(); the atomic pointer lets existingLoop() read it
// without this lock.
std::mutex g_loopMutex;
std::atomic<pelto::EventLoop*> g_loop { nullptr };

pelto::EventLoop* existingLoop()
{
    return g_loop.load();
}

void fillCommon(Properties& out, const CommonProperties& p)
{
    out.SetString("app_build_version", p.sc_appVersion);
    out.SetString("$os", p.sc_os);
    out.SetString("$os_version", p.sc_osVersion);
    out.SetString("$device_id", p.sc_mid);
    out.SetString("student_id", p.sc_studentId);
    out.SetString("class_id", p.sc_classId);
    out.SetString("room_id", p.sc_roomId);
    out.SetString("app_name", p.sc_app_name);
    if (!p.sc_business.empty())
        out.SetString("business", p.sc_business);
    // Roles 0, 3 and 4 send the student id as "u_id"; role 1, for example, sends the user id.
    const bool student = p.sc_role == 0 || p.sc_role == 3 || p.sc_role == 4;
    out.SetString("u_id", student ? p.sc_studentId : p.sc_userId);
}

void trackAndFlush(const std::string& event, const Properties& properties)
{
    Sdk::Track(event, properties);
    // Tracking does not create the loop: before Init or a setter has made it, the event is tracked
    // but no flush is posted.
    if (pelto::EventLoop* loop = existingLoop())
        loop->Post([] { Sdk::Flush(); }, pelto::PARALLEL);
}

void postSetter(std::string CommonProperties::*field, const std::string& id)
{
    // The member pointer lets one function serve all three setters; id is captured by value
    // because the caller's string may be gone when the task runs.
    getLoop()->Post(
        [field, id] {
            std::lock_guard<std::mutex> lock(g_propertiesMutex);
            g_properties.*field = id;
        },
        pelto::SEQUENTIAL);
}

} // namespace

std::string appNameForRole(int role)
{
    switch (role) {
    case 0:
        return "pc_app_s";
    case 1:
        return "pc_app_t";
    case 2:
        return "pc_bzroom";
    case 3:
        return "pc_app_venxo_s";
    case 4:
        return "pc_app_tavlin_s";
    default:
        return "pc_app_unknown";
    }
}

bool Init(const InitParam& param)
{
    static std::once_flag once;
    static bool result = false;
    // Later calls ignore their param and return the first result; a concurrent caller waits until
    // the first has finished.
    std::call_once(once, [&param] {
        {
            // The role has to be stored before setAppName(), which derives an empty name from it,
            // and the lock released, as setAppName() takes the same mutex.
            std::lock_guard<std::mutex> lock(g_propertiesMutex);
            g_properties.sc_role = param.role;
        }
        setAppName(param.app_name);
        {
            std::lock_guard<std::mutex> lock(g_propertiesMutex);
            g_properties.sc_business = param.business;
            g_properties.sc_mid = param.distinct_id;
            g_properties.sc_appVersion = param.app_version;
            g_properties.sc_os = param.os;
            g_properties.sc_osVersion = param.os_version;
        }
        result = Sdk::Init(param.staging_file, param.server_url, param.distinct_id, param.is_login_id,
            param.max_staging_record_size,
            [](const ConsumerOptions& options) { return std::unique_ptr<Consumer>(new DefaultConsumer(options)); });
        getLoop();
    });
    return result;
}

void setAppName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_propertiesMutex);
    // An empty name with role 1 becomes "pc_app_t".
    g_properties.sc_app_name = name.empty() ? appNameForRole(g_properties.sc_role) : name;
}

void setStudentId(const std::string& id)
{
    postSetter(&CommonProperties::sc_studentId, id);
}

void setClassId(const std::string& id)
{
    postSetter(&CommonProperties::sc_classId, id);
}

void setRoomId(const std::string& id)
{
    postSetter(&CommonProperties::sc_roomId, id);
}

void Track(const std::string& eventId, const std::string& sender)
{
    Properties properties;
    properties.SetString("event_id", eventId);
    properties.SetString("sender", sender);
    fillCommon(properties, commonProperties());
    trackAndFlush("page_trigger_onlineclassroom", properties);
}

void TrackMap(const std::string& eventId, const std::map<std::string, std::string>& entries)
{
    Properties properties;
    fillCommon(properties, commonProperties());
    // Set after the common ones, so for a shared key such as "room_id" the caller's value comes
    // second.
    for (const auto& [key, value] : entries)
        properties.SetString(key, value);
    // An eventId of "login" is tracked as "login_onlineclassroom".
    trackAndFlush(eventId + "_onlineclassroom", properties);
}

pelto::EventLoop* getLoop()
{
    // Check and creation share the lock, so two first callers cannot start two loops.
    std::lock_guard<std::mutex> lock(g_loopMutex);
    if (!g_loop.load())
        g_loop = new pelto::EventLoop("sc_loop", 1);
    return g_loop.load();
}

CommonProperties commonProperties()
{
    std::lock_guard<std::mutex> lock(g_propertiesMutex);
    // The copy is made before the lock is released, so callers can read it while the loop changes
    // the original.
    return g_properties;
}

} // namespace sensors_analytics
