#include "NimbraScenario.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nimbra {

namespace {

int intOf(const cJSON* obj, const char* key, int fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsNumber(item) ? item->valueint : fallback;
}

bool boolOf(const cJSON* obj, const char* key, bool fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsBool(item) ? cJSON_IsTrue(item) : fallback;
}

std::string textOf(const cJSON* obj, const char* key, const std::string& fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? std::string(item->valuestring) : fallback;
}

} // namespace

NimbraScenario NimbraScenario::fromEnvironment()
{
    const char* path = std::getenv("LUMO_NIMBRA_SCENARIO");
    if (!path || !*path)
        return {};
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return fromText(text.str());
}

NimbraScenario NimbraScenario::fromText(const std::string& text)
{
    NimbraScenario s;
    cJSON* root = cJSON_Parse(text.c_str());
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return s;
    }
    s.stepMs = intOf(root, "stepMs", s.stepMs);
    s.enterMs = intOf(root, "enterMs", s.enterMs);
    s.teacherMs = intOf(root, "teacherMs", s.teacherMs);
    s.lessonMs = intOf(root, "lessonMs", s.lessonMs);
    s.failState = textOf(root, "failState", s.failState);
    s.enterState = textOf(root, "enterState", s.enterState);
    s.teacher = boolOf(root, "teacher", s.teacher);
    s.exitState = boolOf(root, "exitState", s.exitState);
    s.deviceOpenFail = textOf(root, "deviceOpen", "success") == "fail";
    const cJSON* lesson = cJSON_GetObjectItemCaseSensitive(root, "lesson");
    if (cJSON_IsArray(lesson)) {
        s.lesson.clear();
        const cJSON* line = nullptr;
        cJSON_ArrayForEach(line, lesson)
        {
            if (cJSON_IsString(line))
                s.lesson.emplace_back(line->valuestring);
        }
    }
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, cJSON_GetObjectItemCaseSensitive(root, "messages"))
    {
        NimbraMessage m;
        m.after = textOf(entry, "after", "");
        m.delayMs = intOf(entry, "delayMs", 0);
        m.callback = textOf(entry, "callback", "signal");
        m.cmd = textOf(entry, "cmd", "");
        m.error = intOf(entry, "error", 0);
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(entry, "data");
        if (cJSON_IsString(data)) {
            m.data = data->valuestring;
        } else if (data) {
            char* printed = cJSON_PrintUnformatted(data);
            m.data = printed ? printed : "";
            cJSON_free(printed);
        }
        s.messages.push_back(std::move(m));
    }
    cJSON_Delete(root);
    return s;
}

} // namespace nimbra
