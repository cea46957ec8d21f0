/*
 * Simulates speaker effects and one mixing track by the clock alone. Requests arrive as JSON text,
 * change the state under m_mutex and are answered through the room's speaker and microphone
 * callbacks, from tasks posted to m_scheduler. Pausing or replacing a sound doesn't cancel its
 * pending task: the task carries the generation it was made for and does nothing once the entry
 * has another. Code that changes when a sound ends must therefore take a new generation and
 * schedule again.
 */
#include "NimbraSounds.h"

#include "NimbraRoom.h"
#include "NimbraSoundFile.h"

#include "NimbraJson.h"

#include <algorithm>

namespace nimbra {

namespace {

using json::intOf;
using json::textOf;

// Gives the key for the scripted effect errors: "/a/b/ding.wav" becomes "ding.wav", and a path
// without a slash is returned whole.
std::string fileName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// {"type": type, "data": data} as compact text; takes data.
std::string answerText(const char* type, cJSON* data)
{
    cJSON* msg = cJSON_CreateObject();
    cJSON_AddStringToObject(msg, "type", type);
    cJSON_AddItemToObject(msg, "data", data);
    char* out = cJSON_PrintUnformatted(msg);
    std::string text = out ? out : "";
    cJSON_free(out);
    cJSON_Delete(msg);
    return text;
}

// The steady clock keeps a change of the system time from shifting positions and remaining times.
int elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

} // namespace

NimbraSounds& NimbraSounds::instance()
{
    // Kept to the end of the process, as the room.
    static NimbraSounds* sounds = new NimbraSounds(NimbraRoom::instance());
    return *sounds;
}

NimbraSounds::NimbraSounds(NimbraRoom& room)
    : m_room(room)
    , m_scenario(NimbraMediaScenario::fromEnvironment())
{ }

void NimbraSounds::createEngine()
{
    // Read before the lock is taken, so that requests and ticks wait only for the move.
    NimbraMediaScenario scenario = NimbraMediaScenario::fromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scenario = std::move(scenario);
}

void NimbraSounds::destroyEngine()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The counter goes up, not back to 0, so a number handed out earlier can't match a later
    // effect or track.
    ++m_generation;
    m_effects.clear();
    m_track = Track();
    m_scheduler.clear();
}

void NimbraSounds::answerSpeaker(const char* type, int error, int callId, const std::string& path)
{
    cJSON* data = cJSON_CreateObject();
    cJSON_AddNumberToObject(data, "error", error);
    cJSON_AddNumberToObject(data, "callId", callId);
    cJSON_AddStringToObject(data, "filePath", path.c_str());
    std::string text = answerText(type, data);
    // The text is captured by value because the locals are gone when the task runs. The callback
    // is loaded only then, so one registered or cleared in the meantime counts.
    m_scheduler.post(0, [this, text] {
        if (auto cb = m_room.speakerCb.load())
            cb(reinterpret_cast<NimbraText>(text.c_str()));
    });
}

void NimbraSounds::answerMic(const char* type, int error, const std::string& path, int currentMs, int totalMs)
{
    cJSON* data = cJSON_CreateObject();
    cJSON_AddNumberToObject(data, "error", error);
    cJSON_AddStringToObject(data, "filePath", path.c_str());
    // The default of -1 leaves both times out; a position of 0 is still written.
    if (currentMs >= 0) {
        cJSON_AddNumberToObject(data, "currentTime", currentMs);
        cJSON_AddNumberToObject(data, "totalTime", totalMs);
    }
    std::string text = answerText(type, data);
    m_scheduler.post(0, [this, text] {
        if (auto cb = m_room.micCb.load())
            cb(reinterpret_cast<NimbraText>(text.c_str()));
    });
}

// Called with the lock held.
void NimbraSounds::scheduleFinish(int callId, const Effect& effect)
{
    // The task captures the id and the generation, not the effect, which is a reference to a map
    // entry that may be erased before the task is due.
    const uint64_t generation = effect.generation;
    m_scheduler.post(effect.remainingMs, [this, callId, generation] {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_effects.find(callId);
            // Stopping removes the entry; pausing, resuming or replaying renumbers it. If id 7 is
            // played as generation 1 and again as 2, the first task finds 2 and leaves the second
            // effect running.
            if (it == m_effects.end() || it->second.generation != generation || it->second.paused)
                return;
            path = it->second.path;
            m_effects.erase(it);
        }
        // The lock is released by now, so the callback may call speakerCtrl, which takes the same
        // non-recursive mutex.
        if (auto cb = m_room.speakerCb.load()) {
            const std::string text = answerText("AUDIO_EFFECT_FINISHED", [&] {
                cJSON* data = cJSON_CreateObject();
                cJSON_AddNumberToObject(data, "error", 0);
                cJSON_AddNumberToObject(data, "callId", callId);
                cJSON_AddStringToObject(data, "filePath", path.c_str());
                return data;
            }());
            cb(reinterpret_cast<NimbraText>(text.c_str()));
        }
    });
}

void NimbraSounds::speakerCtrl(const std::string& text)
{
    cJSON* root = cJSON_Parse(text.c_str());
    const std::string action = textOf(root, "action");
    const bool status = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(root, "status"));
    const int callId = intOf(root, "callId");
    const std::string path = textOf(root, "filePath");
    cJSON_Delete(root);

    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_effects.find(callId);
    if (action == "playAudioEffect" && status) {
        const NimbraSoundFile file = NimbraSoundFile::open(path, m_scenario.effectMs);
        // A scripted error wins over the file's own result, even when it is 0: a missing file then
        // starts as an effect of 0 ms.
        const auto scripted = m_scenario.effectErrors.find(fileName(path));
        const int error = scripted != m_scenario.effectErrors.end() ? scripted->second : file.error;
        answerSpeaker("PLAY_AUDIO_EFFECT", error, callId, path);
        // A failed play leaves an effect already running under this callId untouched.
        if (error != 0)
            return;
        Effect& effect = m_effects[callId];
        effect = Effect { path, file.durationMs, Clock::now(), ++m_generation, false };
        scheduleFinish(callId, effect);
    } else if (action == "playAudioEffect") {
        // Without its entry the pending finish task does nothing. Stopping an unknown callId is
        // answered with error 0, whereas pause and resume answer 1.
        if (it != m_effects.end())
            m_effects.erase(it);
        answerSpeaker("STOP_AUDIO_EFFECT", 0, callId, path);
    } else if (action == "pauseAudioEffect") {
        const bool running = it != m_effects.end() && !it->second.paused;
        if (running) {
            Effect& effect = it->second;
            // Only the part since the last start or resume is subtracted: 1000 ms paused after 300
            // leaves 700, and paused again 200 ms after a resume leaves 500. The floor of 0 covers
            // a pause that gets the lock just before a finish task already due.
            effect.remainingMs = std::max(0, effect.remainingMs - elapsedMs(effect.since));
            effect.paused = true;
            effect.generation = ++m_generation;
        }
        answerSpeaker("PAUSE_AUDIO_EFFECT", running ? 0 : 1, callId, path);
    } else if (action == "resumeAudioEffect") {
        const bool paused = it != m_effects.end() && it->second.paused;
        if (paused) {
            Effect& effect = it->second;
            effect.paused = false;
            effect.since = Clock::now();
            effect.generation = ++m_generation;
            scheduleFinish(callId, effect);
        }
        answerSpeaker("RESUME_AUDIO_EFFECT", paused ? 0 : 1, callId, path);
    }
}

// Called with the lock held.
void NimbraSounds::scheduleTick(uint64_t generation, int delayMs)
{
    m_scheduler.post(delayMs, [this, generation] { tick(generation); });
}

// Reports the track's position and posts the next tick with the same generation, so the chain of
// ticks ends by itself when the track is paused, stopped or replaced.
void NimbraSounds::tick(uint64_t generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Track& t = m_track;
    if (!t.active || t.paused || t.generation != generation)
        return;
    // positionMs and since stay as the last start or resume left them, so late ticks add no drift.
    const int position = std::min(t.totalMs, t.positionMs + elapsedMs(t.since));
    const std::string path = t.path;
    const int total = t.totalMs;
    if (position >= total) {
        // From here on pause, resume and stop are answered with error 1, until another start.
        t.active = false;
        answerMic("MIXING_FINISHED", 0, path, total, total);
        return;
    }
    answerMic("MIXING_PROGRESS", 0, path, position, total);
    // The wait is cut to what is left, so the last tick falls on the end: at 400 of 500 ms with an
    // interval of 200, it is 100.
    scheduleTick(generation, std::min(m_scenario.mixingProgressMs, total - position));
}

void NimbraSounds::micCtrl(const std::string& text)
{
    cJSON* root = cJSON_Parse(text.c_str());
    const std::string action = textOf(root, "action");
    const std::string path = textOf(root, "filePath");
    cJSON_Delete(root);

    std::lock_guard<std::mutex> lock(m_mutex);
    Track& t = m_track;
    if (action == "startMixing") {
        const NimbraSoundFile file = NimbraSoundFile::open(path, m_scenario.trackMs);
        answerMic("START_MIXING", file.error, path);
        // An unreadable file leaves a track already in play going on.
        if (file.error != 0)
            return;
        t = Track { path, file.durationMs, 0, Clock::now(), ++m_generation, true, false };
        scheduleTick(t.generation, std::min(m_scenario.mixingProgressMs, t.totalMs));
    } else if (action == "pauseMixing") {
        const bool running = t.active && !t.paused;
        if (running) {
            // The position has to be fixed here, since ticks don't store it.
            t.positionMs = std::min(t.totalMs, t.positionMs + elapsedMs(t.since));
            t.paused = true;
            t.generation = ++m_generation;
        }
        answerMic("PAUSE_MIXING", running ? 0 : 1, path);
    } else if (action == "resumeMixing") {
        const bool paused = t.active && t.paused;
        if (paused) {
            t.paused = false;
            // Without a fresh start time the pause itself would count as played.
            t.since = Clock::now();
            t.generation = ++m_generation;
            scheduleTick(t.generation, std::min(m_scenario.mixingProgressMs, t.totalMs - t.positionMs));
        }
        answerMic("RESUME_MIXING", paused ? 0 : 1, path);
    } else if (action == "stopMixing") {
        const bool active = t.active;
        t.active = false;
        t.generation = ++m_generation;
        answerMic("STOP_MIXING", active ? 0 : 1, path);
    }
}

} // namespace nimbra
