/*
 * Turns the scenario's JSON into media settings, starting from the defaults so that a missing or
 * wrongly typed member keeps its value. A missing file or unreadable text ends in the plain
 * defaults, not in an error.
 */
#include "NimbraMediaScenario.h"

#include "NimbraJson.h"

namespace nimbra {

using json::boolOf;
using json::intOf;

NimbraMediaScenario NimbraMediaScenario::fromEnvironment()
{
    return fromText(json::scenarioText());
}

NimbraMediaScenario NimbraMediaScenario::fromText(const std::string& text)
{
    NimbraMediaScenario s;
    cJSON* root = cJSON_Parse(text.c_str());
    // Covers empty text, broken JSON and a root that is no object; deleting a null root does
    // nothing.
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return s;
    }
    s.teacherMedia = boolOf(root, "teacherMedia", s.teacherMedia);
    s.videoIntervalMs = intOf(root, "videoIntervalMs", s.videoIntervalMs);
    s.audioIntervalMs = intOf(root, "audioIntervalMs", s.audioIntervalMs);
    s.width = intOf(root, "width", s.width);
    s.height = intOf(root, "height", s.height);
    s.staticPicture = boolOf(root, "staticPicture", s.staticPicture);
    const cJSON* uid = cJSON_GetObjectItemCaseSensitive(root, "videoUid");
    // Null asks for frames without a user id, while a missing member keeps the default id.
    if (cJSON_IsNull(uid))
        s.uidMissing = true;
    else if (cJSON_IsString(uid))
        s.uid = uid->valuestring;
    s.stampFrames = boolOf(root, "stampFrames", s.stampFrames);
    s.videoFrames = intOf(root, "videoFrames", s.videoFrames);
    s.volume = intOf(root, "volume", s.volume);
    const cJSON* open = cJSON_GetObjectItemCaseSensitive(root, "deviceOpen");
    s.deviceOpenFail = cJSON_IsString(open) && std::string(open->valuestring) == "fail";
    s.effectMs = intOf(root, "effectMs", s.effectMs);
    s.trackMs = intOf(root, "trackMs", s.trackMs);
    s.mixingProgressMs = intOf(root, "mixingProgressMs", s.mixingProgressMs);
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root, "effectErrors"))
    {
        // Elements of an array carry no name, so only an object adds errors here.
        if (cJSON_IsNumber(item) && item->string)
            s.effectErrors[item->string] = item->valueint;
    }
    s.faces = intOf(root, "faces", s.faces);
    s.gesture = intOf(root, "gesture", s.gesture);
    // One bad side replaces both: 1 x 720 becomes 640 x 360.
    if (s.width < 2 || s.height < 2) {
        s.width = 640;
        s.height = 360;
    }
    cJSON_Delete(root);
    return s;
}

} // namespace nimbra
