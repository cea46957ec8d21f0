#pragma once
#include <cjson/cJSON.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Readers of the SDK's JSON texts and scenario file: a member of another type reads as the fallback.
namespace nimbra::json {

inline int intOf(const cJSON* obj, const char* key, int fallback = 0)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsNumber(item) ? item->valueint : fallback;
}

inline bool boolOf(const cJSON* obj, const char* key, bool fallback = false)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsBool(item) ? cJSON_IsTrue(item) : fallback;
}

inline std::string textOf(const cJSON* obj, const char* key, const std::string& fallback = std::string())
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? std::string(item->valuestring) : fallback;
}

// The text of the file named by LUMO_NIMBRA_SCENARIO; empty without one.
inline std::string scenarioText()
{
    const char* path = std::getenv("LUMO_NIMBRA_SCENARIO");
    if (!path || !*path)
        return {};
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace nimbra::json
