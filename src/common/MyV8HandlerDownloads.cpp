#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "RendererGlobals.h"
#include "util/RenderUtil.h"

#include "DownloadManager.h"
#include "Util.h"

#include <sys/stat.h>

// Page file downloads into the download folder.

std::map<std::string, DownloadCallBackParam> g_download_map;
std::mutex g_mutex_download;

namespace {

void _setDownloadParam(const std::string& url, const DownloadCallBackParam& param)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    g_download_map[url] = param;
}

CefRefPtr<CefV8Context> _getDownloadContext(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    return it == g_download_map.end() ? nullptr : it->second.context;
}

CefRefPtr<CefV8Value> _getDownloadResult(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    return it == g_download_map.end() ? nullptr : it->second.result;
}

CefRefPtr<CefV8Value> _getDownloadProgress(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    return it == g_download_map.end() ? nullptr : it->second.progress;
}

bool _isDownloadStop(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    return it == g_download_map.end() || it->second.stop;
}

void _stopDownload(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    auto it = g_download_map.find(url);
    if (it != g_download_map.end())
        it->second.stop = true;
}

void _removeDownloadParam(const std::string& url)
{
    std::lock_guard<std::mutex> lock(g_mutex_download);
    g_download_map.erase(url);
}

bool isFunctionOrNull(const CefRefPtr<CefV8Value>& value)
{
    return value && (value->IsNull() || value->IsFunction());
}

bool inFlight(const std::string& url)
{
    return pelto::DownloadManager::getInstance()->GetId(url) >= 0;
}

// Calls the entry's result function with (code, text) and removes the entry; on the renderer thread.
void finish(const std::string& url, const char* event, int code, const std::string& text)
{
    CefRefPtr<CefV8Context> context = _getDownloadContext(url);
    CefRefPtr<CefV8Value> result = _getDownloadResult(url);
    _removeDownloadParam(url);
    if (!context || !result) {
        util::sc(event, "v8context or result is null");
        return;
    }
    if (!result->IsFunction())
        return;
    if (!context->Enter()) {
        util::sc(event, "v8context enter failed");
        return;
    }
    result->ExecuteFunction(nullptr, { CefV8Value::CreateInt(code), CefV8Value::CreateString(text) });
    context->Exit();
}

void onProgress(const std::string& url, double total, double downloaded)
{
    CefRefPtr<CefV8Context> context = _getDownloadContext(url);
    CefRefPtr<CefV8Value> progress = _getDownloadProgress(url);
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
    progress->ExecuteFunction(nullptr,
        { CefV8Value::CreateDouble(downloaded), CefV8Value::CreateDouble(total), CefV8Value::CreateDouble(-1) });
    context->Exit();
}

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

} // namespace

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
    if (hasParentPart(relative))
        return std::string();
    const std::string target = util::getDownloadPath() + "/" + relative;
    const size_t last = target.rfind('/');
    if (last != std::string::npos && last > 0)
        util::CreateMultiDirectory(target.substr(0, last));
    return target;
}

bool MyV8Handler::onCallDownloadFile(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    if (arguments.size() < 3) {
        pelto::Util::log("onCallDownloadFile args_count < 3 %d", static_cast<int>(arguments.size()));
        return true;
    }
    CefRefPtr<CefV8Value> options = arguments[0];
    if (!options->IsObject() || !options->HasValue("url")) {
        util::sc("render_downloadFile", "url not found");
        return true;
    }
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
    CefRefPtr<CefV8Value> timeoutValue = options->HasValue("timeout") ? options->GetValue("timeout") : nullptr;
    const int timeout = timeoutValue && timeoutValue->IsInt() ? timeoutValue->GetIntValue() : 0;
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
    if (!md5.empty() && util::fileExist(target) && util::getFileMD5(target) == md5) {
        if (result->IsFunction())
            result->ExecuteFunction(nullptr, { CefV8Value::CreateInt(0), CefV8Value::CreateString(target) });
        return true;
    }
    DownloadCallBackParam param;
    param.context = CefV8Context::GetCurrentContext();
    param.result = result;
    param.progress = progress;
    bool pageWaits = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex_download);
        pageWaits = g_download_map.count(url) != 0;
    }
    _setDownloadParam(url, param);
    // A page download of this URL in flight now reports to the new entry; a transfer of another caller is
    // joined, so that this entry still hears of its end.
    if (pageWaits && inFlight(url))
        return true;
    pelto::DownloadManager::getInstance()->download(
        url, target,
        [url, target] {
            runOnUI([url, target] {
                util::sc("render_download_success", "");
                finish(url, "render_download_success", 0, target);
            });
        },
        [url](int code) {
            runOnUI([url, code] {
                util::sc("render_download_fail", std::to_string(code));
                finish(url, "render_download_fail", 1, std::to_string(code));
            });
        },
        [url](double total, double downloaded) {
            pelto::Util::log("render_download_progress %f %f", total, downloaded);
            runOnUI([url, total, downloaded] { onProgress(url, total, downloaded); });
            return !_isDownloadStop(url);
        },
        timeout);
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
    if (inFlight(url))
        _stopDownload(url);
    return true;
}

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
