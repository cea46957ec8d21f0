/*
 * Serves the page's file calls below the cache folder and answers through CallJs. Paths are first
 * joined to Root as plain text, then ResolveBelowRoot normalises them and refuses whatever leaves
 * the folder or passes a link; disk work uses only the resolved form. Downloads report through
 * callbacks as they advance, clearing runs on its own thread, and checking is done within the
 * call.
 */
#include "FileManagerAbility.h"

#include "CallJsContext.h"
#include "OnProgressHelper.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include "AppInfoManager.h"
#include "BeneathPath.h"
#include "DownloadManager.h"
#include "File.h"
#include "FilePath.h"
#include "LocLog.h"
#include "Util.h"

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char FILE_METHOD_DOWNLOADFILE[] = "downLoad";
const char FILE_METHOD_CLEANUPCACHE[] = "clearCache";
const char FILE_METHOD_CHECKFILEPATH[] = "checkFilePath";
const char FILE_METHOD_UPLOADFILE[] = "uploadFile";

enum DownloadStatus { kStarted = 0, kProgress = 1, kFinished = 2, kFailed = 3 };

// What the downloader answers when its file cannot be made, or cannot be moved onto the target.
const int kTargetRefused = -1;
const int kTargetNotReplaceable = -3;

// The one reply shape for all four download states. Items of a list share the method name, so the
// page tells them apart by url and path.
void replyDownload(
    const std::string& url, const std::string& path, int percent, int status, int error, const std::string& msg)
{
    CefRefPtr<CefDictionaryValue> data = CefDictionaryValue::Create();
    data->SetString("url", url);
    data->SetString("path", path);
    data->SetInt("percent", percent);
    data->SetInt("status", status);
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    reply->SetString("method", FILE_METHOD_DOWNLOADFILE);
    reply->SetInt("error", error);
    reply->SetString("msg", msg);
    reply->SetDictionary("data", data);
    CallJs(reply);
}

// The code goes out twice, as the number "error" and as text in "msg": -1 and "-1".
void replyFailed(const std::string& url, const std::string& path, int code)
{
    util::sc("downloadFile_error", std::to_string(code));
    replyDownload(url, path, 0, kFailed, code, std::to_string(code));
}

// The dictionary is usable only after true. On false the callers return at once, so parameters
// that do not parse get a log line and no reply.
bool parse(const char* operation, const std::string& params, CefRefPtr<CefDictionaryValue>& dict)
{
    if (util::json::GetDictionaryVarString(params, dict))
        return true;
    pelto::LocLog::Error("%s : invalid json. | %s", operation, params.c_str());
    return false;
}

// Only joins; the result may still point outside the folder and must pass ResolveBelowRoot before
// it is used on disk. A missing "path" counts as empty.
std::string pathParam(const CefRefPtr<CefDictionaryValue>& dict)
{
    return pelto::FilePath::AppendFilepath(
        FileManagerAbility::Root(), util::json::GetDictValue<CefString>(dict, "path", "").ToString());
}

} // namespace

std::vector<std::string> FileManagerAbility::Methods()
{
    return { FILE_METHOD_DOWNLOADFILE, FILE_METHOD_CLEANUPCACHE, FILE_METHOD_CHECKFILEPATH, FILE_METHOD_UPLOADFILE };
}

bool FileManagerAbility::Handle(
    const CefString&, const CefString& method, const CefString& params, CefRefPtr<CefV8Value>&)
{
    const std::string m = method.ToString();
    if (m == FILE_METHOD_DOWNLOADFILE)
        DownloadFile(params.ToString());
    else if (m == FILE_METHOD_CLEANUPCACHE)
        CleanUpCache(params.ToString());
    else if (m == FILE_METHOD_CHECKFILEPATH)
        CheckFilePath(params.ToString());
    else if (m == FILE_METHOD_UPLOADFILE)
        UploadFile(params.ToString());
    else
        return false;
    // True means the name was known, not that the work succeeded; failures are told in the
    // replies.
    return true;
}

std::string FileManagerAbility::Root()
{
    return AppInfoManager::GetInstance()->GetCachePath();
}

bool FileManagerAbility::ResolveBelowRoot(const std::string& joined, bool allowRoot, std::string& resolved)
{
    // Lexical: the page only ever makes plain files and folders here, never links.
    const fs::path root = fs::path(Root()).lexically_normal();
    fs::path target = fs::path(joined).lexically_normal();
    if (!target.has_filename() && target.has_parent_path())
        target = target.parent_path(); // "root/a/" is the folder "root/a"
    // Part by part, so with root /c/dl the path /c/dl/a/../b resolves to /c/dl/b and passes, while
    // /c/dl/../x becomes /c/x and /c/dl2/x differs at its second name; both are refused. An empty
    // last part of the root, left by a trailing slash, ends the loop.
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end() && !r->empty(); ++r, ++t) {
        if (t == target.end() || *r != *t)
            return false;
    }
    // No part left means the target is the root itself. Clearing and checking accept that; a
    // download needs a name below it.
    const bool below = t != target.end() && !t->empty();
    if (!below && !allowRoot)
        return false;
    // Normalising keeps leading ".." parts of a relative path: with root ".." the target "../../x"
    // would match the root and still lead upwards.
    for (auto rest = t; rest != target.end(); ++rest) {
        if (*rest == "..")
            return false;
    }
    // Written before the link check, so the caller may use it only when the function returns true.
    resolved = target.string();
    // No part below the root, the last one included, may be a link: nothing is read, written or deleted
    // through one.
    std::string relative;
    return pelto::BeneathPath::relativeTo(root.string(), resolved, relative)
        && pelto::BeneathPath::noLinks(root.string(), relative);
}

std::string FileManagerAbility::JoinedPath(const std::string& url, const std::string& localPath)
{
    // With the URL's last part a.png, "img/" gives img/a.png below the root, while "img/b.png" is
    // kept as the file name. The result is unchecked.
    const std::string joined = pelto::FilePath::AppendFilepath(Root(), localPath);
    if (localPath.empty() || pelto::FilePath::IsEndWithSeperator(localPath))
        return pelto::FilePath::AppendFilepath(joined, pelto::FilePath::GetFileNameFromUrl(url));
    return joined;
}

std::string FileManagerAbility::GetFullPath(const std::string& url, const std::string& localPath)
{
    std::string target;
    std::string relative;
    // The folder itself comes back when missing (a fresh home, a cleared cache); below it no link is followed.
    if (!pelto::Util::cacheFolder(Root()) || !ResolveBelowRoot(JoinedPath(url, localPath), false, target)
        || !pelto::BeneathPath::relativeTo(Root(), target, relative))
        return {};
    // For "a/b/c.png" the folder "a/b" is made; for "c.png" there is no slash and nothing to make.
    // This comes after the path check, so a refused path creates no folders below the root.
    const size_t last = relative.rfind('/');
    if (last != std::string::npos && !pelto::BeneathPath::makeFolders(Root(), relative.substr(0, last)))
        return {};
    return target;
}

void FileManagerAbility::DownloadFile(const std::string& params)
{
    CefRefPtr<CefDictionaryValue> dict;
    if (!parse("DownloadFile", params, dict))
        return;
    CefRefPtr<CefListValue> items = util::json::GetDictValue<CefRefPtr<CefListValue>>(dict, "data", nullptr);
    if (!items) {
        pelto::LocLog::Error("%s : invalid list. | %s", "DownloadFile", params.c_str());
        return;
    }
    // Each item stands alone: a refused or failed one is answered and the loop goes on. Entries
    // that are not dictionaries are skipped without an answer.
    for (size_t i = 0; i < items->GetSize(); ++i) {
        if (items->GetType(i) != VTYPE_DICTIONARY)
            continue;
        CefRefPtr<CefDictionaryValue> item = items->GetDictionary(i);
        const std::string localPath = util::json::GetDictValue<CefString>(item, "localPath", "").ToString();
        const std::string url = util::json::GetDictValue<CefString>(item, "url", "").ToString();
        const int timeout = util::json::GetDictValue<int>(item, "timeout", 0);
        const std::string md5 = util::json::GetDictValue<CefString>(item, "md5", "").ToString();
        const std::string target = GetFullPath(url, localPath);
        if (target.empty()) {
            // Refused (outside the folder, through a link): answered as failed, so the page does not wait for it.
            pelto::LocLog::Error("%s : path outside the download folder. | %s", "DownloadFile", localPath.c_str());
            replyFailed(url, JoinedPath(url, localPath), kTargetRefused);
            continue;
        }
        if (pelto::IsPathExist(target)) {
            // Without an md5 a file already there is accepted as it is, and nothing is downloaded.
            // The digests are compared as exact text, so letter case counts.
            if (md5.empty() || util::getFileMD5(target) == md5) {
                replyDownload(url, target, 100, kFinished, 0, "");
                continue;
            }
            // Only a file with the wrong digest makes way; a folder in its place fails the item.
            std::error_code ec;
            // symlink_status looks at the entry itself, not at what a link points to.
            if (fs::is_directory(fs::symlink_status(target, ec))) {
                replyFailed(url, target, kTargetNotReplaceable);
                continue;
            }
            pelto::File::FileDelete(target);
        }
        // Shared because the progress callback keeps it after this loop pass has ended; each
        // download has its own thinning state.
        auto progress = std::make_shared<OnProgressHelper>(
            url, target, [](const std::string& u, const std::string& p, int percent) {
                replyDownload(u, p, percent, kProgress, 0, "");
            });
        // Sent before the download is handed over, so the page hears of the start before any
        // progress or result.
        replyDownload(url, target, 0, kStarted, 0, "");
        pelto::DownloadManager::getInstance()->download(
            url, target,
            [url, target] {
                util::sc("downlaodFile_success", "");
                replyDownload(url, target, 100, kFinished, 0, "");
            },
            [url, target](int code) { replyFailed(url, target, code); },
            [progress](double total, double received) {
                progress->OnProgress(total, received);
                return true;
            },
            timeout, md5, util::getFileMD5);
    }
}

void FileManagerAbility::CleanUpCache(const std::string& params)
{
    CefRefPtr<CefDictionaryValue> dict;
    if (!parse("CleanUpCache", params, dict))
        return;
    const std::string target = pathParam(dict);
    std::string resolved;
    // Decided before the thread starts; the thread holds copies, since params and dict are gone by
    // the time it may run. A large folder is then deleted without holding up the caller.
    const bool allowed = ResolveBelowRoot(target, true, resolved);
    std::thread([target, resolved, allowed] {
        // Removed part by part below the root: a link met on the way is removed itself, never followed.
        const std::string root = Root();
        std::string relative;
        struct stat st
        {
        };
        // Also the answer for a refused path, which the page cannot tell from a missing one. Empty
        // text means success.
        std::string error = "file does not exist!";
        if (allowed && pelto::BeneathPath::relativeTo(root, resolved, relative)
            && pelto::BeneathPath::stat(root, relative, st))
            error = pelto::BeneathPath::removeAll(root, relative) ? "" : "delete fail!";
        CefRefPtr<CefDictionaryValue> data = CefDictionaryValue::Create();
        data->SetString("path", target);
        data->SetString("error", error);
        CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
        reply->SetString("method", FILE_METHOD_CLEANUPCACHE);
        reply->SetDictionary("data", data);
        CallJs(reply);
    }).detach();
}

void FileManagerAbility::CheckFilePath(const std::string& params)
{
    CefRefPtr<CefDictionaryValue> dict;
    if (!parse("CheckFilePath", params, dict))
        return;
    const std::string target = pathParam(dict);
    std::string resolved;
    bool result = false;
    // A trailing separator asks for a folder, anything else for whatever exists there. The test
    // reads target because resolved has lost its trailing separator. A refused path answers false.
    if (ResolveBelowRoot(target, true, resolved))
        result
            = pelto::FilePath::IsEndWithSeperator(target) ? pelto::IsDirExist(resolved) : pelto::IsPathExist(resolved);
    CefRefPtr<CefDictionaryValue> data = CefDictionaryValue::Create();
    data->SetBool("result", result);
    data->SetString("path", target);
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    reply->SetString("method", FILE_METHOD_CHECKFILEPATH);
    reply->SetDictionary("data", data);
    CallJs(reply);
}

// Handle still returns true for it, and no reply is sent.
void FileManagerAbility::UploadFile(const std::string&) { }
