// Our real-time SDK's sounds and frames, through the binding in this process.
#include "NimbraProxy.h"
#include "SilentWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The arrival time comes from the steady clock, so a change of the system time cannot disturb the
// comparisons.
struct Answer
{
    std::string text;
    Clock::time_point at;
};

// Collects what the SDK's callbacks deliver while the test's thread waits for it. The mutex guards
// the three lists, and whoever adds something a test waits for notifies "changed".
struct Answers
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Answer> list;
    std::vector<std::string> frames; // "kind uid stream width x height length first-byte"
    std::vector<std::vector<unsigned char>> previews; // as the preview callback saw them

    void add(std::string text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            list.push_back({ std::move(text), Clock::now() });
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        changed.notify_all();
    }
    // The predicate runs with the mutex held, so it must use countLocked: count would lock the
    // same mutex again, which std::mutex does not allow. Returns at once if the predicate already
    // holds, and false if it still fails at the limit.
    template <typename Pred> bool wait(Pred pred, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
    // Callers hold the mutex (wait's predicates do).
    size_t countLocked(const std::string& part) const
    {
        // Matches a part of the text, so "AUDIO_EFFECT_FINISHED" counts the finishes of all call
        // ids, while a full answer text counts just that answer.
        return std::count_if(
            list.begin(), list.end(), [&](const Answer& a) { return a.text.find(part) != std::string::npos; });
    }
    // For use outside wait's predicates, since it takes the mutex itself.
    size_t count(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return countLocked(part);
    }
};

// Global because the callbacks are plain functions that get no pointer to the test. It lives
// through all tests of the process, so SetUp has to clear it.
Answers g_answers;

// Empties the answers only; recorded frames and previews stay.
void clearAnswers()
{
    std::lock_guard<std::mutex> lock(g_answers.mutex);
    g_answers.list.clear();
}

// A std::string must not be built from a null pointer, so null gets a visible text of its own.
std::string str(NimbraText t)
{
    return t ? reinterpret_cast<const char*>(t) : "<null>";
}

// The prefix tells which callback an answer came through, and the expected texts carry it too.
void speaker(NimbraText t)
{
    g_answers.add("speaker " + str(t));
}
void mic(NimbraText t)
{
    g_answers.add("mic " + str(t));
}

// Notes size and ids for both kinds of picture but copies the bytes of previews only, because the
// test compares their content later. The line and the copy are added under one lock, so a waiting
// test sees both or neither.
void frame(const char* kind, NimbraText uid, int w, int h, const void* bytes, int length, NimbraText stream)
{
    {
        std::lock_guard<std::mutex> lock(g_answers.mutex);
        g_answers.frames.push_back(std::string(kind) + " " + str(uid) + " " + str(stream) + " " + std::to_string(w)
            + "x" + std::to_string(h) + " " + std::to_string(length));
        if (std::strcmp(kind, "preview") == 0) {
            auto p = static_cast<const unsigned char*>(bytes);
            g_answers.previews.emplace_back(p, p + length);
        }
    }
    g_answers.changed.notify_all();
}
void remoteVideo(NimbraText uid, int& w, int& h, int&, int&, const void* bytes, int& length, NimbraText stream)
{
    frame("remote", uid, w, h, bytes, length, stream);
}
void previewVideo(NimbraText uid, int& w, int& h, int&, int&, const void* bytes, int& length, NimbraText stream)
{
    frame("preview", uid, w, h, bytes, length, stream);
}
// Draws a mark into the first bytes: the buffer must be writable and reach the preview callback so.
bool preProcess(NimbraText, int&, int&, int&, int&, const void* bytes, int& length, NimbraText)
{
    // Marks bytes 0 to 15, or fewer when the buffer is shorter. The frames test looks at both ends
    // of this range.
    std::memset(const_cast<void*>(bytes), 0xAB, static_cast<size_t>(std::min(length, 16)));
    return true;
}
// Shares the list with the pictures but has its own layout: after the ids come rate, channels,
// bps, volume and length.
void remoteAudio(
    NimbraText uid, int rate, int& channels, int& bps, int& volume, const void*, int& length, NimbraText stream)
{
    std::lock_guard<std::mutex> lock(g_answers.mutex);
    g_answers.frames.push_back("audio " + str(uid) + " " + str(stream) + " " + std::to_string(rate) + " "
        + std::to_string(channels) + " " + std::to_string(bps) + " " + std::to_string(volume) + " "
        + std::to_string(length));
}

void writeWav(const fs::path& path, int ms)
{
    // Binary mode keeps the sound's bytes unchanged, and the unnamed stream closes at once, so the
    // file is complete when the SDK is told to play it.
    std::ofstream(path, std::ios::binary) << silentWav(ms);
}

class NimbraMediaTest : public ::testing::Test
{
protected:
    // The framework path is set before the first use of the shared proxy. Each test starts with an
    // empty answer list but no engine; that comes with scenario.
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("nimbra-media-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        NimbraProxy::setFrameworkPath(LUMO_NIMBRA_FRAMEWORK);
        proxy_ = NimbraProxy::getInstance();
        clearAnswers();
    }
    void TearDown() override
    {
        // The engine goes first, so that it is not still playing files from the directory being
        // removed.
        proxy_->destroyEngine();
        fs::remove_all(dir_);
    }
    // Has to be the first step of a test: the file and the variable naming it must be in place
    // before the engine is created.
    void scenario(const std::string& json)
    {
        std::ofstream(dir_ / "scenario") << json;
        ::setenv("LUMO_NIMBRA_SCENARIO", (dir_ / "scenario").c_str(), 1);
        proxy_->createEngine(2, 1);
    }
    std::string file(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
    NimbraProxy* proxy_ = nullptr;
};

// Builds the complete answer so that tests can compare whole texts. Error 3 and call id 3 give
// {"type":"PLAY_AUDIO_EFFECT","data":{"error":3,"callId":3,"filePath":"..."}} after the prefix.
// The path goes in unescaped, so it must contain no quotes or backslashes.
std::string effect(const std::string& type, int error, int callId, const std::string& path)
{
    return R"(speaker {"type":")" + type + R"(","data":{"error":)" + std::to_string(error) + R"(,"callId":)"
        + std::to_string(callId) + R"(,"filePath":")" + path + R"("}})";
}

// Gives the arrival of the first answer with exactly this text. One that never came gives the
// clock's zero point, which is earlier than any real answer, so its presence has to be checked
// separately.
Clock::time_point at(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_answers.mutex);
    for (const Answer& a : g_answers.list) {
        if (a.text == text)
            return a.at;
    }
    return {};
}

} // namespace

TEST_F(NimbraMediaTest, EffectsAreTimedFromTheWavHeaderAndAnswerWithTheirCallIdAndPath)
{
    // 30 ms is the length used when a file's header gives none, and "scripted.wav" is made to fail
    // with error 7.
    scenario(R"({"effectMs":30,"effectErrors":{"scripted.wav":7}})");
    proxy_->registerSpeakerCtrlResponseCallback(speaker);
    writeWav(dir_ / "a.wav", 150);
    writeWav(dir_ / "scripted.wav", 10);
    std::ofstream(dir_ / "b.mp3") << "not a wav";
    // Four bytes only: the name says WAV, but the header is cut off.
    std::ofstream(dir_ / "c.wav") << "RIFF";
    const auto play = [&](int id, const std::string& path, bool on = true) {
        proxy_->speakerCtrl(R"({"action":"playAudioEffect","callId":)" + std::to_string(id) + R"(,"filePath":")" + path
            + R"(","status":)" + (on ? "true" : "false") + "}");
    };
    // Taken before the first play, so the 150 ms measured from here cannot come out too short.
    const auto started = Clock::now();
    play(1, file("a.wav"));
    play(2, file("b.mp3"));
    play(3, file("missing.wav"));
    // A directory is no playable file and has its own error, 4, apart from 3 for a missing one.
    play(4, dir_.string());
    play(5, file("scripted.wav"));
    play(6, file("c.wav"));
    // Six play answers plus three finishes make nine. Only calls 1, 2 and 6 finish, because the
    // three with an error never start.
    ASSERT_TRUE(g_answers.wait([] { return g_answers.list.size() >= 9; }));
    ASSERT_TRUE(g_answers.wait([&] { return g_answers.countLocked("AUDIO_EFFECT_FINISHED") >= 3; }));
    const std::string finishedA = effect("AUDIO_EFFECT_FINISHED", 0, 1, file("a.wav"));
    const std::string finishedB = effect("AUDIO_EFFECT_FINISHED", 0, 2, file("b.mp3"));
    for (const std::string& text : { effect("PLAY_AUDIO_EFFECT", 0, 1, file("a.wav")),
             effect("PLAY_AUDIO_EFFECT", 0, 2, file("b.mp3")), effect("PLAY_AUDIO_EFFECT", 3, 3, file("missing.wav")),
             effect("PLAY_AUDIO_EFFECT", 4, 4, dir_.string()), effect("PLAY_AUDIO_EFFECT", 7, 5, file("scripted.wav")),
             effect("PLAY_AUDIO_EFFECT", 0, 6, file("c.wav")), finishedA, finishedB })
        EXPECT_EQ(g_answers.count(text), 1u) << text;
    // A WAV file lasts as its header says; other files (a broken header too) the scenario's default.
    EXPECT_GE(at(finishedA) - started, std::chrono::milliseconds(150));
    // b.mp3 starts second but lasts 30 ms against 150 ms, so it ends first. This also shows that
    // effects run side by side.
    EXPECT_LT(at(finishedB), at(finishedA));
    EXPECT_EQ(g_answers.count("AUDIO_EFFECT_FINISHED"), 3u);

    // Pause holds the rest, resume continues it; a stop answers and ends it without a finish.
    clearAnswers();
    writeWav(dir_ / "d.wav", 120);
    play(8, file("d.wav"));
    play(9, file("d.wav"));
    proxy_->speakerCtrl(R"({"action":"pauseAudioEffect","callId":8,"filePath":")" + file("d.wav") + R"("})");
    play(9, file("d.wav"), false);
    // Two plays, one pause and one stop. Both effects are 120 ms long and must be held or ended
    // before that time is over.
    ASSERT_TRUE(g_answers.wait([] { return g_answers.list.size() >= 4; }));
    // Longer than the whole 120 ms effect, so a finish that pause or stop failed to prevent would
    // have arrived by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(g_answers.count("AUDIO_EFFECT_FINISHED"), 0u);
    EXPECT_EQ(g_answers.count(effect("PAUSE_AUDIO_EFFECT", 0, 8, file("d.wav"))), 1u);
    EXPECT_EQ(g_answers.count(effect("STOP_AUDIO_EFFECT", 0, 9, file("d.wav"))), 1u);
    proxy_->speakerCtrl(R"({"action":"resumeAudioEffect","callId":8,"filePath":")" + file("d.wav") + R"("})");
    ASSERT_TRUE(g_answers.wait([&] { return g_answers.countLocked("AUDIO_EFFECT_FINISHED") == 1; }));
    EXPECT_EQ(g_answers.count(effect("RESUME_AUDIO_EFFECT", 0, 8, file("d.wav"))), 1u);
    EXPECT_EQ(g_answers.count(effect("AUDIO_EFFECT_FINISHED", 0, 8, file("d.wav"))), 1u);
}

TEST_F(NimbraMediaTest, MixingReportsItsProgressInMillisecondsUntilItFinishesOrStops)
{
    // With a report each 40 ms and a 100 ms track, progress falls at about 40 and 80 ms, and the
    // finish follows at 100.
    scenario(R"({"mixingProgressMs":40})");
    proxy_->registerMicCtrlResponseCallback(mic);
    writeWav(dir_ / "track.wav", 100);
    const std::string track = file("track.wav");
    proxy_->micCtrl(R"({"action":"startMixing","loopBack":true,"filePath":")" + track
        + R"(","replace":true,"cycle":1,"volume":100})");
    ASSERT_TRUE(g_answers.wait([] { return g_answers.countLocked("MIXING_FINISHED") == 1; }));
    std::vector<std::string> types;
    std::vector<int> times;
    {
        std::lock_guard<std::mutex> lock(g_answers.mutex);
        for (const Answer& a : g_answers.list) {
            // 8 is the length of the searched "type":" with its quotes, so t points at the first
            // letter of the value, which runs to the next quote.
            const auto t = a.text.find(R"("type":")") + 8;
            types.push_back(a.text.substr(t, a.text.find('"', t) - t));
            const auto c = a.text.find(R"("currentTime":)");
            // 14 is the length of the searched "currentTime": and stoi stops at the first
            // character that is no digit. START_MIXING has no such member, so four answers give
            // three times.
            if (c != std::string::npos)
                times.push_back(std::stoi(a.text.substr(c + 14)));
            EXPECT_NE(a.text.find(R"("filePath":")" + track), std::string::npos) << a.text;
        }
    }
    EXPECT_EQ(
        types, (std::vector<std::string> { "START_MIXING", "MIXING_PROGRESS", "MIXING_PROGRESS", "MIXING_FINISHED" }));
    ASSERT_EQ(times.size(), 3u);
    // The reports depend on a timer and may come late, so only a lower bound and the rising order
    // are checked. The finish must give the exact length.
    EXPECT_GE(times[0], 40);
    EXPECT_LT(times[0], times[1]);
    EXPECT_EQ(times[2], 100);
    EXPECT_NE(g_answers.list.back().text.find(R"("totalTime":100)"), std::string::npos);

    // A missing track fails its start; pause, resume and stop without a track answer error 1.
    clearAnswers();
    proxy_->micCtrl(R"({"action":"startMixing","filePath":")" + file("none.wav") + R"("})");
    proxy_->micCtrl(R"({"action":"stopMixing","filePath":""})");
    ASSERT_TRUE(g_answers.wait([] { return g_answers.list.size() >= 2; }));
    // Compared by position, so the answers must also come in the order of the calls.
    EXPECT_EQ(g_answers.list[0].text,
        R"(mic {"type":"START_MIXING","data":{"error":3,"filePath":")" + file("none.wav") + R"("}})");
    EXPECT_EQ(g_answers.list[1].text, R"(mic {"type":"STOP_MIXING","data":{"error":1,"filePath":""}})");
}

TEST_F(NimbraMediaTest, TheTeachersFramesAndTheOwnCameraPreviewPassThroughTheirCallbacks)
{
    scenario(R"({"stepMs":0,"enterMs":1,"teacherMs":1,"lessonMs":100000,"videoIntervalMs":5,"width":64,
        "height":36,"volume":42})");
    // The callbacks are in place before the classroom and the camera start. The first preview is
    // checked for the mark, so the pre-process callback must not miss it.
    proxy_->registerRemoteVideoDataCallback(remoteVideo);
    proxy_->registerPreviewVideoDataCallback(previewVideo);
    proxy_->registerPreviewsPreProcessCallback(preProcess);
    proxy_->registerRemoteAudioDataCallback(remoteAudio);
    proxy_->setAccessToken(R"({"roomId":"r1","token":"t1","userId":12})");
    proxy_->initClassroom("");
    proxy_->startClassroom("");
    proxy_->cameraCtrl(R"({"action":"devicectrl","devicestatus":true,"deviceindex":"0"})");
    // Three pictures of each kind and one piece of sound. The predicate reads the lists directly
    // because wait holds the mutex, and the preview count makes the indexes below valid.
    ASSERT_TRUE(g_answers.wait([] {
        return std::count_if(g_answers.frames.begin(), g_answers.frames.end(),
                   [](const std::string& f) { return f.rfind("remote", 0) == 0; })
            >= 3
            && g_answers.previews.size() >= 3
            && std::any_of(g_answers.frames.begin(), g_answers.frames.end(),
                [](const std::string& f) { return f.rfind("audio", 0) == 0; });
    }));
    proxy_->cameraCtrl(R"({"action":"devicectrl","devicestatus":false,"deviceindex":"0"})");
    proxy_->exitClassroom();
    // Taken after the calls into the SDK: a callback needs this mutex, and a call that waited for
    // one would otherwise block.
    std::lock_guard<std::mutex> lock(g_answers.mutex);
    // 64 x 36 is 2304 pixels, and at one and a half bytes each that makes 3456, the size of a
    // 4:2:0 YUV picture.
    EXPECT_NE(std::find(g_answers.frames.begin(), g_answers.frames.end(), "remote 9001 9001_video 64x36 3456"),
        g_answers.frames.end());
    // The user id 12 comes from the access token set above.
    EXPECT_NE(std::find(g_answers.frames.begin(), g_answers.frames.end(), "preview 12 12_preview 64x36 3456"),
        g_answers.frames.end());
    // The volume 42 comes from the scenario. With 1 channel and 2 bytes for a sample, 640 bytes
    // are 320 samples, or 20 ms at 16000 per second.
    EXPECT_NE(std::find(g_answers.frames.begin(), g_answers.frames.end(), "audio 9001 9001_audio 16000 1 2 42 640"),
        g_answers.frames.end());
    // What the pre-process callback drew reaches the preview callback; the counter makes each picture new.
    EXPECT_EQ(g_answers.previews[0][0], 0xAB);
    EXPECT_EQ(g_answers.previews[1][15], 0xAB);
    // The first 16 bytes are the same mark in both pictures, so the difference has to lie behind
    // it.
    EXPECT_NE(g_answers.previews[0], g_answers.previews[1]);
}
