/*
 * Plays the SDK's media side from one background thread, which builds test pictures and a tone and
 * hands them to the callbacks registered in the room. Client calls and room moments only change
 * the flags, the scenario or the own user id, under the mutex. The loop copies what it needs under
 * that lock, releases it to draw and call out, and sleeps until the next frame is due. Frame
 * counters, pictures and samples are used by the loop's thread alone and so need no lock.
 */
#include "NimbraMedia.h"

#include "NimbraPreviewPicture.h"
#include "NimbraRoom.h"
#include "orvale/OrvaleTestPicture.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <time.h>

namespace nimbra {

namespace {

constexpr int kSampleRate = 16000;
// 16000 / 50 = 320 samples, which at two bytes each make a frame of 640 bytes.
constexpr int kFrameSamples = kSampleRate / 50; // 20 ms

long long monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Only casts, so the string has to outlive the callback that gets the pointer.
NimbraText sdkText(const std::string& text)
{
    return reinterpret_cast<NimbraText>(text.c_str());
}

// The callback's time and the frame's number over the frame's first bytes.
void stamp(unsigned char* bytes, size_t size, unsigned frame)
{
    // A double holds whole nanoseconds exactly up to 2^53, about 104 days on this clock; later
    // times are slightly rounded.
    const double values[2] = { static_cast<double>(monotonicNs()), static_cast<double>(frame) };
    if (size >= sizeof values)
        std::memcpy(bytes, values, sizeof values);
}

} // namespace

NimbraMedia& NimbraMedia::instance()
{
    // Kept to the end of the process, as the room; its thread sleeps while no stream runs.
    static NimbraMedia* media = new NimbraMedia(NimbraRoom::instance());
    return *media;
}

// The thread starts in the last initializer and m_thread is the last member declared, so loop()
// finds the other members built. Moving it up in the class would break that.
NimbraMedia::NimbraMedia(NimbraRoom& room)
    : m_room(room)
    , m_scenario(NimbraMediaScenario::fromEnvironment())
    , m_samples(kFrameSamples * 2)
    , m_thread([this] { loop(); })
{
    m_thread.detach();
}

void NimbraMedia::createEngine()
{
    // Read before the lock is taken, so a slow file does not hold up the media loop.
    NimbraMediaScenario scenario = NimbraMediaScenario::fromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scenario = std::move(scenario);
    // Tells the loop that its copy is out of date.
    ++m_version;
}

void NimbraMedia::setAccessToken(const std::string& info)
{
    cJSON* root = cJSON_Parse(info.c_str());
    const cJSON* uid = cJSON_GetObjectItemCaseSensitive(root, "userId");
    // A number goes through the double value, so an id above the int range, such as 3000000000,
    // keeps its digits. Unreadable text gives an empty id.
    std::string own = cJSON_IsString(uid) ? uid->valuestring
        : cJSON_IsNumber(uid)             ? std::to_string(static_cast<long long>(uid->valuedouble))
                                          : std::string();
    cJSON_Delete(root);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownUid = std::move(own);
    ++m_version;
}

void NimbraMedia::setActive(std::atomic<bool>& flag, bool on)
{
    {
        // Setting the flag under the mutex closes the gap between the loop's test and its wait;
        // otherwise a wake-up could be lost and the stream would not start.
        std::lock_guard<std::mutex> lock(m_mutex);
        flag = on;
    }
    m_wake.notify_all();
}

void NimbraMedia::cameraCtrl(const std::string& text)
{
    cJSON* root = cJSON_Parse(text.c_str());
    const cJSON* action = cJSON_GetObjectItemCaseSensitive(root, "action");
    const bool ctrl = cJSON_IsString(action) && std::strcmp(action->valuestring, "devicectrl") == 0;
    // Only a JSON true opens; a missing or other value closes the preview.
    const bool open = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(root, "devicestatus"));
    cJSON_Delete(root);
    if (!ctrl)
        return;
    // Copied in a scope of its own because setActive() takes the same mutex, which is not
    // recursive.
    bool fails;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fails = m_scenario.deviceOpenFail;
    }
    setActive(m_preview, open && !fails);
}

void NimbraMedia::moment(const std::string& name)
{
    if (name == "teacher") {
        bool on;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            on = m_scenario.teacherMedia;
        }
        setActive(m_teacher, on);
    } else if (name == "lessonEnd") {
        setActive(m_teacher, false);
    } else if (name == "exitClassroom" || name == "destroyEngine") {
        setActive(m_teacher, false);
        setActive(m_preview, false);
    }
}

void NimbraMedia::loop()
{
    using Clock = std::chrono::steady_clock;
    auto nextVideo = Clock::now();
    auto nextAudio = Clock::now();
    NimbraMediaScenario s;
    std::string ownUid;
    std::unique_lock<std::mutex> lock(m_mutex);
    // One behind, wrapping below 0 if need be, so the first active pass copies the scenario.
    unsigned seen = m_version - 1;
    for (;;) {
        if (!m_teacher && !m_preview) {
            m_wake.wait(lock);
            // Restarting both deadlines makes the first frame of a new stream due at once.
            nextVideo = nextAudio = Clock::now();
            continue;
        }
        if (seen != m_version) {
            s = m_scenario;
            ownUid = m_ownUid;
            seen = m_version;
        }
        const bool audio = m_teacher;
        const auto now = Clock::now();
        // Without the teacher only video counts; an audio deadline left in the past would keep the
        // loop from sleeping.
        const auto due = audio ? std::min(nextVideo, nextAudio) : nextVideo;
        if (due > now) {
            // An early wake-up goes back to the tests above, so a changed flag takes effect before
            // the next frame.
            m_wake.wait_until(lock, due);
            continue;
        }
        // A callback may call back into the SDK, for example cameraCtrl, which takes this mutex;
        // holding it here would deadlock.
        lock.unlock();
        if (now >= nextVideo) {
            if (m_teacher)
                sendVideo(true, s, s.uid);
            if (m_preview)
                sendVideo(false, s, ownUid);
            // Keeps a steady beat without piling up lateness: for a frame due at 100 with a 66 ms
            // interval, sending at 110 puts the next at 166, sending at 200 puts it at 200.
            nextVideo = s.videoIntervalMs > 0 ? std::max(now, nextVideo + std::chrono::milliseconds(s.videoIntervalMs))
                                              : Clock::now();
        }
        if (audio && now >= nextAudio) {
            sendAudio(s);
            nextAudio = s.audioIntervalMs > 0 ? std::max(now, nextAudio + std::chrono::milliseconds(s.audioIntervalMs))
                                              : Clock::now();
        }
        lock.lock();
    }
}

void NimbraMedia::sendVideo(bool remote, const NimbraMediaScenario& s, const std::string& uid)
{
    const int k = remote ? 0 : 1;
    if (remote && s.videoFrames > 0 && m_frames[k] >= static_cast<unsigned>(s.videoFrames))
        return;
    // Counted even when no callback is set, so the frame numbers keep pace with time.
    const unsigned frame = ++m_frames[k];
    auto cb = remote ? m_room.remoteVideoCb.load() : m_room.previewCb.load();
    auto pre = remote ? nullptr : m_room.preProcessCb.load();
    if (!cb && !pre)
        return;
    // Clearing the lowest bit gives the even size that I420's half-size colour planes need: 641
    // becomes 640.
    int width = s.width & ~1, height = s.height & ~1;
    // A full brightness plane and two quarter-size colour planes: 640 x 360 x 3 / 2 = 345600
    // bytes.
    int length = width * height * 3 / 2;
    std::vector<unsigned char>& picture = m_pictures[k];
    const bool fresh = picture.size() != static_cast<size_t>(length);
    if (fresh)
        picture.assign(static_cast<size_t>(length), 0);
    if (remote) {
        if (fresh || !s.staticPicture)
            orvale::fillTestPicture(picture.data(), width, height, frame, orvale::PictureKind::Remote);
    } else if (s.staticPicture && !fresh && m_pristine.size() == picture.size()) {
        // The pre-process callback may have drawn into the last one.
        std::memcpy(picture.data(), m_pristine.data(), picture.size());
    } else {
        drawPreviewPicture(picture.data(), width, height, frame, s.videoIntervalMs, s.faces, s.gesture);
        // Saved before a callback sees the picture, so later static frames can start from it.
        if (s.staticPicture)
            m_pristine = picture;
    }
    const NimbraText uidText = s.uidMissing ? nullptr : sdkText(uid);
    int rotation = 0, faces = 0;
    if (pre) {
        // Copies, so what the pre-process callback writes to size or length is dropped; rotation
        // and faces do carry over to the preview callback.
        int w = width, h = height, len = length;
        const std::string stream = uid + "_preview";
        pre(uidText, w, h, rotation, faces, picture.data(), len, sdkText(stream));
    }
    if (!cb)
        return;
    const std::string stream = uid + (remote ? "_video" : "_preview");
    // Stamped after the pre-process step, whose drawing could overwrite these bytes, and close to
    // the call whose time it records.
    if (s.stampFrames)
        stamp(picture.data(), picture.size(), frame);
    cb(uidText, width, height, rotation, faces, picture.data(), length, sdkText(stream));
}

void NimbraMedia::sendAudio(const NimbraMediaScenario& s)
{
    auto cb = m_room.remoteAudioCb.load();
    // Advances without a listener too, so the tone's phase follows the frame count.
    ++m_audioFrames;
    if (!cb)
        return;
    // A 440 Hz tone, continuous over the frames, its loudness following the volume.
    const double amplitude = 300.0 * s.volume;
    for (int i = 0; i < kFrameSamples; ++i) {
        // Frame 1 starts at 320 / 16000 = 0.02 s and frame 2 at 0.04 s, so the sine runs on
        // without a jump.
        const double t = static_cast<double>(m_audioFrames * kFrameSamples + static_cast<unsigned>(i)) / kSampleRate;
        const auto v = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440 * t));
        // Low byte first: 1000, or 0x03E8, is stored as E8 03.
        m_samples[2 * i] = static_cast<unsigned char>(v & 0xff);
        m_samples[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    }
    int channels = 1, bytesPerSample = 2, volume = s.volume, length = static_cast<int>(m_samples.size());
    const std::string stream = s.uid + "_audio";
    if (s.stampFrames)
        stamp(m_samples.data(), m_samples.size(), m_audioFrames);
    cb(s.uidMissing ? nullptr : sdkText(s.uid), kSampleRate, channels, bytesPerSample, volume, m_samples.data(), length,
        sdkText(stream));
}

} // namespace nimbra
