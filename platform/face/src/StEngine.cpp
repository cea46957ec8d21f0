/*
 * Simulates a face engine on I420 frames. init has to succeed first: it reads the scenario and
 * checks two model files, and afterwards the sticker and settings calls change the state that
 * handleImage applies to each frame. One mutex covers these calls, so a change falls between two
 * frames and not inside one.
 */
#include "StEngine.h"

#include "face/SyntheticFaces.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

namespace face {

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

Json parse(const char* text)
{
    // Null is parsed like empty text and gives a null root, which the cJSON lookups accept, so
    // callers need only test for an object.
    return Json(cJSON_Parse(text ? text : ""), cJSON_Delete);
}

std::string textOf(const cJSON* obj, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// 0 when the file's first line is our model text.
int checkModel(const std::string& path, const char* expected)
{
    std::ifstream in(path);
    if (path.empty() || !in)
        return kModelMissing;
    // The first line has to match completely; the lines after it are not looked at.
    std::string line;
    std::getline(in, line);
    return line == expected ? 0 : kModelNotOurs;
}

// The list must not be empty, or size() - 1 would wrap. With {1, 2}, frame 0 gives 1 and each
// later frame gives 2.
int nth(const std::vector<int>& list, unsigned long long n)
{
    return list[std::min<unsigned long long>(n, list.size() - 1)];
}

} // namespace

int StEngine::init(const char* settings)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scenario_ = FaceScenario::fromEnvironment();
    // Cleared before the checks, so a repeated init that fails leaves the engine refusing calls
    // until one succeeds.
    inited_ = false;
    if (scenario_.initError)
        return scenario_.initError;
    Json root = parse(settings);
    if (!cJSON_IsObject(root.get()))
        return kBadSettings;
    const std::string action = textOf(root.get(), "action");
    const std::string video = textOf(root.get(), "face_video");
    if (action.empty() || video.empty())
        return kBadSettings;
    if (int r = checkModel(action, kActionModelText))
        return r;
    if (int r = checkModel(video, kFaceVideoModelText))
        return r;
    inited_ = true;
    // A new init starts from defaults, and the scripted lists begin again at frame 0.
    gestures_ = false;
    beautyOn_ = false;
    sticker_ = Sticker();
    frames_ = 0;
    return 0;
}

int StEngine::setStikerPath(const char* path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inited_)
        return kNotInitialised;
    if (scenario_.stickerError)
        return scenario_.stickerError;
    if (!path || !*path) {
        sticker_ = Sticker();
        return 0;
    }
    // Loaded into a local first, so an archive that fails leaves the current sticker in place.
    Sticker sticker;
    if (int r = Sticker::load(path, sticker))
        return r;
    sticker_ = std::move(sticker);
    return 0;
}

void StEngine::setBeauty(int whiten)
{
    // A light brightening: at most a quarter of the way towards white.
    const int level = std::clamp(whiten, 0, 100) * 64 / 100;
    // The table is built once so that a frame costs one lookup per pixel. whiten 100 gives level
    // 64, which lifts 0 to 63 and keeps 255; the default 30 gives level 19, which lifts 16 to 33.
    for (int y = 0; y < 256; ++y)
        brighten_[y] = static_cast<unsigned char>(y + (255 - y) * level / 256);
    // Integer division makes whiten 1 level 0, which switches beauty off just as 0 does.
    beautyOn_ = level > 0;
}

int StEngine::changeSettings(const char* json)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inited_)
        return kNotInitialised;
    Json root = parse(json);
    const std::string action = textOf(root.get(), "action");
    // Asked before the object check: text that is no object has an empty action and can still get
    // a scripted number.
    if (int r = scenario_.settingsErrorFor(action))
        return r;
    if (!cJSON_IsObject(root.get()))
        return kSettingsInvalid;
    if (action == "face_detect_open" || action == "face_detect_close") {
        // Faces are found in every frame; the switch only tells the caller's reports.
    } else if (action == "gesture_open") {
        gestures_ = true;
    } else if (action == "gesture_close") {
        gestures_ = false;
    } else if (action == "beauty_close") {
        beautyOn_ = false;
    } else if (action == "reset_status") {
        gestures_ = false;
        beautyOn_ = false;
        sticker_ = Sticker();
    } else if (action.empty() || action == "beauty_set") {
        // An object without an action counts as beauty_set, and without a numeric whiten it uses
        // 30.
        const cJSON* whiten = cJSON_GetObjectItemCaseSensitive(root.get(), "whiten");
        setBeauty(cJSON_IsNumber(whiten) ? whiten->valueint : 30);
    } else {
        return kSettingsInvalid;
    }
    return 0;
}

int StEngine::handleImage(
    int width, int height, unsigned char* in, int inSize, unsigned char* out, int outSize, arsticker::detect_info& info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inited_)
        return kNotInitialised;
    // Full-size luma plus two quarter-size chroma planes: 640x480 needs 460800 bytes. Both sides
    // must be even for the chroma planes to halve exactly.
    const long long picture = static_cast<long long>(width) * height * 3 / 2;
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || !in || !out || inSize < picture || outSize < inSize
        || picture > (1LL << 28))
        return kBadFrame;
    // Refused frames do not advance the script, but those answered with frameError do.
    const unsigned long long frame = frames_++;
    // The sleep keeps the mutex, so other calls wait behind it. delayFrames 2 delays frames 0 and
    // 1.
    if (scenario_.delayMs > 0 && (scenario_.delayFrames <= 0 || frame < static_cast<unsigned>(scenario_.delayFrames)))
        std::this_thread::sleep_for(std::chrono::milliseconds(scenario_.delayMs));
    if (scenario_.frameError != 0)
        return scenario_.frameError;
    // Copies inSize bytes, padding included, hence the demand that outSize is no smaller.
    std::memcpy(out, in, static_cast<size_t>(inSize));

    Scene scene = detectScene(in, width, height);
    int faceCount = static_cast<int>(scene.faces.size());
    if (!scenario_.faces.empty()) {
        faceCount = std::max(0, nth(scenario_.faces, frame));
        // If the scripted count equals the detected one, the detected positions stay; otherwise
        // layoutScene supplies the faces.
        if (faceCount != static_cast<int>(scene.faces.size()))
            scene.faces = layoutScene(width, height, faceCount, 0, 0).faces;
    }
    if (!scenario_.gestures.empty())
        scene.gesture = std::clamp(nth(scenario_.gestures, frame), 0, kMaxGesture);

    // Only the luma plane is changed, and before the sticker is drawn, so sticker colours are not
    // brightened.
    if (beautyOn_) {
        for (long long i = 0; i < static_cast<long long>(width) * height; ++i)
            out[i] = brighten_[out[i]];
    }
    if (!sticker_.empty()) {
        for (const FaceBox& f : scene.faces)
            sticker_.draw(out, width, height, f);
    }
    info.face_count = faceCount;
    // A scripted hand sign is also held back until gesture_open.
    info.gesture = gestures_ ? static_cast<arsticker::gesture_type>(scene.gesture) : arsticker::Gesture_None;
    return 0;
}

int StEngine::release()
{
    // Must be the last call, made while no other is running, because the mutex goes with the
    // object.
    delete this;
    return 0;
}

} // namespace face
