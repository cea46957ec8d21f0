/*
 * Turns a JSON script into the results a face engine should pretend to have. The environment names
 * a file, its text goes through one parser, and a member that is absent or of the wrong type stays
 * zero or empty, which scripts nothing.
 */
#include "FaceScenario.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace face {

namespace {

int intOf(const cJSON* obj, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsNumber(item) ? item->valueint : 0;
}

std::vector<int> listOf(const cJSON* obj, const char* key)
{
    std::vector<int> list;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(obj, key))
    {
        if (cJSON_IsNumber(item))
            list.push_back(item->valueint);
    }
    return list;
}

} // namespace

FaceScenario FaceScenario::fromEnvironment()
{
    const char* path = std::getenv("LUMO_FACE_SCENARIO");
    if (!path || !*path)
        return {};
    // A file that cannot be read leaves the text empty, which parses to no object and so gives the
    // same defaults as an unset variable.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return fromText(text.str());
}

FaceScenario FaceScenario::fromText(const std::string& text)
{
    FaceScenario s;
    cJSON* root = cJSON_Parse(text.c_str());
    if (cJSON_IsObject(root)) {
        s.initError = intOf(root, "init");
        s.stickerError = intOf(root, "sticker");
        s.settingsError = intOf(root, "settings");
        // A number under "settings" was taken above and has no children here. For {"settings":
        // {"beauty_set": 5}} the general number stays 0 and only beauty_set answers 5.
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root, "settings"))
        {
            if (cJSON_IsNumber(item) && item->string)
                s.settingsErrors[item->string] = item->valueint;
        }
        s.faces = listOf(root, "faces");
        s.gestures = listOf(root, "gestures");
        s.delayMs = intOf(root, "delayMs");
        s.delayFrames = intOf(root, "delayFrames");
        s.frameError = intOf(root, "frameError");
    }
    cJSON_Delete(root);
    return s;
}

int FaceScenario::settingsErrorFor(const std::string& action) const
{
    // An action's own entry wins even when it is 0.
    const auto it = settingsErrors.find(action);
    return it != settingsErrors.end() ? it->second : settingsError;
}

} // namespace face
