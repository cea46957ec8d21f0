#include "MyV8Handler.h"

#include "BridgeValues.h"
#include "RendererGlobals.h"
#include "util/Config.h"
#include "util/RenderUtil.h"
#include "util/curl_http_downloader.h"

#include "BeneathPath.h"
#include "Util.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

// Homework archives: named by their MD5 digest, unpacked beside the archive below the cache folder.

namespace {

// An unpack is written here first and becomes the homework folder only when complete.
const char kUnpacking[] = ".unpacking";

// The digest names a folder that getHomeworkState may delete: 32 lower-case hex digits only.
bool isDigest(const std::string& md5)
{
    if (md5.size() != 32)
        return false;
    for (char c : md5)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The homework cache folder: cache + "/homework", made when missing (a link the user put there is followed as
// every cache folder's is).
std::string homeworkRoot()
{
    const std::string root = util::GetCachePath() + "/homework";
    return pelto::Util::cacheFolder(root) ? root : std::string();
}

// homeworkRoot() + "/" + md5, or "" for a text that is no digest or without a homework folder.
std::string genHomeWorkPath(const std::string& md5)
{
    if (!isDigest(md5))
        return std::string();
    const std::string root = homeworkRoot();
    return root.empty() ? std::string() : root + "/" + md5;
}

// The folder and what download and unpack write beside it in the homework folder: none of them may be a link.
bool noPlantedLinks(const std::string& md5)
{
    const std::string root = homeworkRoot();
    if (root.empty())
        return false;
    for (const char* suffix : { "", ".zip", kUnpacking })
        if (!pelto::BeneathPath::noLinks(root, md5 + suffix))
            return false;
    return true;
}

// The parts after the scheme and the host ("a/b/c.zip" of "https://host/a/b/c.zip"); empty without them.
std::string remotePath(const std::string& url)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= url.size()) {
        size_t end = url.find('/', start);
        if (end == std::string::npos)
            end = url.size();
        if (end > start)
            parts.emplace_back(url, start, end - start);
        start = end + 1;
    }
    std::string path;
    for (size_t i = 2; i < parts.size(); ++i)
        path += (i > 2 ? "/" : "") + parts[i];
    return path;
}

struct HomeworkTask
{
    std::string md5;
    std::string url;
    CefRefPtr<CefV8Value> progress;
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> error;
    CefRefPtr<CefV8Value> extract;
    // Read on the renderer thread: engine values answer only there.
    bool reportProgress = false;
    bool hasExtract = false;
};

bool callable(const CefRefPtr<CefV8Value>& f)
{
    return f && f->IsFunction();
}

void callIn(const CefRefPtr<CefV8Context>& context, const CefRefPtr<CefV8Value>& function, CefV8ValueList arguments)
{
    if (!context || !callable(function) || !context->IsValid() || !context->Enter())
        return;
    function->ExecuteFunction(nullptr, arguments);
    context->Exit();
}

void onDownloadProgress(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> function, int percent)
{
    callIn(context, function, { CefV8Value::CreateInt(percent) });
}

void onExtract(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> function)
{
    callIn(context, function, {});
}

void onDownloadError(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> function)
{
    if (!function)
        return;
    callIn(context, function, {});
}

int UnZipFile(const std::string& zip, const std::string& folder)
{
    return util::UnZipFile(zip, folder);
}

// The engine values of the task are let go on the renderer thread: every task posted holds the record, and the
// thread hands its own share to the last one.
void post(std::shared_ptr<HomeworkTask>& task, void (*last)(CefRefPtr<CefV8Context>, CefRefPtr<CefV8Value>), bool error)
{
    std::shared_ptr<HomeworkTask> own = std::move(task);
    runOnUI([own, last, error] { last(own->context, error ? own->error : own->extract); });
}

// A homework folder holds its story as a plain file.
bool hasStory(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + "/story.html", ec));
}

// Unpacks into a fresh sibling folder and moves it onto the homework folder when complete and holding its story;
// a failed unpack leaves neither.
bool unpackHomework(const std::string& archive, const std::string& folder)
{
    const std::string staging = folder + kUnpacking;
    std::error_code ec;
    std::filesystem::remove_all(staging, ec); // never follows a link
    if (UnZipFile(archive, staging) != 0 || !hasStory(staging)) {
        std::filesystem::remove_all(staging, ec);
        return false;
    }
    {
        // The folder changes only under its own lock, which getHomeworkState takes as well.
        std::shared_ptr<std::mutex> folderLock = serialMutex(folder);
        std::lock_guard<std::mutex> lock(*folderLock);
        std::filesystem::remove_all(folder, ec);
        std::filesystem::rename(staging, folder, ec);
    }
    if (ec) {
        std::filesystem::remove_all(staging, ec);
        return false;
    }
    return true;
}

void runHomework(std::shared_ptr<HomeworkTask> task)
{
    curl_http_downloader downloader(task->md5);
    const std::string folder = genHomeWorkPath(task->md5);
    const std::string archive = folder + ".zip";
    const std::string remote = remotePath(task->url);
    // Downloads of one digest share the archive and the folder: one after the other.
    std::shared_ptr<std::mutex> serial = serialMutex(archive);
    std::unique_lock<std::mutex> lock(*serial);
    if (folder.empty() || !noPlantedLinks(task->md5)) {
        lock.unlock();
        post(task, onDownloadError, true);
        return;
    }

    const bool reportProgress = task->reportProgress;
    auto progress = [&task, reportProgress](double dltotal, double dlnow, double ultotal, double ulnow) {
        pelto::Util::log("download %f %f %f %f", dltotal, dlnow, ultotal, ulnow);
        int percent = 0;
        if (dltotal > 0)
            percent = static_cast<int>(100 * dlnow / dltotal);
        if (reportProgress) {
            std::shared_ptr<HomeworkTask> t = task;
            runOnUI([t, percent] { onDownloadProgress(t->context, t->progress, percent); });
        }
    };
    bool done = false;
    for (const std::string& host : util::getHomeworkHosts()) {
        if (downloader.Download(host + "/" + remote, archive, progress) == 0) {
            done = true;
            break;
        }
    }
    if (!done) {
        lock.unlock();
        post(task, onDownloadError, true);
        return;
    }
    if (util::getFileMD5(archive) != task->md5) {
        std::error_code ec;
        std::filesystem::remove(archive, ec);
        lock.unlock();
        post(task, onDownloadError, true);
        return;
    }
    const bool unpacked = unpackHomework(archive, folder);
    lock.unlock();
    if (unpacked && task->hasExtract)
        post(task, onExtract, false);
    else
        post(task, onDownloadError, true);
}

} // namespace

std::string MyV8Handler::JsGetHomeworkState(const std::string& md5)
{
    const std::string folder = genHomeWorkPath(md5);
    if (folder.empty())
        return std::string();
    // Never while a download of this digest puts its unpacked folder in place (a short step: the unpack itself
    // writes beside the folder).
    std::shared_ptr<std::mutex> folderLock = serialMutex(folder);
    std::lock_guard<std::mutex> lock(*folderLock);
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec)))
        return std::string();
    if (hasStory(folder))
        return folder;
    std::filesystem::remove_all(folder, ec);
    return std::string();
}

void MyV8Handler::JsDownloadHomework(const std::string& md5, const std::string& url, CefRefPtr<CefV8Value> progress,
    CefRefPtr<CefV8Value> extract, CefRefPtr<CefV8Value> error)
{
    if (!isDigest(md5) || remotePath(url).empty()) {
        onDownloadError(context_, error);
        return;
    }
    auto task = std::make_shared<HomeworkTask>();
    task->md5 = md5;
    task->url = url;
    task->progress = progress;
    task->context = context_;
    task->error = error;
    task->extract = extract;
    task->reportProgress = progress && !progress->IsNull();
    task->hasExtract = extract && !extract->IsNull() && !extract->IsUndefined();
    // The task's engine values are let go on the renderer thread: runHomework takes the pool's share.
    if (!runOnTransferPool([task]() mutable { runHomework(std::move(task)); }))
        onDownloadError(context_, error);
}

bool MyV8Handler::onCallGetHomeworkState(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString&)
{
    retval = CefV8Value::CreateString(JsGetHomeworkState(stringArgument(arguments, 0)));
    return true;
}

bool MyV8Handler::onCallDownloadHomework(
    const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    JsDownloadHomework(stringArgument(arguments, 0), stringArgument(arguments, 1), argumentAt(arguments, 2),
        argumentAt(arguments, 3), argumentAt(arguments, 4));
    return false;
}
