#pragma once
#include "SimCallbacks.h"
#include "SimScenario.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvale {

// The SDK's media thread: test-picture frames for the open video streams and audio levels for the open
// microphones and the teacher, at the scenario's intervals.
class SimMedia
{
public:
    enum Stream { Remote = 0, Preview = 1, Setting = 2, MicPreview = 3, MicSetting = 4, TeacherAudio = 5, Count = 6 };

    SimMedia(SimCallbacks& callbacks, const SimScenario& scenario, std::function<void()> firstFrame);
    ~SimMedia();
    SimMedia(const SimMedia&) = delete;
    SimMedia& operator=(const SimMedia&) = delete;

    void setActive(Stream stream, bool on);
    // The camera whose picture a local video stream (Preview, Setting) sends: 0 the first, 1 the second.
    void setCamera(Stream stream, int camera);
    // The outside vendor's line sends 240 x 160 RGB frames in place of the scenario's I420 frames.
    void setRgbFrames(bool rgb) { m_rgb = rgb; }
    static constexpr int kRgbWidth = 240;
    static constexpr int kRgbHeight = 160;
    void stopAll();

private:
    void loop();
    void sendFrame(Stream stream);
    void sendAudio(Stream stream, unsigned tick);
    bool anyActive() const;

    SimCallbacks& m_callbacks;
    const SimScenario& m_scenario;
    std::function<void()> m_firstFrame;
    std::atomic<bool> m_active[Count];
    unsigned m_frameNo[3] = { 0, 0, 0 };
    std::atomic<int> m_picture[3] = { { 0 }, { 1 }, { 1 } }; // PictureKind of each video stream
    bool m_firstFrameSent = false;
    std::vector<unsigned char> m_pixels[3];
    std::vector<unsigned char> m_rgbPixels[3];
    std::atomic<bool> m_rgb { false };
    std::vector<char> m_samples;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace orvale
