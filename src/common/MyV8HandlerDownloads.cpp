/*
 * Lets the page download files into the download folder, stop a transfer and ask for a file's
 * state. A download call resolves its target with getUrlpath, stores the page's functions and
 * context in g_download_map under the URL, and then hands the transfer to the DownloadManager. The
 * manager's callbacks hop through runOnUI to finish and onProgress, which look the entry up again
 * by URL and call number before calling the page. Stopping sets a flag in the entry, which the
 * progress callback reads and passes back to the manager. The entry must be stored before the
 * transfer starts, since a missing entry counts as stopped.
 */
#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "RendererGlobals.h"
#include "util/RenderUtil.h"

#include "BeneathPath.h"
#include "DownloadManager.h"
#include "Util.h"

#include <climits>
#include <cmath>
#include <cstdlib>

// Page file downloads into the download folder.

std::map<std::string, DownloadCallBackParam> g_download_map;
// Guards g_download_map. It is released before a page function runs, because that function may
// call downloadFile again and the mutex is not recursive.
std::mutex g_mutex_download;

namespace {

// Replaces the whole entry of a repeated URL, stop flag included, so the newest call owns it.
void _setDownloadParam(const std::string& url, const DownloadCallBackParam& param)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    g_download_map[url] = param;
}

// A URL without an entry counts as stopped: nobody is left to hear of its transfer.
bool _isDownloadStop(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    return it == g_download_map.end() || it->second.stop;
}

// Sets the flag only. The entry stays, so finish can still report how the transfer ended.
void _stopDownload(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    if (it != g_download_map.end())
        it->second.stop = true;
}

// The page must pass null explicitly to go without a function; undefined is refused.
bool isFunctionOrNull(const CefRefPtr<CefV8Value>& value)
{
    return value && (value->IsNull() || value->IsFunction());
}

// An id of 0 counts as in flight; a negative id means no transfer.
bool inFlight(const std::string& url)
{
    return pelto::DownloadManager::getInstance()->GetId(url) >= 0;
}

// The entry of url when it is still the one of that call (a later downloadFile of the URL replaces it); taken
// out of the table when take is set.
bool entryOf(const std::string& url, unsigned long call, bool take, DownloadCallBackParam& entry)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    if (it == g_download_map.end() || it->second.call != call)
        return false;
    // Copied under the lock, so the caller's references keep the context and functions alive after
    // the entry is erased or replaced.
    entry = it->second;
    if (take)
        g_download_map.erase(it);
    return true;
}

// Calls the entry's result function with (code, text) and removes the entry; on the renderer thread. A call whose
// entry a later caller replaced answers nothing: that caller hears of its own transfer.
void finish(const std::string& url, unsigned long call, const char* event, int code, const std::string& text)
{
    DownloadCallBackParam entry;
    // Taken out before the page function runs: if that function downloads the same URL again, its
    // new entry is not erased here.
    const bool own = entryOf(url, call, true, entry);
    {
        std::lock_guard<std::mutex> lock(g_mutex_download);
        // An entry of another call ends this silently. With no entry at all the code goes on with
        // empty references and logs them below.
        if (!own && g_download_map.count(url))
            return;
    }
    CefRefPtr<CefV8Context> context = entry.context;
    CefRefPtr<CefV8Value> result = entry.result;
    if (!context || !result) {
        util::sc(event, "v8context or result is null");
        return;
    }
    if (!result->IsFunction())
        return;
    // This runs from a posted task, outside a call from the page, so the stored context must be
    // entered before the function can execute.
    if (!context->Enter()) {
        util::sc(event, "v8context enter failed");
        return;
    }
    result->ExecuteFunction(nullptr, { CefV8Value::CreateInt(code), CefV8Value::CreateString(text) });
    context->Exit();
}

// Reads the entry without taking it, since more reports and the final result still need it.
void onProgress(const std::string& url, unsigned long call, double total, double downloaded)
{
    DownloadCallBackParam entry;
    if (!entryOf(url, call, false, entry)) {
        std::lock_guard<std::mutex> lock(g_mutex_download);
        if (g_download_map.count(url))
            return; // the later caller's own transfer reports to it
    }
    CefRefPtr<CefV8Context> context = entry.context;
    CefRefPtr<CefV8Value> progress = entry.progress;
    if (!context || !progress) {
        pelto::Util::log("render_download_progress v8context or result is null");
        return;
    }
    if (!progress->IsFunction())
        return;
    if (!context->Enter()) {
        pelto::Util::log("render_download_progress v8context enter failed");
        return;
    }
    // The page gets the downloaded amount first and the total second, the reverse of this
    // function's parameters; the third value is a constant -1.
    progress->ExecuteFunction(nullptr,
        { CefV8Value::CreateDouble(downloaded), CefV8Value::CreateDouble(total), CefV8Value::CreateDouble(-1) });
    context->Exit();
}

// Looks for a whole part "..": "a/../b" matches, while "a..b/c" does not.
bool hasParentPart(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Whole seconds, rounded up, of a number or a numeric text; 0 (no limit) for anything else.
int timeoutSeconds(const CefRefPtr<CefV8Value>& value)
{
    double seconds = 0;
    if (value && (value->IsInt() || value->IsUInt() || value->IsDouble())) {
        seconds = value->GetDoubleValue();
    } else if (value && value->IsString()) {
        const std::string text = value->GetStringValue().ToString();
        char* end = nullptr;
        // The text must be numeric to its end: "30" gives 30, "30s" gives 0. For an empty text end
        // stays null, which also gives 0.
        seconds = text.empty() ? 0 : std::strtod(text.c_str(), &end);
        if (!end || *end != '\0')
            seconds = 0;
    }
    // Written as a negation so that NaN also ends up as 0.
    if (!(seconds > 0))
        return 0;
    // 0.2 becomes 1, so a short limit never turns into "no limit". The cap comes before the cast,
    // as converting a larger double to int is undefined.
    return seconds >= INT_MAX ? INT_MAX : static_cast<int>(std::ceil(seconds));
}

} // namespace

// For a URL ending in "/b.zip", an empty path gives "b.zip", "docs/" gives "docs/b.zip" and
// "docs/x.zip" stays as it is, each below the download folder. An empty result means the path was
// refused.
std::string getUrlpath(const std::string& url, const std::string& path)
{
    const size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    if (name.empty())
        name = "default_" + std::to_string(bridgeClockSeconds());
    std::string relative = path;
    if (relative.empty())
        relative = name;
    else if (relative.back() == '/')
        relative += name;
    // Checked after the name is added, because a URL ending in "/.." supplies ".." as the name.
    if (hasParentPart(relative))
        return std::string();
    // Folders made and checked part by part: a link planted below the download folder refuses the path.
    const std::string downloads = util::getDownloadPath();
    const size_t last = relative.rfind('/');
    if (last != std::string::npos && !pelto::BeneathPath::makeFolders(downloads, relative.substr(0, last)))
        return std::string();
    if (!pelto::BeneathPath::noLinks(downloads, relative))
        return std::string();
    return downloads + "/" + relative;
}

bool MyV8Handler::onCallDownloadFile(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    // arguments[1] and arguments[2] are read below without another size check.
    if (arguments.size() < 3) {
        pelto::Util::log("onCallDownloadFile args_count < 3 %d", static_cast<int>(arguments.size()));
        return true;
    }
    CefRefPtr<CefV8Value> options = arguments[0];
    if (!options->IsObject() || !options->HasValue("url")) {
        util::sc("render_downloadFile", "url not found");
        return true;
    }
    // A missing key and a value that is no text both read as empty, so path and md5 are optional.
    auto text = [&](const char* key) {
        CefRefPtr<CefV8Value> v = options->HasValue(key) ? options->GetValue(key) : nullptr;
        return v && v->IsString() ? v->GetStringValue().ToString() : std::string();
    };
    const std::string url = text("url");
    if (url.empty()) {
        util::sc("render_downloadFile", "url empty");
        return true;
    }
    const std::string path = text("path");
    const std::string md5 = text("md5");
    const int timeout = timeoutSeconds(options->HasValue("timeout") ? options->GetValue("timeout") : nullptr);
    CefRefPtr<CefV8Value> progress = arguments[1];
    CefRefPtr<CefV8Value> result = arguments[2];
    if (!isFunctionOrNull(progress)) {
        util::sc("render_downloadFile", "progess need null or function");
        return true;
    }
    if (!isFunctionOrNull(result)) {
        util::sc("render_downloadFile", "result need null or function");
        return true;
    }
    const std::string target = getUrlpath(url, path);
    if (target.empty())
        return true; // a path that climbs out of the download folder
    // A file that already has the wanted digest is answered at once, without a transfer or an
    // entry. The page's context is still current here, so the function needs no Enter.
    if (!md5.empty() && util::fileExist(target) && util::getFileMD5(target) == md5) {
        if (result->IsFunction())
            result->ExecuteFunction(nullptr, { CefV8Value::CreateInt(0), CefV8Value::CreateString(target) });
        return true;
    }
    static unsigned long lastCall = 0; // renderer thread only
    DownloadCallBackParam param;
    param.context = CefV8Context::GetCurrentContext();
    param.result = result;
    param.progress = progress;
    param.call = ++lastCall;
    const unsigned long call = param.call;
    // Must come before download(): _isDownloadStop would read a missing entry as a stop at the
    // first progress report.
    _setDownloadParam(url, param);
    // A transfer of this URL in flight is joined (the manager starts no second one, and copies the file when this
    // call names another target); each call hears of its own target and its own digest.
    pelto::DownloadManager::getInstance()->download(
        url, target,
        [url, target, call] {
            // Page functions may run only on the renderer thread. The values are captured by copy
            // because the callback outlives this method.
            runOnUI([url, target, call] {
                util::sc("render_download_success", "");
                finish(url, call, "render_download_success", 0, target);
            });
        },
        [url, call](int code) {
            runOnUI([url, call, code] {
                util::sc("render_download_fail", std::to_string(code));
                // On failure the page gets 1 and the error number as text; on success it gets 0
                // and the target path.
                finish(url, call, "render_download_fail", 1, std::to_string(code));
            });
        },
        [url, call](double total, double downloaded) {
            pelto::Util::log("render_download_progress %f %f", total, downloaded);
            runOnUI([url, call, total, downloaded] { onProgress(url, call, total, downloaded); });
            // Read directly in the manager's callback, not in the posted task, because the manager
            // needs the answer as the return value.
            return !_isDownloadStop(url);
        },
        timeout, md5, util::getFileMD5);
    return true;
}

bool MyV8Handler::onCallStopDownloadFile(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.empty()) {
        pelto::Util::log("onCallStopDownloadFile args_count < 1 %d", static_cast<int>(arguments.size()));
        return true;
    }
    const std::string url = stringArgument(arguments, 0);
    // Without a transfer in flight the entry is left alone.
    if (inFlight(url))
        _stopDownload(url);
    return true;
}

// Answers status 2 for a URL in flight, 1 for a file that is there and 0 otherwise; fullPath is
// filled only with 1. A refused path also gives 0.
bool MyV8Handler::onCallCheckFileStatus(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString&)
{
    if (arguments.empty()) {
        pelto::Util::log("onCallCheckFileStatus args_count < 1 %d", static_cast<int>(arguments.size()));
        return true;
    }
    const std::string url = stringArgument(arguments, 0);
    const std::string path = stringArgument(arguments, 1);
    const std::string md5 = stringArgument(arguments, 2);
    int status = 0;
    std::string fullPath;
    const std::string target = getUrlpath(url, path);
    if (!target.empty()) {
        // Asked before the file is looked at, so a URL in flight gives 2 even when its target
        // exists.
        if (inFlight(url)) {
            status = 2;
        } else if (util::fileExist(target) && (md5.empty() || util::getFileMD5(target) == md5)) {
            status = 1;
            fullPath = target;
        }
    }
    retval = CefV8Value::CreateObject(nullptr, nullptr);
    retval->SetValue("status", CefV8Value::CreateInt(status), V8_PROPERTY_ATTRIBUTE_NONE);
    retval->SetValue("fullPath", CefV8Value::CreateString(fullPath), V8_PROPERTY_ATTRIBUTE_NONE);
    return true;
}
