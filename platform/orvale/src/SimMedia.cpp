/*
 * Runs one thread that hands test pictures and audio blocks to the registered callbacks while at
 * least one stream is switched on. Other threads flip the stream flags under a mutex; the loop
 * sleeps until the earlier of its video and audio deadlines, releases the mutex and calls
 * sendFrame or sendAudio for the active streams. Once the thread has started, the pixel buffers,
 * frame numbers and first-frame flag are touched by it alone. The callbacks and the scenario are
 * held by reference and have to outlive the object.
 */
#include "SimMedia.h"

#include "orvale/OrvaleTestPicture.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <time.h>

namespace orvale {

namespace {

// Indexed by Stream, so the order has to match Remote, Preview, Setting.
const char* const kVideoTypes[3]
    = { "CAPTURE_VIDEO_REMOTE_DATA", "CAPTURE_VIDEO_PREVIEW_DATA", "CAPTURE_VIDEO_SETTING_DATA" };

long long monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

} // namespace

SimMedia::SimMedia(SimCallbacks& callbacks, const SimScenario& scenario, std::function<void()> firstFrame)
    : m_callbacks(callbacks)
    , m_scenario(scenario)
    , m_firstFrame(std::move(firstFrame))
{
    for (auto& a : m_active)
        a = false;
    // One buffer serves both frame formats, so it takes the larger I420 size at 3/2 bytes per
    // pixel: 320 x 240 needs 115200, the 240 x 160 picture 57600. A larger scripted frameSize
    // wins, since that many bytes are announced to the callback.
    const long picture = std::max(static_cast<long>(scenario.frameWidth) * scenario.frameHeight * 3 / 2,
        static_cast<long>(kRgbWidth) * kRgbHeight * 3 / 2);
    for (auto& pixels : m_pixels)
        pixels.assign(static_cast<size_t>(std::max(picture, scenario.frameSize)), 0);
    m_samples.assign(960, 0);
    // Started last, because loop reads the flags and buffers filled above.
    m_thread = std::thread([this] { loop(); });
}

SimMedia::~SimMedia()
{
    {
        // Setting the flag under the mutex keeps the loop from missing it between its test and its
        // wait. The join then waits for a callback in progress.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SimMedia::setActive(Stream stream, bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_active[stream] = on;
    }
    m_wake.notify_all();
}

// The check also keeps the index inside m_picture, which has no entries for audio streams. Any
// camera other than 1 selects the first picture.
void SimMedia::setCamera(Stream stream, int camera)
{
    if (stream == Preview || stream == Setting)
        m_picture[stream]
            = camera == 1 ? static_cast<int>(PictureKind::SecondCamera) : static_cast<int>(PictureKind::Camera);
}

void SimMedia::stopAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& a : m_active)
        a = false;
}

bool SimMedia::anyActive() const
{
    for (const auto& a : m_active) {
        if (a)
            return true;
    }
    return false;
}

void SimMedia::loop()
{
    using clock = std::chrono::steady_clock;
    auto nextFrame = clock::now();
    auto nextAudio = clock::now();
    unsigned audioTick = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!anyActive()) {
            m_wake.wait(lock);
            // Restarting both deadlines after an idle spell avoids treating the idle time as
            // overdue.
            nextFrame = nextAudio = clock::now();
            continue;
        }
        const auto now = clock::now();
        const auto due = std::min(nextFrame, nextAudio);
        if (due > now) {
            m_wake.wait_until(lock, due);
            continue;
        }
        // Callbacks run without the mutex, so the application may switch streams from inside one.
        // In turn, a frame already under way can still arrive after setActive or stopAll has
        // returned.
        lock.unlock();
        if (now >= nextFrame) {
            for (int s = Remote; s <= Setting; ++s) {
                if (m_active[s])
                    sendFrame(static_cast<Stream>(s));
            }
            // Counting from the old deadline avoids drift; an interval of 0 or less sends without
            // pause. After a delay, missed frames are dropped: with a deadline of 100, an interval
            // of 40 and now at 190, the sum 140 is raised to 190.
            nextFrame = m_scenario.frameIntervalMs > 0
                ? nextFrame + std::chrono::milliseconds(m_scenario.frameIntervalMs)
                : clock::now();
            if (nextFrame < now)
                nextFrame = now;
        }
        if (now >= nextAudio) {
            ++audioTick;
            for (int s = MicPreview; s <= TeacherAudio; ++s) {
                if (m_active[s])
                    sendAudio(static_cast<Stream>(s), audioTick);
            }
            nextAudio = now + std::chrono::milliseconds(std::max(10, m_scenario.audioIntervalMs));
        }
        lock.lock();
    }
}

void SimMedia::sendFrame(Stream stream)
{
    OrvaleVideoDataCallBack cb = m_callbacks.video;
    const unsigned frame = ++m_frameNo[stream];
    if (!cb)
        return;
    const bool rgb = m_rgb;
    const auto kind = static_cast<PictureKind>(m_picture[stream].load());
    const int w = rgb ? kRgbWidth : m_scenario.frameWidth;
    const int h = rgb ? kRgbHeight : m_scenario.frameHeight;
    unsigned char* pixels = m_pixels[stream].data();
    if (rgb) {
        std::vector<unsigned char>& out = m_rgbPixels[stream];
        if (out.empty())
            out.assign(static_cast<size_t>(std::max<long>(kRgbWidth * kRgbHeight * 3, m_scenario.frameSize)), 0);
        fillTestPictureRgb(out.data(), pixels, w, h, frame, kind);
        pixels = out.data();
    } else if (!m_scenario.staticPicture || frame == 1) {
        fillTestPicture(pixels, w, h, frame, kind);
    }
    // A scripted size of 0 or more replaces the real one, even if it doesn't fit the picture.
    // Otherwise an RGB frame has 240 * 160 * 3 = 115200 bytes.
    const unsigned size = m_scenario.frameSize >= 0 ? static_cast<unsigned>(m_scenario.frameSize)
                                                    : static_cast<unsigned>(rgb ? w * h * 3 : w * h * 3 / 2);
    std::string second = stream == Remote ? "teacher-1" : "local";
    if (!m_scenario.frameSecond.empty())
        second = m_scenario.frameSecond;
    if (m_scenario.stampFrames && size >= 2 * sizeof(double)) {
        // The callback's time and the frame's number over the first bytes; the stream stays the same.
        const double values[2] = { static_cast<double>(monotonicNs()), static_cast<double>(frame) };
        std::memcpy(pixels, values, sizeof values);
    }
    cb(m_callbacks.coreId, kVideoTypes[stream], second.c_str(), reinterpret_cast<char*>(pixels), size, w, h,
        static_cast<int>(frame));
    // Reported once for all streams together, and only after the application's callback has
    // returned.
    if (!m_firstFrameSent) {
        m_firstFrameSent = true;
        if (m_firstFrame)
            m_firstFrame();
    }
}

void SimMedia::sendAudio(Stream stream, unsigned tick)
{
    OrvaleAudioDataCallBack cb = m_callbacks.audio;
    if (!cb)
        return;
    static const char* const types[3]
        = { "CAPTURE_AUDIO_PREVIEW_DATA", "CAPTURE_AUDIO_SETTING_DATA", "CAPTURE_AUDIO_REMOTE_DATA" };
    const int index = stream - MicPreview;
    // Swings between 5 and 95, with the index shifting the phase so the streams differ. Tick 1 of
    // index 0 gives 50 + 45 * sin(0.7), cut to 78.
    const unsigned volume = static_cast<unsigned>(50 + 45 * std::sin(tick * 0.7 + index));
    if (m_scenario.stampFrames && m_samples.size() >= 2 * sizeof(double)) {
        // The block's time and number, as a frame's.
        const double values[2] = { static_cast<double>(monotonicNs()), static_cast<double>(tick) };
        std::memcpy(m_samples.data(), values, sizeof values);
    }
    cb(m_callbacks.coreId, types[index], index == 2 ? "teacher-1" : "local", m_samples.data(),
        static_cast<unsigned>(m_samples.size()), volume);
}

} // namespace orvale
