#pragma once
#include "NimbraScenario.h"
#include "SimScheduler.h"
#include "nimbra/NimbraApi.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace nimbra {

// The one simulated room of the SDK: join states, a teacher with a short lesson, signalling and devices.
// Every callback leaves from the scheduler's thread.
class NimbraRoom
{
public:
    static NimbraRoom& instance();

    // One JSON line per call into the file named by LUMO_NIMBRA_JOURNAL.
    void journal(const char* call, const std::string& argsJson);

    void createEngine();
    void destroyEngine();
    void setAccessToken(const std::string& info);
    void initClassroom();
    void startClassroom();
    void exitClassroom();
    void sendSignalMsg(const std::string& text);
    void sendUserEnv(const std::string& text);
    void deviceCtrl(bool camera, const std::string& text);
    // Runs the task on the SDK's thread after the delay.
    void post(int delayMs, std::function<void()> task);

    std::atomic<NimbraTextCallback> stateCb { nullptr }, cameraCb { nullptr }, micCb { nullptr }, speakerCb { nullptr };
    std::atomic<NimbraCmdCallback> appCmdCb { nullptr }, signalStateCb { nullptr }, signalMsgCb { nullptr };
    std::atomic<NimbraLogCallback> logCb { nullptr };
    std::atomic<NimbraVideoCallback> previewCb { nullptr }, remoteVideoCb { nullptr };
    std::atomic<NimbraPreProcessCallback> preProcessCb { nullptr };
    std::atomic<NimbraAudioCallback> remoteAudioCb { nullptr };

private:
    NimbraRoom();
    void state(int delayMs, const std::string& text);
    void signal(int delayMs, const std::string& cmd, const std::string& data);
    void text(int delayMs, std::atomic<NimbraTextCallback>& cb, const std::string& text);
    void moment(const std::string& name);
    void send(const NimbraMessage& message);
    void joinSequence(bool complete);
    void teacherArrives();

    NimbraScenario m_scenario;
    orvale::SimScheduler m_scheduler;
    std::mutex m_mutex; // guards the room information and the journal
    std::string m_journalPath;
    std::string m_roomId, m_userId, m_token;
    int m_at = 0; // due time of the next state in the running sequence
};

} // namespace nimbra
