/*
 * Builds the simulated machine's device lists from a JSON file or, when none is named, from three
 * built-in devices. A named file that cannot be opened or holds no object gives an invalid
 * scenario instead of the defaults, while a single member of the wrong type only falls back.
 */
#include "GadrixScenario.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gadrix {

namespace {

bool boolOf(const cJSON* obj, const char* key, bool fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    // Only a JSON true or false counts; 1 or "true" gives the fallback.
    return cJSON_IsBool(item) ? cJSON_IsTrue(item) : fallback;
}

int intOf(const cJSON* obj, const char* key, int fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsNumber(item) ? item->valueint : fallback;
}

std::vector<SimDevice> devicesOf(const cJSON* root, const char* key)
{
    std::vector<SimDevice> out;
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root, key);
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list)
    {
        // A fresh device supplies the fallbacks: {"name": "Mic", "dataCount": 1} still delivers
        // after 50 ms. A plain string is short for a device with just a name.
        SimDevice d;
        if (cJSON_IsString(item)) {
            d.name = item->valuestring;
        } else if (cJSON_IsObject(item)) {
            const cJSON* name = cJSON_GetObjectItemCaseSensitive(item, "name");
            d.name = cJSON_IsString(name) ? name->valuestring : "";
            d.select = boolOf(item, "select", d.select);
            d.open = boolOf(item, "open", d.open);
            d.dataAfterMs = intOf(item, "dataAfterMs", d.dataAfterMs);
            d.dataCount = intOf(item, "dataCount", d.dataCount);
            d.dataIntervalMs = intOf(item, "dataIntervalMs", d.dataIntervalMs);
        } else {
            // Skipped entries take no index, whereas an object without a name is kept under an
            // empty one.
            continue;
        }
        out.push_back(d);
    }
    return out;
}

} // namespace

GadrixScenario GadrixScenario::parse(const std::string& json)
{
    GadrixScenario s;
    cJSON* root = cJSON_Parse(json.c_str());
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        s.valid = false;
        return s;
    }
    s.init = boolOf(root, "init", true);
    // A kind the file leaves out has no devices; the built-in ones are not mixed in.
    s.microphones = devicesOf(root, "microphones");
    s.cameras = devicesOf(root, "cameras");
    s.speakers = devicesOf(root, "speakers");
    // The names were copied into strings, so nothing refers to the tree any more.
    cJSON_Delete(root);
    return s;
}

GadrixScenario GadrixScenario::load()
{
    const char* path = std::getenv("LUMO_GADRIX_SCENARIO");
    if (!path || !*path) {
        GadrixScenario s;
        s.microphones.push_back({ "Built-in Microphone" });
        s.cameras.push_back({ "FaceTime HD Camera" });
        s.speakers.push_back({ "Built-in Output" });
        return s;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        GadrixScenario s;
        s.valid = false;
        return s;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

} // namespace gadrix
