/*
 * Turns the page's "arEngineCtrl" JSON into one ConfigAction call on the face engine. Handle picks
 * a text value that suits the action, checks sticker paths against the cache and download folders,
 * and passes both on. The engine is fetched with the process-wide FaceCallbackManager, which
 * OnInit touches first and OnUninit uses again for the closing reset.
 */
#include "ArAbility.h"

#include "FaceCallbackManager.h"
#include "arsticker/faceEngine.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include "AppInfoManager.h"
#include "LocLog.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char AR_METHOD_ENGINECTRL[] = "arEngineCtrl";

// Whether the file lies below the folder, links resolved.
bool fileBelow(const fs::path& file, const std::string& folder)
{
    // Compares whole path parts, so with folder /a/b the file /a/b/c.png passes and /a/bc/c.png
    // does not. A trailing slash gives the folder an empty last part, which ends the loop. The
    // file must come in already canonical, and the folder itself does not count as below.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec || base.empty())
        return false;
    auto b = base.begin();
    auto f = file.begin();
    for (; b != base.end() && !b->empty(); ++b, ++f) {
        if (f == file.end() || *b != *f)
            return false;
    }
    return f != file.end();
}

} // namespace

std::vector<std::string> ArAbility::Methods()
{
    return { AR_METHOD_ENGINECTRL };
}

bool ArAbility::IsAllowedSticker(const std::string& path)
{
    if (path.empty())
        return true;
    // canonical fails for a missing file, so a sticker has to exist as a regular file before it is
    // accepted.
    std::error_code ec;
    const fs::path file = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(file, ec))
        return false;
    return fileBelow(file, AppInfoManager::GetInstance()->GetCachePath()) || fileBelow(file, util::getDownloadPath());
}

void ArAbility::OnInit()
{
    FaceCallbackManager::Instance();
}

void ArAbility::OnUninit()
{
    arsticker::StopWorking();
    arsticker::ConfigAction(arsticker::getEngine(FaceCallbackManager::Instance(), false), "reset_status", "");
}

bool ArAbility::Handle(const CefString&, const CefString& method, const CefString& params, CefRefPtr<CefV8Value>&)
{
    InitAbility(method.ToString());
    if (method.ToString() != AR_METHOD_ENGINECTRL)
        return false;
    const std::string text = params.ToString();
    CefRefPtr<CefDictionaryValue> dict;
    if (!util::json::GetDictionaryVarString(text, dict)) {
        pelto::LocLog::Error("%s : invalid json. | %s", "Handle", text.c_str());
        return true;
    }
    const std::string action = util::json::GetDictValue<CefString>(dict, "action", "").ToString();
    if (action.empty()) {
        pelto::LocLog::Error("%s : action.empty(). | %s", "Handle", text.c_str());
        return true;
    }
    // Stays empty for the actions that take no argument.
    std::string value;
    if (action == "face_detect_open") {
        value = std::to_string(util::json::GetDictValue<int>(dict, "interval", 30));
    } else if (action == "beauty_set") {
        value = util::json::DictToString(dict);
    } else if (action == "sticker") {
        value = util::json::GetDictValue<CefString>(dict, "path", "").ToString();
        if (!IsAllowedSticker(value)) {
            pelto::LocLog::Error("%s : sticker outside the download folders. | %s", "Handle", value.c_str());
            return true;
        }
    } else if (action != "face_detect_close" && action != "beauty_close" && action != "gesture_open"
        && action != "gesture_close" && action != "reset_status") {
        // An unknown action still counts as taken: it is dropped without a log line or a call to
        // the engine.
        return true;
    }
    pelto::LocLog::Info("ArAbility : %s | %s", action.c_str(), util::json::MaskSecrets(value).c_str());
    arsticker::ConfigAction(arsticker::getEngine(FaceCallbackManager::Instance(), true), action, value);
    return true;
}
