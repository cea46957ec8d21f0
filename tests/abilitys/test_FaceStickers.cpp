/*
 * Drives the AI course's sticker code from its public calls down to the real face library, with a
 * local HTTP server in place of the download host. Requests enter through NimbraKestra and run as
 * tasks on its loops and the engine's loop; the results show in arsticker::g_config_, in
 * sticker_cache_ and in the reports on stderr. As this work is asynchronous, a test drains the
 * loops or polls before it checks. The engine, the cache, the timing and the download folder
 * outlive a single test, so SetUp and TearDown put them back.
 */
#include "FaceCallBackImpl.h"
#include "FaceTestSupport.h"
#include "LocalServer.h"
#include "NimbraKestra.h"
#include "StickerCache.h"
#include "arsticker/faceEngine.h"
#include "util/RenderUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace facetest;
using arsticker::FaceEngineImpl;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until the condition holds (5 s at most).
bool eventually(const std::function<bool()>& condition, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        // The deadline is looked at after the condition, so a condition that holds after the last
        // sleep still counts. A slow condition, such as one that drains the loops, can take the
        // whole wait past its limit.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The AI course's stickers and face detection over the real face library, without a renderer: the engine's
// switches, the sticker cache and the analytics reports. The sticker's removal runs at a hundredth of its time.
class FaceStickersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processFolder();
        FaceEngineImpl::setWorkPath(LUMO_HELPER_APP);
        NimbraKestra::FaceTiming timing;
        timing.retryMs = 200;
        // A removal asked for after 5000 ms comes after 50 ms.
        timing.removalScale = 0.01;
        // Tests move this clock by setting seconds_, without sleeping. The lambda holds the
        // fixture's address, so TearDown must replace the timing before the fixture is destroyed.
        timing.seconds = [this] { return seconds_.load(); };
        NimbraKestra::setFaceTiming(timing);
        downloads_ = util::getDownloadPath();
        // An archive left by an earlier test would be taken as already downloaded and spoil the
        // request counts.
        fs::remove_all(downloads_);
        fs::create_directories(downloads_);
        ASSERT_TRUE(server_.start());
        LocalServer::Reply ears;
        ears.body = fileText(std::string(LUMO_STICKERS_DIR) + "/ears.zip");
        server_.setReply("GET", "/s/ears.zip", ears);
    }
    void TearDown() override
    {
        NimbraKestra::ResetFaceEngine();
        // The reset is itself queued work. It must have run before the engine is reset directly
        // and before the timing with its clock is taken away.
        drain();
        FaceEngineImpl::shared()->resetForTests();
        NimbraKestra::setFaceTiming({});
        FaceEngineImpl::setWorkPath("");
    }

    // Every task queued so far on the download loop, the AI-course loop and the engine's loop has run.
    static void drain()
    {
        // The second round catches work that a later loop posted back to one already passed in the
        // first.
        for (int round = 0; round < 2; ++round) {
            for (auto post : { &NimbraKestra::PostDownloadLoop, &NimbraKestra::PostNimbLoop }) {
                // The task writes to this local through a reference, so the function has to stay
                // until the task has run; hence the long limit of 60 s. Tasks posted with a delay,
                // such as a pending second look, are not waited for.
                std::atomic<bool> done { false };
                post([&done] { done = true; }, 0);
                eventually([&] { return done.load(); }, 60000);
            }
            FaceEngineImpl::shared()->waitIdleForTests();
        }
    }
    // Waits for the AI-course loop alone, for tests that must go on while a transfer still
    // occupies the download loop.
    static void drainNimb()
    {
        std::atomic<bool> done { false };
        NimbraKestra::PostNimbLoop([&done] { done = true; }, 0);
        eventually([&] { return done.load(); }, 60000);
    }
    // Drains first, so the switch is read after the requests made so far have taken effect. The
    // call can therefore last as long as a running download.
    static bool stickerOn()
    {
        drain();
        return arsticker::g_config_.sticker;
    }

    LocalServer server_;
    // Static because each test gets a new fixture object: the first test starts at 1001000 s, the
    // next at 1002000 s.
    std::string downloads_;
    // Each test's events are minutes apart from the last test's, for the analytics throttle.
    static inline uint64_t start_ = 1000000;
    std::atomic<uint64_t> seconds_ { start_ += 1000 };
};

} // namespace

TEST_F(FaceStickersTest, ATimedStickerIsRemovedAfterItsTimeAndOnlyByItsOwnRequest)
{
    const std::string ears = std::string(LUMO_STICKERS_DIR) + "/ears.zip";
    const std::string crown = std::string(LUMO_STICKERS_DIR) + "/crown.zip";

    // 5 s (here 1 s) after the request the sticker goes.
    NimbraKestra::FaceTiming timing;
    // At the fixture's 0.01 the sticker would go after 50 ms, perhaps before the first check sees
    // it. The fresh FaceTiming also puts the retry wait and the clock back to their defaults.
    timing.removalScale = 0.2;
    NimbraKestra::setFaceTiming(timing);
    NimbraKestra::setStickerWithFilePath(ears, 5000);
    ASSERT_TRUE(stickerOn());
    EXPECT_TRUE(eventually([] { return !stickerOn(); }));

    // Without a time it stays.
    NimbraKestra::setStickerWithFilePath(ears, 0);
    // Long enough for a removal to show if a time of 0 were taken as "remove now".
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(stickerOn());

    // A newer sticker outlives the older request's removal.
    NimbraKestra::setStickerWithFilePath(ears, 5000);
    NimbraKestra::setStickerWithFilePath(crown, 0);
    // The ears request's removal falls due after 1000 ms, so by now it has fired and must have
    // left the crown alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_TRUE(stickerOn());

    // The empty name removes it at once.
    NimbraKestra::setStickerWithFilePath("", 0);
    EXPECT_FALSE(stickerOn());
}

TEST_F(FaceStickersTest, TheConfiguredArchiveIsFetchedOnceIntoTheDownloadFolderAndShownFromTheCache)
{
    const std::string url = server_.baseUrl() + "/s/ears.zip";
    ::testing::internal::CaptureStderr();
    NimbraKestra::PreConfigSticker(url);
    drain();
    EXPECT_EQ(sticker_cache_.state(), StickerCache::Ready);
    // The file takes its name from the part of the URL after the last "/".
    EXPECT_EQ(sticker_cache_.path(), downloads_ + "/ears.zip");
    NimbraKestra::PreConfigSticker(url); // the file is there: no second transfer
    drain();
    EXPECT_EQ(server_.requests().size(), 1u);
    // "from_cache" is not a path but a request for the archive that PreConfigSticker fetched.
    NimbraKestra::setStickerWithFilePath("from_cache", 0);
    EXPECT_TRUE(stickerOn());
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(reports, "nimbra_kestra sticker download success: " + url), 1) << reports;
    EXPECT_EQ(countOf(reports, "nimbra_kestra FACE_INIT_SUCCESS"), 1) << reports;
    EXPECT_EQ(countOf(reports, "nimbra_kestra FACE_STICKER_SUCCESS"), 1) << reports;

    // A URL without "/" stands for the download folder's "sticker.zip".
    fs::copy_file(std::string(LUMO_STICKERS_DIR) + "/crown.zip", downloads_ + "/sticker.zip");
    // The file was put in place beforehand, so this needs no transfer. The cache keeps the text it
    // was given as its URL, even though the path comes from the default name.
    NimbraKestra::PreConfigSticker("crown");
    drain();
    EXPECT_EQ(sticker_cache_.path(), downloads_ + "/sticker.zip");
    EXPECT_EQ(sticker_cache_.url(), "crown");
}

TEST_F(FaceStickersTest, AFailedDownloadLeavesNoPathAndTheNextRequestFetchesAgainInsteadOfShowingASticker)
{
    const std::string url = server_.baseUrl() + "/s/missing.zip";
    LocalServer::Reply missing;
    missing.status = 404;
    missing.body = "not here";
    server_.setReply("GET", "/s/missing.zip", missing);
    ::testing::internal::CaptureStderr();
    NimbraKestra::PreConfigSticker(url);
    drain();
    EXPECT_EQ(sticker_cache_.state(), StickerCache::Failed);
    // The 404 reply had a body, but that must not pass for an archive.
    EXPECT_EQ(sticker_cache_.path(), "");
    // The failed state makes this request start a second transfer, which brings the server's count
    // to two. It fails as well, so there is still nothing to show.
    NimbraKestra::setStickerWithFilePath("from_cache", 0);
    drain();
    EXPECT_FALSE(stickerOn());
    EXPECT_EQ(server_.requests().size(), 2u);
    const std::string reports = ::testing::internal::GetCapturedStderr();
    // The status and the URL stand together without a space in the report.
    EXPECT_EQ(countOf(reports, "nimbra_kestra sticker download failed: 404" + url), 2) << reports;
    EXPECT_EQ(countOf(reports, "nimbra_kestra sticker status is error 2: 3"), 1) << reports;
}

TEST_F(FaceStickersTest, AStickerAskedForDuringItsDownloadLooksOnceMoreAfterItsWait)
{
    // The archive comes 1 s after the request; one look after 200 ms finds it still downloading, one after the
    // real 3000 ms finds it ready.
    LocalServer::Reply slow;
    slow.body = fileText(std::string(LUMO_STICKERS_DIR) + "/ears.zip");
    slow.delayMs = 1000;
    server_.setReply("GET", "/s/slow.zip", slow);
    ::testing::internal::CaptureStderr();
    NimbraKestra::PreConfigSticker(server_.baseUrl() + "/s/slow.zip");
    // Both looks must begin during the transfer, so the test waits until it has started.
    ASSERT_TRUE(eventually([] { return sticker_cache_.state() == StickerCache::Downloading; }));
    NimbraKestra::setStickerWithFilePath("from_cache", 0);
    drainNimb(); // the look is on its way with the short wait
    NimbraKestra::FaceTiming timing;
    // Set only after the first look was queued with 200 ms. Without the drain above, both requests
    // could pick up the long wait and no look would come too early.
    timing.retryMs = 3000;
    timing.removalScale = 0.01;
    NimbraKestra::setFaceTiming(timing);
    NimbraKestra::setStickerWithFilePath("from_cache", 0);
    // By now the first look has come, about 200 ms after its request and well before the archive
    // at 1000 ms. It gives up with the one "error 1" report, so the single "sticker open" must
    // come from the second look.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(stickerOn());
    EXPECT_TRUE(eventually([] { return stickerOn(); }));
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(reports, "nimbra_kestra sticker status is error 1: 1"), 1) << reports;
    EXPECT_EQ(countOf(reports, "nimbra_kestra sticker open 1: " + downloads_ + "/slow.zip"), 1) << reports;
}

TEST_F(FaceStickersTest, RemovingTheStickerDuringItsDownloadAbortsTheDownload)
{
    LocalServer::Reply slow;
    slow.body = fileText(std::string(LUMO_STICKERS_DIR) + "/ears.zip");
    slow.delayMs = 3000;
    server_.setReply("GET", "/s/slow.zip", slow);
    NimbraKestra::PreConfigSticker(server_.baseUrl() + "/s/slow.zip");
    ASSERT_TRUE(eventually([] { return sticker_cache_.state() == StickerCache::Downloading; }));
    const auto start = std::chrono::steady_clock::now();
    NimbraKestra::setStickerWithFilePath("", 0);
    EXPECT_TRUE(eventually([] { return sticker_cache_.state() == StickerCache::Failed; }));
    // The server holds its reply for 3000 ms, so an end before 2500 ms can only come from the
    // abort and not from the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(sticker_cache_.path(), "");
    EXPECT_FALSE(fs::exists(downloads_ + "/slow.zip"));
    EXPECT_FALSE(stickerOn());
}

TEST_F(FaceStickersTest, FaceDetectionAndTheResetSwitchTheEngineAndForgetTheSticker)
{
    ::testing::internal::CaptureStderr();
    NimbraKestra::openFaceDetect(true, 3);
    drain();
    EXPECT_TRUE(arsticker::g_config_.detect);
    EXPECT_EQ(arsticker::g_config_.interval, 3u);
    NimbraKestra::openFaceDetect(false, 0);
    drain();
    EXPECT_FALSE(arsticker::g_config_.detect);

    // The three requests are queued without waiting in between, so the reset meets an engine with
    // both a sticker and detection asked for.
    NimbraKestra::PreConfigSticker(server_.baseUrl() + "/s/ears.zip");
    NimbraKestra::setStickerWithFilePath("from_cache", 0);
    NimbraKestra::openFaceDetect(true, 30);
    drain();
    NimbraKestra::ResetFaceEngine();
    drain();
    EXPECT_FALSE(arsticker::IsWorking());
    // The state, URL and path below are read after this call, so they show the cache once the
    // reset and the cancel are both done.
    EXPECT_TRUE(sticker_cache_.cancel());
    EXPECT_EQ(sticker_cache_.state(), StickerCache::AboutToStart);
    EXPECT_EQ(sticker_cache_.url(), "");
    EXPECT_EQ(sticker_cache_.path(), "");
    const std::string reports = ::testing::internal::GetCapturedStderr();
    // Detection was opened twice but one report is expected; the fixture's clock stands still
    // between the two.
    EXPECT_EQ(countOf(reports, "nimbra_kestra DETECT_OPEN_SUCCESS"), 1) << reports;
    EXPECT_EQ(countOf(reports, "nimbra_kestra DETECT_CLOSE_SUCCESS"), 1) << reports;
    EXPECT_EQ(countOf(reports, "nimbra_kestra RESET_STATUS_SUCCESS"), 1) << reports;
}

TEST_F(FaceStickersTest, EachEventKindReachesAnalyticsAtMostOnceInSixtyOneSeconds)
{
    // The count event reported at 5000 blocks those at 5030 and 5060, 30 s and 60 s later; at 5061
    // the 61 s are over. The time runs from the last reported event, since 5061 is just 1 s after
    // the dropped one. The gesture at 5000 passes beside the count, so each kind has its own time.
    const struct
    {
        uint64_t at;
        const char* event;
        const char* data;
        bool reported;
    } events[] = {
        { 5000, "FACE_COUNT_CHANGE", R"({ "old": "1", "new": "2" })", true },
        { 5000, "GESTURE_CHANGE", "g1", true },
        { 5030, "FACE_COUNT_CHANGE", "c2", false },
        { 5060, "FACE_COUNT_CHANGE", "c3", false },
        { 5061, "FACE_COUNT_CHANGE", "c4", true },
        { 5061, "GESTURE_CHANGE", "g2", true },
    };
    ::testing::internal::CaptureStderr();
    for (const auto& e : events) {
        seconds_ = e.at;
        face_callback_.OnFaceCallback(e.event, 2, e.data);
    }
    const std::string reports = ::testing::internal::GetCapturedStderr();
    // The data differs from row to row, so each report can be found by itself, and the line end
    // makes the match reach the end of the line.
    for (const auto& e : events)
        EXPECT_EQ(countOf(reports, std::string("nimbra_kestra ") + e.event + e.data + "\n"), e.reported ? 1 : 0)
            << e.event << e.data;
}

TEST_F(FaceStickersTest, APreviewFrameCarriesTheStickerOnlyWhileTheEngineWorks)
{
    const std::vector<unsigned char> camera = picture(2, 0, 3);
    // The callback draws into the frame it is given and returns whether the frame was changed.
    auto offer = [](std::vector<unsigned char>& frame) {
        int width = kWidth, height = kHeight, rotation = 0, faces = 0, length = static_cast<int>(frame.size());
        return onPreviewsPreProcessCallback(nullptr, width, height, rotation, faces, frame.data(), length, nullptr);
    };
    // Not initialised, and initialised with nothing switched on: the frame goes out as the camera made it.
    std::vector<unsigned char> frame = camera;
    EXPECT_FALSE(offer(frame));
    NimbraKestra::openFaceDetect(true, 30);
    drain(); // a close before the engine is initialised reaches nothing
    NimbraKestra::openFaceDetect(false, 0);
    drain();
    // The engine exists at this point, so the refusal below comes from nothing being switched on
    // and not from a missing engine.
    ASSERT_NE(arsticker::getEngine(&face_callback_, false), nullptr);
    EXPECT_FALSE(offer(frame));
    EXPECT_EQ(frame, camera);

    // With a sticker: exactly the library's picture of the camera's frame.
    const std::string crown = std::string(LUMO_STICKERS_DIR) + "/crown.zip";
    NimbraKestra::setStickerWithFilePath(crown, 0);
    drain();
    ASSERT_TRUE(offer(frame));
    // A second engine, used directly, works out the expected picture without the code under test.
    // The test owns it and releases it after use.
    arsticker::IFaceEngine* library = libraryEngine();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->setStikerPath(crown.c_str()), 0);
    std::vector<unsigned char> in = camera, expected(camera.size());
    arsticker::detect_info info;
    ASSERT_EQ(library->handleImage(kWidth, kHeight, in.data(), kFrameBytes, expected.data(), kFrameBytes, info), 0);
    library->release();
    // Rules out that the two pictures match merely because neither has a sticker.
    EXPECT_NE(frame, camera);
    EXPECT_EQ(frame, expected);
    EXPECT_TRUE(shootI420(frame, kWidth, kHeight, "face-stickers-preview-crown"));

    // Stickers switched off again: untouched.
    NimbraKestra::ResetFaceEngine();
    drain();
    // The crown was drawn into this buffer, so it needs the camera's picture again before the last
    // check.
    frame = camera;
    EXPECT_FALSE(offer(frame));
    EXPECT_EQ(frame, camera);
}
