#pragma once
#include "SimCallbacks.h"
#include "SimMedia.h"
#include "SimScenario.h"
#include "SimScheduler.h"

#include <memory>
#include <mutex>
#include <string>

namespace orvale {

// The simulated classroom: core and room results, a teacher who joins, device lists and device results,
// media, and the scenario's scripted failures, crashes and extra messages. Calls come from the application's
// thread; callbacks leave from the SDK's own threads.
class SimRoom
{
public:
    static SimRoom& instance();

    SimCallbacks& callbacks() { return m_callbacks; }

    void initCore(int coreId, int type, const std::string& opt);
    void destroyCore(int coreId);
    void startRoom(int coreId, const std::string& opt);
    void stopRoom(int coreId);
    void cameraCtrl(int coreId, const std::string& opt);
    void micphoneCtrl(int coreId, const std::string& opt);
    void speakerCtrl(int coreId, const std::string& opt);
    void signalMessage(int coreId, const std::string& data);
    void cloudConfig(const std::string& key, const std::string& value);
    void trace(const std::string& call, const std::string& detail);
    bool tracing() const { return m_scenario.traceCalls || !m_scenario.traceFile.empty(); }
    void destroyAll();
    const char* version() const { return m_scenario.version.c_str(); }

private:
    SimRoom();

    enum class Callback { Signal, Device, Core, Log, Network };
    void send(int delayMs, Callback which, int error, const std::string& text);
    void sendNamed(int delayMs, const std::string& which, int error, const std::string& text);
    void moment(const std::string& name);
    void teacherJoins();
    void deviceCtrl(bool camera, const std::string& opt);

    std::mutex m_traceMutex;
    SimScenario m_scenario;
    SimCallbacks m_callbacks;
    SimScheduler m_events;
    std::unique_ptr<SimMedia> m_media;
    std::mutex m_mutex; // guards the room state below
    bool m_inRoom = false;
    unsigned m_roomSerial = 0;
};

} // namespace orvale
