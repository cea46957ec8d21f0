#pragma once
#include <map>
#include <string>

namespace pelto {
class EventLoop;
}

// The helper's analytics: the kit started once with the client's identity, common properties on every event,
// and a flush on "sc_loop" after each event.
namespace sensors_analytics {

struct InitParam
{
    std::string staging_file;
    std::string server_url;
    std::string distinct_id;
    bool is_login_id = false;
    int max_staging_record_size = 100;
    std::string app_version;
    std::string os;
    std::string os_version;
    int role = 0;
    std::string app_name; // empty: chosen by role
    std::string business;
};

// The common properties as they are at the moment of reading.
struct CommonProperties
{
    std::string sc_app_name, sc_business, sc_mid, sc_appVersion, sc_os, sc_osVersion;
    std::string sc_studentId, sc_classId, sc_roomId, sc_userId;
    int sc_role = 0;
};

bool Init(const InitParam& param); // the first call starts the kit; every call returns that result
void setAppName(const std::string& name);
void setStudentId(const std::string& id); // these three take effect on "sc_loop"
void setClassId(const std::string& id);
void setRoomId(const std::string& id);
void Track(const std::string& eventId, const std::string& sender); // "page_trigger_onlineclassroom"
void TrackMap(const std::string& eventId, const std::map<std::string, std::string>& properties);
pelto::EventLoop* getLoop();

CommonProperties commonProperties();
std::string appNameForRole(int role);

} // namespace sensors_analytics
