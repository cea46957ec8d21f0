/*
 * Turns a JSON scenario into a SimScenario. fromEnvironment finds and reads the file and passes
 * its text to fromText, which overwrites the fields the JSON gives and leaves the rest at their
 * defaults. An unset variable, an unreadable file or text that is no JSON object yields a default
 * scenario instead of an error. The parsed tree lives only inside fromText, so values are copied
 * out of it before it is deleted.
 */
#include "SimScenario.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvale {

namespace {

int intOf(const cJSON* obj, const char* key, int fallback)
{
    // The lookup gives null for an absent key and cJSON_IsNumber(null) is false, so absent and
    // wrongly typed values both take the fallback. A fraction is cut off: 20.7 reads as 20.
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsNumber(item) ? item->valueint : fallback;
}

bool boolOf(const cJSON* obj, const char* key, bool fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    // Only JSON true and false count; the number 1 or the text "true" takes the fallback.
    return cJSON_IsBool(item) ? cJSON_IsTrue(item) : fallback;
}

std::string textOf(const cJSON* obj, const char* key, const std::string& fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? std::string(item->valuestring) : fallback;
}

std::string printed(const cJSON* item)
{
    // cJSON allocates the text, so it is copied and then released with cJSON_free; a failed print
    // gives an empty string.
    char* text = cJSON_PrintUnformatted(item);
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

// Signal and core messages carry "data" as a string holding JSON text; the others carry it as it is.
std::string messageText(const cJSON* entry, const std::string& callback)
{
    // A string under "raw" is handed on untouched, so a scenario can also deliver text that is not
    // valid JSON; "type" and "data" are then ignored.
    const cJSON* raw = cJSON_GetObjectItemCaseSensitive(entry, "raw");
    if (cJSON_IsString(raw))
        return raw->valuestring;
    cJSON* msg = cJSON_CreateObject();
    cJSON_AddStringToObject(msg, "type", textOf(entry, "type", "").c_str());
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(entry, "data");
    if (!data) {
        cJSON_AddStringToObject(msg, "data", "");
    } else if ((callback == "signal" || callback == "core") && !cJSON_IsString(data)) {
        // With callback "signal", data {"a":1} goes out as the string "{\"a\":1}".
        cJSON_AddStringToObject(msg, "data", printed(data).c_str());
    } else {
        // A deep copy, because msg owns what is added to it while the original still belongs to
        // the scenario's tree; sharing the node would free it twice.
        cJSON_AddItemToObject(msg, "data", cJSON_Duplicate(data, 1));
    }
    std::string out = printed(msg);
    cJSON_Delete(msg);
    return out;
}

} // namespace

SimScenario SimScenario::fromEnvironment()
{
    const char* path = std::getenv("LUMO_ORVALE_SCENARIO");
    if (!path || !*path)
        return SimScenario();
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "orvale: scenario file %s cannot be read\n", path);
        return SimScenario();
    }
    std::stringstream text;
    text << in.rdbuf();
    return fromText(text.str());
}

SimScenario SimScenario::fromText(const std::string& text)
{
    SimScenario s;
    cJSON* root = cJSON_Parse(text.c_str());
    if (!cJSON_IsObject(root)) {
        std::fprintf(stderr, "orvale: scenario is not a JSON object\n");
        cJSON_Delete(root);
        return s;
    }
    // Only the exact text "fail" turns the failure on; other values count as success. "deviceOpen"
    // below works the same way.
    s.initFail = textOf(root, "initCore", "success") == "fail";
    // The field's current value is the fallback, so the defaults stay in the struct definition
    // alone.
    s.initDelayMs = intOf(root, "initDelayMs", s.initDelayMs);
    s.roomResult = textOf(root, "startRoom", s.roomResult);
    s.roomDelayMs = intOf(root, "roomDelayMs", s.roomDelayMs);
    s.teacher = boolOf(root, "teacher", s.teacher);
    s.teacherJoinMs = intOf(root, "teacherJoinMs", s.teacherJoinMs);
    s.frameIntervalMs = intOf(root, "frameIntervalMs", s.frameIntervalMs);
    s.audioIntervalMs = intOf(root, "audioIntervalMs", s.audioIntervalMs);
    s.frameWidth = intOf(root, "frameWidth", s.frameWidth);
    s.frameHeight = intOf(root, "frameHeight", s.frameHeight);
    const cJSON* size = cJSON_GetObjectItemCaseSensitive(root, "frameSize");
    // Any number may stand in the file: one outside the range of a long (or not finite) keeps the default.
    if (cJSON_IsNumber(size) && std::isfinite(size->valuedouble) && size->valuedouble >= -9.2e18
        && size->valuedouble <= 9.2e18)
        s.frameSize = static_cast<long>(size->valuedouble);
    s.stampFrames = boolOf(root, "stampFrames", s.stampFrames);
    s.staticPicture = boolOf(root, "staticPicture", s.staticPicture);
    s.frameSecond = textOf(root, "frameSecond", s.frameSecond);
    s.echoSignal = boolOf(root, "echoSignal", s.echoSignal);
    s.traceCalls = boolOf(root, "traceCalls", s.traceCalls);
    s.traceFile = textOf(root, "traceFile", s.traceFile);
    s.deviceOpenFail = textOf(root, "deviceOpen", "success") == "fail";
    s.version = textOf(root, "version", s.version);
    const cJSON* crash = cJSON_GetObjectItemCaseSensitive(root, "crash");
    if (cJSON_IsObject(crash)) {
        s.crashAfter = textOf(crash, "after", "");
        s.crashDelayMs = intOf(crash, "delayMs", 0);
    }
    const cJSON* messages = cJSON_GetObjectItemCaseSensitive(root, "messages");
    const cJSON* entry = nullptr;
    // Runs zero times when "messages" is absent, as the macro accepts a null array.
    cJSON_ArrayForEach(entry, messages)
    {
        if (!cJSON_IsObject(entry))
            continue;
        SimMessage m;
        m.after = textOf(entry, "after", "startRoom");
        m.delayMs = intOf(entry, "delayMs", 0);
        m.callback = textOf(entry, "callback", "signal");
        m.error = intOf(entry, "error", 0);
        // Needs m.callback to be set already, since it decides how "data" is wrapped.
        m.text = messageText(entry, m.callback);
        s.messages.push_back(m);
    }
    cJSON_Delete(root);
    return s;
}

} // namespace orvale
