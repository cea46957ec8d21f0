#pragma once

// The interface of our face library: one factory, "createStEngine", returning an engine with five operations in
// this slot order. The helper's own face engine implements the same interface.
namespace arsticker {

enum gesture_type {
    Gesture_None = 0,
    Hand_OK = 1,
    Hand_Scissor = 2,
    Hand_Good = 3,
    Hand_Pistol = 4,
    Hand_Normal = 5,
    Hand_DoubleHeart = 6,
    Hand_Holdup = 7,
    Hand_Fuels = 8,
    Hand_SingleHeart = 9,
    Hand_IndexFingle = 10,
    Hand_Fist = 11,
    Hand_Six = 12,
    Hand_Grateful = 13,
    Hand_Rock = 14,
};

// The result of one frame.
struct detect_info
{
    int face_count = 0;
    gesture_type gesture = Gesture_None;
};

// No virtual destructor: an engine is freed by its own release().
class IFaceEngine
{
public:
    virtual int init(const char* settings) = 0;
    virtual int setStikerPath(const char* path) = 0;
    virtual int changeSettings(const char* json) = 0;
    virtual int handleImage(
        int width, int height, unsigned char* in, int inSize, unsigned char* out, int outSize, detect_info& info)
        = 0;
    virtual int release() = 0;

protected:
    ~IFaceEngine() = default;
};

using CreateStEngineFn = IFaceEngine* (*)();

} // namespace arsticker

// Results of the library's engine other than 0 (success).
namespace face {
enum Error {
    kNotInitialised = 1, // handleImage, setStikerPath or changeSettings before a successful init
    kBadSettings = 2, // init: the settings text is no JSON object naming both model files
    kModelMissing = 3, // init: a model file cannot be read
    kModelNotOurs = 4, // init: a model file does not hold our model text
    kStickerUnreadable = 5, // setStikerPath: no zip archive at the path
    kStickerWithoutJson = 6, // setStikerPath: the archive holds no readable sticker.json
    kStickerInvalid = 7, // setStikerPath: sticker.json is no sticker description
    kSettingsInvalid = 8, // changeSettings: no JSON object, or an action the library does not know
    kBadFrame = 9, // handleImage: not an even-sized I420 picture, or buffers shorter than it
};

// The first line of each model file the library accepts (resources/face).
inline constexpr const char* kActionModelText = "LumoVenxo synthetic face model: action 5.4.0";
inline constexpr const char* kFaceVideoModelText = "LumoVenxo synthetic face model: face_video 5.3.3";
} // namespace face
