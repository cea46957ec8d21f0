/*
 * Maps a method name and a JSON text onto the SDK's exported functions, so a client can reach them
 * through one call. Forwarding to those functions and not to the room gives each forwarded call
 * its usual journal line and effects. Replies are posted to the room's scheduler instead of being
 * made inside the call.
 */
#include "NimbraNative.h"

#include "NimbraRoom.h"

#include <cjson/cJSON.h>

#include <cstdlib>

namespace nimbra {

namespace {

NimbraText sdkText(const std::string& text)
{
    return reinterpret_cast<NimbraText>(text.c_str());
}

// Unreadable JSON, a missing member or one that is no number gives 0, as cJSON accepts the null in
// between.
int intOf(const std::string& json, const char* key)
{
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    const int value = cJSON_IsNumber(item) ? item->valueint : 0;
    cJSON_Delete(root);
    return value;
}

std::string functionList()
{
    cJSON* list = cJSON_CreateArray();
    for (int i = 0; i < NimbraNative::kMethodCount; ++i)
        cJSON_AddItemToArray(list, cJSON_CreateString(NimbraNative::kMethods[i]));
    char* out = cJSON_PrintUnformatted(list);
    std::string text = out ? out : "[]";
    cJSON_free(out);
    cJSON_Delete(list);
    return text;
}

void answer(NimbraNativeReply reply, const std::string& method, const std::string& data)
{
    if (!reply)
        return;
    // The lambda holds copies of both texts, which keep the pointers valid until the reply
    // returns; the caller's strings may be gone by then. Clearing the scheduler within the 5 ms
    // drops the answer.
    NimbraRoom::instance().post(5, [reply, method, data] { reply(sdkText(method), sdkText(data)); });
}

} // namespace

const char* const NimbraNative::kMethods[]
    = { "getFunctionList", "getVersion", "setSdkMode", "setQOEMode", "createEngine", "setHostAddress", "setAccessToken",
          "setProxy", "initClassroom", "startClassroom", "roomCtrl", "exitClassroom", "destroyEngine", "sendSignalMsg",
          "cameraCtrl", "micCtrl", "speakerCtrl", "externalCtrl", "registerReceiveFromNative" };
// Taken from the array, 19 names now; it has to stay below the definition, which alone gives the
// size.
const int NimbraNative::kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);

void NimbraNative::call(const std::string& method, const std::string& params, NimbraNativeReply reply)
{
    // Points into params, which outlives the forwarded calls because they run before this method
    // returns.
    const NimbraText text = sdkText(params);
    if (method == "getFunctionList") {
        answer(reply, method, functionList());
    } else if (method == "getVersion") {
        ::getVersion();
        // LUMO_NIMBRA_VERSION_ANSWER replaces the answer's text (tests of answers that are no JSON object).
        const char* scripted = std::getenv("LUMO_NIMBRA_VERSION_ANSWER");
        answer(reply, method, scripted ? scripted : R"({"name":"nimbra","version":"1.4.0","build":"linux"})");
    } else if (method == "createEngine") {
        ::createEngine(intOf(params, "appType"), intOf(params, "roomType"));
        // Queued after createEngine has returned, so the client hears of it once the engine's
        // moment has run.
        answer(reply, method, R"({"code":0})");
    } else if (method == "setSdkMode") {
        ::setSdkMode();
    } else if (method == "setQOEMode") {
        ::setQOEMode();
    } else if (method == "setHostAddress") {
        ::setHostAddress(text);
    } else if (method == "setAccessToken") {
        ::setAccessToken(text);
    } else if (method == "setProxy") {
        ::setProxy();
    } else if (method == "initClassroom") {
        ::initClassroom(text);
    } else if (method == "startClassroom") {
        ::startClassroom(text);
    } else if (method == "roomCtrl") {
        ::roomCtrl();
    } else if (method == "exitClassroom") {
        ::exitClassroom();
    } else if (method == "destroyEngine") {
        ::destroyEngine();
    } else if (method == "sendSignalMsg") {
        ::sendSignalMsg(text);
    } else if (method == "cameraCtrl") {
        ::cameraCtrl(text);
    } else if (method == "micCtrl") {
        ::micCtrl(text);
    } else if (method == "speakerCtrl") {
        ::speakerCtrl(text);
    } else if (method == "externalCtrl") {
        ::externalCtrl();
    }
    // "registerReceiveFromNative" and names outside the list: the journal line of callNative is all.
}

} // namespace nimbra
