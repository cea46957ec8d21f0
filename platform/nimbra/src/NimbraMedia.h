#pragma once
#include "NimbraMediaScenario.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbra {

class NimbraRoom;

// The SDK's media thread: while the teacher is in the room the teacher's I420 video (a moving test picture with
// a frame counter) and 16 kHz mono 16-bit sound in 20 ms frames; while the own camera is open, its preview
// frames, each first offered to the pre-process callback in a writable buffer, then to the preview callback.
class NimbraMedia
{
public:
    static NimbraMedia& instance();

    void createEngine(); // reads the scenario again
    void setAccessToken(const std::string& info); // the own user id of the preview frames
    void cameraCtrl(const std::string& text);
    // The room's moments: "teacher" starts the teacher's streams, "lessonEnd" ends them, "exitClassroom" and
    // "destroyEngine" end every stream.
    void moment(const std::string& name);

private:
    explicit NimbraMedia(NimbraRoom& room);
    void loop();
    void sendVideo(bool remote, const NimbraMediaScenario& s, const std::string& uid);
    void sendAudio(const NimbraMediaScenario& s);
    void setActive(std::atomic<bool>& flag, bool on);

    NimbraRoom& m_room;
    std::mutex m_mutex; // guards the scenario, the own uid and the wake-up
    std::condition_variable m_wake;
    NimbraMediaScenario m_scenario;
    std::string m_ownUid;
    unsigned m_version = 0; // of the scenario and the own uid
    std::atomic<bool> m_teacher { false }, m_preview { false };
    unsigned m_frames[2] = { 0, 0 }; // remote, preview
    std::vector<unsigned char> m_pictures[2];
    std::vector<unsigned char> m_pristine; // the preview picture before the pre-process callback
    std::vector<unsigned char> m_samples;
    unsigned m_audioFrames = 0;
    std::thread m_thread;
};

} // namespace nimbra
