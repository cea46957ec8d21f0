/*
 * Turns the JSON text of a scenario into a NimbraScenario. Parsing starts from a
 * default-constructed value and overwrites it field by field, so the struct's member initializers
 * are the defaults. The cJSON tree lives only inside fromText; the result keeps its own copies of
 * the texts.
 */
#include "NimbraScenario.h"

#include "NimbraJson.h"

namespace nimbra {

using json::boolOf;
using json::intOf;
using json::textOf;

NimbraScenario NimbraScenario::fromEnvironment()
{
    return fromText(json::scenarioText());
}

NimbraScenario NimbraScenario::fromText(const std::string& text)
{
    NimbraScenario s;
    cJSON* root = cJSON_Parse(text.c_str());
    // Text that doesn't parse gives a null root, which fails this test too, and cJSON_Delete
    // accepts null. A top-level array or number likewise yields the plain defaults.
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
        // An array replaces the default lines instead of adding to them, so "lesson": [] gives a
        // lesson without lines.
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
        m.waited = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(entry, "waited"));
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(entry, "data");
        if (cJSON_IsString(data)) {
            m.data = data->valuestring;
        } else if (data) {
            // cJSON allocates the printed text, so it is copied and then released; a null result
            // has to become "" because std::string can't be assigned from null.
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
