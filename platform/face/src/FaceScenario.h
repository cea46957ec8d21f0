#pragma once
#include <map>
#include <string>
#include <vector>

namespace face {

// What LUMO_FACE_SCENARIO scripts, read at each init. Every member is optional.
struct FaceScenario
{
    int initError = 0; // "init": init answers this number
    int stickerError = 0; // "sticker": every setStikerPath answers this number
    int settingsError = 0; // "settings": every changeSettings answers this number, or
    std::map<std::string, int> settingsErrors; // an object: the changeSettings of these actions
    std::vector<int> faces; // "faces": face count of the n-th frame (the last repeats) in place of detection
    std::vector<int> gestures; // "gestures": the same for the hand sign
    int delayMs = 0; // "delayMs": each frame takes this long (a blocking library)
    int delayFrames = 0; // "delayFrames": only the first this many frames do (0: all)
    int frameError = 0; // "frameError": every handleImage answers this number

    int settingsErrorFor(const std::string& action) const;

    static FaceScenario fromEnvironment();
    static FaceScenario fromText(const std::string& text);
};

} // namespace face
