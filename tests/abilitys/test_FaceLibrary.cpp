/*
 * Loads the face library with dlopen, gets an engine from its createStEngine factory and drives it
 * through init, changeSettings, setStikerPath and handleImage. Each test has its own engine and
 * scratch folder, and a test that expects detection or drawing calls initialise() first. process()
 * then sends a synthetic picture through the engine, and the test compares output bytes with input
 * bytes: equal means nothing was drawn, and changesIn() tells where something was.
 */
#include "FaceTestSupport.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

using namespace facetest;

namespace {

// The face library itself, through its factory, with the shipped models.
class FaceLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv("LUMO_FACE_SCENARIO");
        // The process id keeps test processes running side by side apart. Tests in one process
        // share the name, which works because TearDown deletes the folder after each.
        dir_ = fs::temp_directory_path() / ("face-library-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // RTLD_NOW resolves function symbols at load time, so a missing one fails here with
        // dlerror's text and not in the middle of a test.
        void* library = ::dlopen(LUMO_FACE_LIBRARY, RTLD_NOW);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto factory = reinterpret_cast<arsticker::CreateStEngineFn>(::dlsym(library, "createStEngine"));
        ASSERT_NE(factory, nullptr);
        engine_ = factory();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT stopped SetUp, so the engine can still be null here.
        if (engine_)
            engine_->release();
        fs::remove_all(dir_);
    }

    // The texts go into the JSON unescaped, so a path must hold no quote or backslash.
    static std::string settings(const std::string& action, const std::string& video)
    {
        return R"({"sticker": "", "action": ")" + action + R"(", "face_video": ")" + video + R"("})";
    }
    // The ".." parts stay in the returned string; the file system resolves them when the file is
    // opened.
    static std::string model(const char* name)
    {
        return (fs::path(LUMO_HELPER_APP) / "../../Resources/face" / name).string();
    }
    void initialise()
    {
        ASSERT_EQ(
            engine_->init(
                settings(model("M_SenseME_Action_5.4.0.model"), model("M_SenseME_Face_Video_5.3.3.model")).c_str()),
            0);
    }
    // Processes one picture; the output, and the detection in `info`.
    std::vector<unsigned char> process(const std::vector<unsigned char>& in, arsticker::detect_info& info)
    {
        // handleImage takes a writable input pointer, so it gets a copy and the caller's picture
        // stays fit for comparison. The output starts as zeros, so even a frame without a sticker
        // must be written in full to equal the input.
        std::vector<unsigned char> copy = in, out(in.size());
        EXPECT_EQ(engine_->handleImage(kWidth, kHeight, copy.data(), kFrameBytes, out.data(), kFrameBytes, info), 0);
        return out;
    }
    // Writes an archive with a single deflated entry into the scratch folder and returns its full
    // path. The entry name is free, so an archive can be readable and still lack sticker.json.
    std::string zipWith(const std::string& name, const std::string& entry, const std::string& text)
    {
        const std::string path = (dir_ / name).string();
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info {};
        zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
        zipCloseFileInZip(zip);
        zipClose(zip, nullptr);
        return path;
    }

    fs::path dir_;
    arsticker::IFaceEngine* engine_ = nullptr;
};

// The pixels that differ between two pictures, as a bounding box of luma positions.
struct Changes
{
    int count = 0;
    // The box starts inside out, so the first differing pixel sets all four edges. With no
    // difference it stays that way and would pass the sticker test's four edge checks, which is
    // why that test also checks the count.
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
};

// Looks at the columns from x0 up to but not including x1, over the full height. Chroma bytes lie
// behind the luma plane and are not compared.
Changes changesIn(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0, int x1)
{
    Changes c;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (a[y * kWidth + x] == b[y * kWidth + x])
                continue;
            ++c.count;
            c.x0 = std::min(c.x0, x);
            c.x1 = std::max(c.x1, x);
            c.y0 = std::min(c.y0, y);
            c.y1 = std::max(c.y1, y);
        }
    }
    return c;
}

} // namespace

TEST_F(FaceLibraryTest, InitAcceptsOnlyOurTwoModelFiles)
{
    // This file exists and can be read, so its case fails on the content and not as a missing
    // model.
    std::ofstream(dir_ / "other.model") << "a model of someone else\n";
    const std::string action = model("M_SenseME_Action_5.4.0.model");
    const std::string video = model("M_SenseME_Face_Video_5.3.3.model");
    // The cases run in order on one engine. The good pair comes last, which also shows that five
    // refused attempts do not stop a later init from succeeding.
    const struct
    {
        std::string settings;
        int result;
    } cases[] = {
        { "{", face::kBadSettings },
        { R"({"action": ")" + action + "\"}", face::kBadSettings },
        { settings(action, (dir_ / "missing.model").string()), face::kModelMissing },
        { settings((dir_ / "other.model").string(), video), face::kModelNotOurs },
        { settings(video, action), face::kModelNotOurs }, // each file in its own place
        { settings(action, video), 0 },
    };
    std::vector<unsigned char> in = picture(1), out(in.size());
    arsticker::detect_info info;
    EXPECT_EQ(engine_->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info),
        face::kNotInitialised);
    for (const auto& c : cases)
        EXPECT_EQ(engine_->init(c.settings.c_str()), c.result) << c.settings;
}

TEST_F(FaceLibraryTest, FindsTheSyntheticFacesAndTheHandSignButTellsTheGestureOnlyWhileGesturesAreOn)
{
    initialise();
    const struct
    {
        int faces;
        int gesture;
    } scenes[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 3 }, { 2, 14 }, { 0, 1 } };
    // The pass without gestures has to come first, because the loop switches them on and never
    // off. The scene { 2, 14 } must report gesture 0 in the first pass and 14 in the second, with
    // two faces in both.
    for (bool gestures : { false, true }) {
        if (gestures) {
            ASSERT_EQ(engine_->changeSettings(R"({"action": "gesture_open"})"), 0);
        }
        for (const auto& s : scenes) {
            for (unsigned frame : { 0u, 17u, 40u }) {
                arsticker::detect_info info;
                const std::vector<unsigned char> in = picture(s.faces, s.gesture, frame);
                EXPECT_EQ(process(in, info), in); // nothing to draw
                EXPECT_EQ(info.face_count, s.faces) << s.faces << " " << s.gesture << " " << frame;
                EXPECT_EQ(info.gesture, gestures ? s.gesture : 0) << s.faces << " " << s.gesture << " " << frame;
            }
        }
    }
}

TEST_F(FaceLibraryTest, DrawsTheStickerAroundEveryFaceAndAnEmptyPathRemovesIt)
{
    initialise();
    const std::vector<unsigned char> in = picture(2, 0, 5);
    // The arguments must match those of picture() above, so that these boxes are where the faces
    // were drawn.
    const face::Scene scene = face::layoutScene(kWidth, kHeight, 2, 0, 5);
    for (const char* name : { "ears", "glasses", "crown" }) {
        SCOPED_TRACE(name);
        // Each sticker is set over the previous one without a removal between them.
        ASSERT_EQ(engine_->setStikerPath((std::string(LUMO_STICKERS_DIR) + "/" + name + ".zip").c_str()), 0);
        arsticker::detect_info info;
        const std::vector<unsigned char> out = process(in, info);
        // Each face's half of the picture changes, and only within two radii of that face.
        for (const face::FaceBox& f : scene.faces) {
            // A face left of the middle is checked in columns 0 to kWidth / 2, another in the
            // rest. Without this split the box would span both stickers and break the two-radius
            // limits.
            const Changes c
                = changesIn(in, out, f.x < kWidth / 2 ? 0 : kWidth / 2, f.x < kWidth / 2 ? kWidth / 2 : kWidth);
            EXPECT_GT(c.count, 200);
            EXPECT_GE(c.x0, f.x - 2 * f.radius);
            EXPECT_LE(c.x1, f.x + 2 * f.radius);
            EXPECT_GE(c.y0, f.y - 2 * f.radius);
            EXPECT_LE(c.y1, f.y + 2 * f.radius);
        }
    }
    ASSERT_EQ(engine_->setStikerPath(""), 0);
    arsticker::detect_info info;
    EXPECT_EQ(process(in, info), in);
}

TEST_F(FaceLibraryTest, AnArchiveItCannotUseFailsWithItsNumberAndKeepsTheCurrentSticker)
{
    initialise();
    std::ofstream(dir_ / "plain.zip") << "no archive";
    // The first two paths cannot be opened as archives, the third opens but has no sticker.json,
    // and the others have one whose content is refused: cut-off JSON, no shapes, a colour by name,
    // a width of 90.
    const struct
    {
        std::string path;
        int result;
    } cases[] = {
        { (dir_ / "missing.zip").string(), face::kStickerUnreadable },
        { (dir_ / "plain.zip").string(), face::kStickerUnreadable },
        { zipWith("other.zip", "readme.txt", "{}"), face::kStickerWithoutJson },
        { zipWith("broken.zip", "sticker.json", "{\"shapes\": ["), face::kStickerInvalid },
        { zipWith("noshapes.zip", "sticker.json", R"({"shapes": []})"), face::kStickerInvalid },
        { zipWith("colour.zip", "sticker.json", R"({"shapes": [{"shape": "rect", "w": 1, "h": 1, "color": "red"}]})"),
            face::kStickerInvalid },
        { zipWith(
              "huge.zip", "sticker.json", R"({"shapes": [{"shape": "rect", "w": 90, "h": 1, "color": "#ff0000"}]})"),
            face::kStickerInvalid },
    };
    ASSERT_EQ(engine_->setStikerPath((std::string(LUMO_STICKERS_DIR) + "/ears.zip").c_str()), 0);
    const std::vector<unsigned char> in = picture(1);
    arsticker::detect_info info;
    // The reference for the loop: after each refused archive the same input must still give
    // exactly this picture.
    const std::vector<unsigned char> withEars = process(in, info);
    for (const auto& c : cases) {
        EXPECT_EQ(engine_->setStikerPath(c.path.c_str()), c.result) << c.path;
        EXPECT_EQ(process(in, info), withEars) << c.path;
    }
}

TEST_F(FaceLibraryTest, BeautyBrightensTheLumaLightlyAndSettingsItDoesNotKnowFail)
{
    initialise();
    const std::vector<unsigned char> in = picture(1);
    arsticker::detect_info info;
    ASSERT_EQ(engine_->changeSettings(R"({"action": "beauty_set", "whiten": 100})"), 0);
    const std::vector<unsigned char> out = process(in, info);
    int brighter = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        ASSERT_GE(out[i], in[i]);
        // The lift is at most a quarter of the distance to white, plus one for rounding. For a
        // luma of 55 that is 200 / 4 + 1 = 51, so the result may reach 106.
        ASSERT_LE(out[i] - in[i], (255 - in[i]) / 4 + 1);
        brighter += out[i] > in[i];
    }
    EXPECT_GT(brighter, kWidth * kHeight / 2);
    // The bytes after the luma plane are chroma and must come through unchanged, so the colours do
    // not shift.
    EXPECT_TRUE(std::equal(in.begin() + kWidth * kHeight, in.end(), out.begin() + kWidth * kHeight));
    ASSERT_EQ(engine_->changeSettings(R"({"action": "beauty_close"})"), 0);
    EXPECT_EQ(process(in, info), in);

    // Both texts are valid JSON: one is an object with an unknown action, the other is no object
    // at all.
    EXPECT_EQ(engine_->changeSettings(R"({"action": "fly"})"), face::kSettingsInvalid);
    EXPECT_EQ(engine_->changeSettings("[]"), face::kSettingsInvalid);
    // One byte short, in the buffer and in the length passed with it. The second call below keeps
    // the full lengths but gives a width they do not fit.
    std::vector<unsigned char> copy = in, small(in.size() - 1);
    EXPECT_EQ(engine_->handleImage(kWidth, kHeight, copy.data(), kFrameBytes, small.data(), kFrameBytes - 1, info),
        face::kBadFrame);
    EXPECT_EQ(engine_->handleImage(kWidth - 1, kHeight, copy.data(), kFrameBytes, copy.data(), kFrameBytes, info),
        face::kBadFrame);
}
