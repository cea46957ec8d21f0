#pragma once
#include "NimbraMediaScenario.h"
#include "SimScheduler.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace nimbra {

class NimbraRoom;

// Short effects on the speaker entry and the background track on the microphone entry. Nothing is played: the
// SDK reads each file, times it from its WAV header and answers through the speaker and microphone callbacks,
// from a thread of its own.
class NimbraSounds
{
public:
    static NimbraSounds& instance();

    void createEngine(); // reads the scenario again
    void destroyEngine(); // forgets every effect and the track; nothing more is answered
    void speakerCtrl(const std::string& text);
    void micCtrl(const std::string& text);

private:
    using Clock = std::chrono::steady_clock;

    struct Effect
    {
        std::string path;
        int remainingMs = 0;
        Clock::time_point since; // of the running part
        uint64_t generation = 0;
        bool paused = false;
    };

    struct Track
    {
        std::string path;
        int totalMs = 0;
        int positionMs = 0; // at `since`
        Clock::time_point since;
        uint64_t generation = 0;
        bool active = false;
        bool paused = false;
    };

    explicit NimbraSounds(NimbraRoom& room);
    void answerSpeaker(const char* type, int error, int callId, const std::string& path);
    void answerMic(const char* type, int error, const std::string& path, int currentMs = -1, int totalMs = -1);
    void scheduleFinish(int callId, const Effect& effect);
    void scheduleTick(uint64_t generation, int delayMs);
    void tick(uint64_t generation);

    NimbraRoom& m_room;
    orvale::SimScheduler m_scheduler;
    std::mutex m_mutex; // guards everything below
    NimbraMediaScenario m_scenario;
    std::map<int, Effect> m_effects; // by callId
    Track m_track;
    uint64_t m_generation = 0;
};

} // namespace nimbra
