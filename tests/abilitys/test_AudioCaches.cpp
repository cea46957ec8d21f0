// Groups of effects and the background track on the real SDK in this process, with files from a local server.
// Without a renderer the SDK's speaker answers are applied here as the speaker callback applies them.
#include "AudioPlayCache.h"
#include "LocalServer.h"
#include "MixingCache.h"
#include "NimbraKestra.h"
#include "NimbraProxy.h"
#include "SilentWav.h"
#include "TempHome.h"
#include "util/Config.h"
#include "util/RenderUtil.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The speaker callback's effect rows: a failed start starts the next item and still counts as playing.
void speakerAnswer(NimbraText text)
{
    // The strings belong to the cJSON tree, so type and path are copied into std::string before
    // cJSON_Delete frees it.
    cJSON* root = cJSON_Parse(reinterpret_cast<const char*>(text));
    const std::string type = cJSON_GetStringValue(cJSON_GetObjectItem(root, "type"));
    cJSON* data = cJSON_GetObjectItem(root, "data");
    const int callId = cJSON_GetObjectItem(data, "callId")->valueint;
    const int error = cJSON_GetObjectItem(data, "error")->valueint;
    const std::string path = cJSON_GetStringValue(cJSON_GetObjectItem(data, "filePath"));
    cJSON_Delete(root);
    if (type == "PLAY_AUDIO_EFFECT") {
        // The answer carries the callId but no group that is read here, so the callId alone leads
        // PlayNext to the queue. It runs before the failed effect is recorded as playing, so the
        // next item's command can reach the journal before that record exists.
        if (error != 0)
            PlayNext(-1, callId);
        CacheEffectPlaying(callId, path, true);
    } else if (type == "AUDIO_EFFECT_FINISHED" || type == "STOP_AUDIO_EFFECT") {
        // A finished and a stopped effect are handled alike: the queue moves on, then this callId
        // and path stop counting as playing.
        PlayNext(-1, callId);
        CacheEffectPlaying(callId, path, false);
    }
}

// Gives each test its own journal, scenario, download server and engine. Tests send requests
// through NimbraKestra, read what reached the SDK back from the journal, and compare it with
// commands built by play().
class AudioCachesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. Tests in one
        // process share the name, so TearDown has to remove the folder, or the next test would
        // read old journal lines.
        dir_ = fs::temp_directory_path() / ("audio-caches-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ::setenv("LUMO_NIMBRA_JOURNAL", (dir_ / "journal").c_str(), 1);
        // The temporary stream closes at the end of the statement, so the scenario is complete on
        // disk before the variable names it. It makes bad.wav fail with error 3.
        std::ofstream(dir_ / "scenario") << R"({"effectErrors":{"bad.wav":3}})";
        ::setenv("LUMO_NIMBRA_SCENARIO", (dir_ / "scenario").c_str(), 1);
        ::setenv("LUMO_RESOURCES_DIR", dir_.c_str(), 1);
        std::ofstream(dir_ / "config.json") << R"({"debug": true})";
        // The configuration is reloaded only after config.json is written and the resources folder
        // is set.
        util::reloadConfig();
        NimbraProxy::setFrameworkPath(LUMO_NIMBRA_FRAMEWORK);
        NimbraProxy::getInstance()->createEngine(2, 1);
        NimbraProxy::getInstance()->registerSpeakerCtrlResponseCallback(speakerAnswer);
        // A fatal failure in SetUp skips the test body, while TearDown still runs.
        ASSERT_TRUE(server_.start());
        for (const char* name : { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "bad.wav" })
            serve(std::string("/sounds/") + name, silentWav(30));
        // More than ten times the length of the other sounds, so that a test can act while it is
        // still playing.
        serve("/sounds/long.wav", silentWav(400));
        // The path ends in a slash, which leaves no file name to store the download under.
        serve("/sounds/dir/", silentWav(30));
        downloads_ = util::getDownloadPath();
    }
    void TearDown() override
    {
        ::unsetenv("LUMO_RESOURCES_DIR");
        fs::remove_all(dir_);
    }
    void serve(const std::string& path, const std::string& body, int delayMs = 0)
    {
        LocalServer::Reply reply;
        reply.body = body;
        reply.delayMs = delayMs;
        server_.setReply("GET", path, reply);
    }
    std::string url(const std::string& name) const { return server_.baseUrl() + "/sounds/" + name; }
    std::string list(std::initializer_list<std::string> urls) const
    {
        // A length above 1 means that an item already follows the bracket, so a comma is due: two
        // items give ["u1","u2"], none gives []. Nothing is escaped, so an item must not contain
        // quotes.
        std::string out = "[";
        for (const std::string& u : urls)
            out += (out.size() > 1 ? ",\"" : "\"") + u + "\"";
        return out + "]";
    }
    // Returns the command texts sent to the speaker so far, oldest first. The journal is read from
    // its start on every call, so indexes stay valid between calls and polling sees new lines.
    std::vector<std::string> speakerCommands() const
    {
        std::ifstream in(dir_ / "journal");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            // Each journal line is a JSON object that starts with the call's name, so a prefix
            // test leaves out other calls before parsing.
            if (line.rfind(R"({"call":"speakerCtrl")", 0) != 0)
                continue;
            cJSON* root = cJSON_Parse(line.c_str());
            out.push_back(cJSON_GetArrayItem(cJSON_GetObjectItem(root, "args"), 0)->valuestring);
            cJSON_Delete(root);
        }
        return out;
    }
    bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        // With the default of 10000 this makes up to 2000 rounds of 5 ms. The condition is asked
        // once more at the end, so one that comes true during the last sleep still counts.
        for (int i = 0; i < ms / 5 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }
    // Waits for everything queued on the download loop so far, then on "nimbra_loop".
    void drain()
    {
        // The download loop comes first: whatever its tasks hand on to "nimbra_loop" is then
        // queued ahead of the second marker. The other order could return with such work still
        // waiting.
        for (auto post : { &NimbraKestra::PostDownloadLoop, &NimbraKestra::PostNimbLoop }) {
            std::atomic<bool> done { false };
            post([&done] { done = true; }, 0);
            ASSERT_TRUE(waitFor([&] { return done.load(); }));
        }
    }
    std::string play(const std::string& path, bool on = true) const
    {
        // The %d is never filled in; it stands in the text literally and matches what withoutId()
        // puts in place of the real number.
        return R"({"action":"playAudioEffect","callId":)" + std::string("%d") + R"(,"filePath":")" + path
            + R"(","status":)" + (on ? "true" : "false") + "}";
    }
    // The command with its callId left out, for comparing.
    static std::string withoutId(std::string command)
    {
        // The key with its quotes and colon is 9 characters long, so at + 9 is the first digit and
        // the number runs to the next comma: "callId":12, becomes "callId":%d, and the rest stays
        // as it was.
        const auto at = command.find(R"("callId":)");
        const auto end = command.find(',', at);
        return command.replace(at + 9, end - at - 9, "%d");
    }

    fs::path dir_;
    TempHome home_;
    LocalServer server_;
    std::string downloads_;
};

} // namespace

TEST_F(AudioCachesTest, AGroupPlaysItsItemsOneAfterTheOtherOnceAllAreLocal)
{
    // The folder's own name ("dir/") gets the fallback name of its place in the list, as a URL without "/".
    const std::string group = list({ url("a.wav"), url("dir/"), url("c.wav") });
    ::testing::internal::CaptureStderr();
    NimbraKestra::AudioCacheAndPlay(group, 1, 7);
    // Three commands need two finished effects, since each later item waits for the speaker's
    // answer to the one before. The drain that follows lets late work show up before the exact
    // count is checked.
    ASSERT_TRUE(waitFor([&] { return speakerCommands().size() >= 3; }));
    drain();
    const std::string out = ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> commands = speakerCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(withoutId(commands[0]), play(downloads_ + "/a.wav"));
    // The fallback number is the item's index counted from 0, so the second item becomes medias_1.
    EXPECT_EQ(withoutId(commands[1]), play(downloads_ + "/medias_1"));
    EXPECT_EQ(withoutId(commands[2]), play(downloads_ + "/c.wav"));
    EXPECT_EQ(server_.requests().size(), 3u);
    EXPECT_NE(out.find("audio playing size: 3"), std::string::npos) << out;
    // The first item started after the last download: each item started when the one before finished.
    EXPECT_LT(out.find("download success: " + url("c.wav")), out.find("audio playing begin: 1"));

    // Cached files are not fetched again; a URL without "/" is stored under the first fallback name.
    std::ofstream(downloads_ + "/medias_0") << silentWav(20);
    // Nothing is served under "noslash"; the item plays because medias_0 was put on disk
    // beforehand. The request count below stays at 3, so neither item went to the server.
    NimbraKestra::AudioCacheAndPlay(list({ "noslash", url("a.wav") }), 1, 8);
    ASSERT_TRUE(waitFor([&] { return speakerCommands().size() >= 5; }));
    EXPECT_EQ(withoutId(speakerCommands()[3]), play(downloads_ + "/medias_0"));
    EXPECT_EQ(withoutId(speakerCommands()[4]), play(downloads_ + "/a.wav"));
    EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(AudioCachesTest, DownloadNamesNeverNameTheFolderOrItsParent)
{
    // The name is what follows the last slash, query included. An empty name, "." and ".." would
    // point at the download folder or its parent and take the fallback, as does a URL without a
    // slash; "..." is an ordinary file name.
    const struct
    {
        const char* url;
        const char* name;
    } cases[] = { { "http://h/s/a.wav", "/a.wav" }, { "http://h/s/a.wav?v=2", "/a.wav?v=2" }, { "a.wav", "/fb" },
        { "http://h/s/", "/fb" }, { "http://h/s/.", "/fb" }, { "http://h/s/..", "/fb" }, { "http://h/s/...", "/..." },
        { "", "/fb" } };
    for (const auto& c : cases)
        EXPECT_EQ(GetDownloadFilePath(c.url, "/fb"), downloads_ + c.name) << c.url;
}

TEST_F(AudioCachesTest, AStopDuringADownloadAbortsItAndNothingOfTheGroupPlays)
{
    // The reply is held back for 20 s while the test allows 10 s after the stop, so it passes only
    // if the download is cut short.
    serve("/sounds/slow.wav", silentWav(30), 20000);
    ::testing::internal::CaptureStderr();
    NimbraKestra::AudioCacheAndPlay(list({ url("a.wav"), url("slow.wav"), url("c.wav") }), 1, 3);
    // The second request shows that a.wav is done and slow.wav is under way. The count must still
    // be 2 at the end, which proves that c.wav was not asked for after the stop.
    ASSERT_TRUE(waitFor([&] { return server_.requests().size() >= 2; }));
    const auto stopped = std::chrono::steady_clock::now();
    NimbraKestra::AudioCacheAndPlay("", 4, 3);
    drain();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
    EXPECT_NE(out.find("stop audio playing gid:3"), std::string::npos) << out;
    EXPECT_NE(out.find("play stop and stop downloading"), std::string::npos) << out;
    EXPECT_EQ(out.find("audio playing begin"), std::string::npos) << out;
    EXPECT_TRUE(speakerCommands().empty());
    EXPECT_EQ(server_.requests().size(), 2u);

    // An empty list starts nothing.
    ::testing::internal::CaptureStderr();
    // "[]" is valid JSON without items and "[" does not parse. Each has its own report, and
    // neither leaves an entry for group 11.
    NimbraKestra::AudioCacheAndPlay("[]", 1, 11);
    NimbraKestra::AudioCacheAndPlay("[", 1, 11);
    drain();
    const std::string empty = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(empty.find("audio playing list empty gid:11"), std::string::npos) << empty;
    EXPECT_NE(empty.find("AudioCacheAndPlay: json parse failed ["), std::string::npos) << empty;
    EXPECT_FALSE(AudioCacheExist(11));
}

TEST_F(AudioCachesTest, ASecondRequestReplacesTheQueueWhileThePlayingEffectRunsToItsEnd)
{
    NimbraKestra::AudioCacheAndPlay(list({ url("long.wav"), url("b.wav"), url("c.wav") }), 1, 5);
    ASSERT_TRUE(waitFor([&] { return speakerCommands().size() >= 1; }));
    // The same group number 5 makes this a replacement: b.wav and c.wav are dropped, but long.wav
    // gets no stop command, so the journal ends with three starts.
    NimbraKestra::AudioCacheAndPlay(list({ url("d.wav"), url("e.wav") }), 1, 5);
    ASSERT_TRUE(waitFor([&] { return speakerCommands().size() >= 3; }));
    drain();
    // Leaves time for a command that should not come, such as b.wav, before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::string> commands = speakerCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(withoutId(commands[0]), play(downloads_ + "/long.wav"));
    EXPECT_EQ(withoutId(commands[1]), play(downloads_ + "/d.wav"));
    EXPECT_EQ(withoutId(commands[2]), play(downloads_ + "/e.wav"));
}

TEST_F(AudioCachesTest, AFailedEffectStartsTheNextAndIsStillStoppedWithItsGroup)
{
    ::testing::internal::CaptureStderr();
    NimbraKestra::AudioCacheAndPlay(list({ url("bad.wav"), url("long.wav") }), 1, 9);
    ASSERT_TRUE(waitFor([&] { return speakerCommands().size() >= 2; }));
    // Both count as playing: the failed one and the long one that it started.
    ASSERT_TRUE(waitFor([] {
        // Seeing two commands is not enough: speakerAnswer() starts the next item before it
        // records the failed one. The lock is needed because the speaker's answers may change the
        // list meanwhile.
        std::lock_guard<std::mutex> lock(cache_audios.playingMutex);
        return cache_audios.playing.size() == 2;
    }));
    NimbraKestra::AudioCacheAndPlay("", 4, 9);
    ASSERT_TRUE(waitFor([&] { return speakerCommands().size() >= 4; }));
    drain();
    ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> commands = speakerCommands();
    ASSERT_EQ(commands.size(), 4u);
    // The callIds are not known beforehand, so they are cut out of the start commands. Each stop
    // must carry the callId and path of its start, in the order of the starts.
    const std::string badId = commands[0].substr(commands[0].find(R"("callId":)") + 9);
    const std::string longId = commands[1].substr(commands[1].find(R"("callId":)") + 9);
    const std::string id0 = badId.substr(0, badId.find(','));
    const std::string id1 = longId.substr(0, longId.find(','));
    EXPECT_EQ(commands[2],
        R"({"action":"playAudioEffect","callId":)" + id0 + R"(,"filePath":")" + downloads_
            + R"(/bad.wav","status":false})");
    EXPECT_EQ(commands[3],
        R"({"action":"playAudioEffect","callId":)" + id1 + R"(,"filePath":")" + downloads_
            + R"(/long.wav","status":false})");
}

TEST_F(AudioCachesTest, TheBackgroundTrackIsSentOnlyOnceItsFileIsLocal)
{
    // Before a good start: nothing reaches the SDK.
    for (int status : { 2, 3, 4 })
        NimbraKestra::MixingCacheAndPlay("", status);
    serve("/sounds/missing.wav", "", 0);
    LocalServer::Reply gone;
    gone.status = 404;
    // Replaces the reply set just above with a 404, so the download fails and the track ends in
    // kFailed.
    server_.setReply("GET", "/sounds/missing.wav", gone);
    NimbraKestra::MixingCacheAndPlay(url("missing.wav"), 1);
    drain();
    EXPECT_EQ(mixing_audio_.state, MixingCache::kFailed);
    NimbraKestra::MixingCacheAndPlay("", 4);
    drain();
    std::ifstream journal(dir_ / "journal");
    for (std::string line; std::getline(journal, line);)
        EXPECT_EQ(line.find("Mixing"), std::string::npos) << line;

    NimbraKestra::MixingCacheAndPlay(url("long.wav"), 1);
    // The pause follows at once, while the file may still be downloading. The journal must
    // nevertheless show the start first and the pause second.
    NimbraKestra::MixingCacheAndPlay("", 2);
    drain();
    EXPECT_EQ(mixing_audio_.state, MixingCache::kReady);
    std::ifstream again(dir_ / "journal");
    std::vector<std::string> mic;
    for (std::string line; std::getline(again, line);) {
        if (line.rfind(R"({"call":"micCtrl")", 0) == 0)
            mic.push_back(line);
    }
    const std::string file = downloads_ + "/long.wav";
    ASSERT_EQ(mic.size(), 2u);
    // The command is itself JSON inside a string of the journal's JSON, hence the escaped quotes.
    // The whole line is compared, so key order counts too.
    EXPECT_EQ(mic[0],
        R"({"call":"micCtrl","args":["{\"action\":\"startMixing\",\"cycle\":1,\"filePath\":\")" + file
            + R"(\",\"loopBack\":true,\"replace\":true,\"volume\":100}"]})");
    EXPECT_NE(mic[1].find(R"({\"action\":\"pauseMixing\")"), std::string::npos) << mic[1];
}

TEST_F(AudioCachesTest, ANewEngineDuringABackgroundDownloadEndsItAndResetsTheTrackOnTheDownloadLoop)
{
    // A page that enters the room again while its background track downloads: the engine's start resets the
    // track from "nimbra_loop" while the download loop runs the download (run under ThreadSanitizer too).
    serve("/sounds/slow.wav", silentWav(30), 20000);
    ::testing::internal::CaptureStderr();
    NimbraKestra::MixingCacheAndPlay(url("slow.wav"), 1);
    // Once the server has the request, the download is certain to be under way when the engine
    // starts anew.
    ASSERT_TRUE(waitFor([&] { return server_.requests().size() >= 1; }));
    const auto entered = std::chrono::steady_clock::now();
    NimbraKestra::initCore(2, 1);
    std::atomic<bool> created { false };
    // This marker runs after the engine's start on the same loop. Without the wait, drain() could
    // put its download marker ahead of the reset which that start posts, and the state below would
    // be read too early.
    NimbraKestra::PostNimbLoop([&created] { created = true; }, 0);
    ASSERT_TRUE(waitFor([&] { return created.load(); }));
    drain();
    const std::string out = ::testing::internal::GetCapturedStderr();
    // The reply takes 20 s, so finishing within 10 s means the download was ended and not waited
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - entered, std::chrono::seconds(10));
    EXPECT_NE(out.find("mixing download failed: "), std::string::npos) << out;
    EXPECT_EQ(out.find("mixing play begin"), std::string::npos) << out;
    EXPECT_EQ(mixing_audio_.state, MixingCache::kNothing);
    EXPECT_TRUE(mixing_audio_.stop);
    std::ifstream journal(dir_ / "journal");
    for (std::string line; std::getline(journal, line);)
        EXPECT_EQ(line.find("Mixing"), std::string::npos) << line;
}
