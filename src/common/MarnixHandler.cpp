/*
 * Runs application methods that a page calls by name with one text parameter, and answers through
 * a page function instead of a return value. Each answer is a dictionary with a "method" field; it
 * is turned into JSON text and passed to the function in g_jsCallBack on the renderer thread.
 * Downloads take the longest path: downloadFile splits the request into URLs, each URL becomes a
 * job on the transfer pool, and the job posts its result back through JsCallback.
 */
#include "MarnixHandler.h"
#include "RendererGlobals.h"

#include "util/JsonUtil.h"
#include "util/RenderUtil.h"
#include "util/curl_http_downloader.h"
#include "value_def.h"

#include "BeneathPath.h"
#include "Util.h"
#include "include/cef_parser.h"
#include "include/wrapper/cef_closure_task.h"

#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

// Both references start out null, and RunJsCallBack drops results while either of them is.
jsCallBackInfo g_jsCallBack;

namespace {
constexpr char GET_APP_FUNCTION_LIST[] = "getAppFunctionList";
constexpr char DESKTOP_SHARING[] = "desktopSharing";
constexpr char SET_WINDOW_POS[] = "setWindowPos";
constexpr char DOWNLOAD_FILE[] = "downloadFile";
constexpr char GET_APP_FUNCTION_LIST_CALLBACK[] = "getAppFunctionListCallback";
} // namespace

// Comes last in the dispatch of MyV8Handler. The one name it knows counts as served even when the
// method fails, so a failure does not surface as a script error.
bool MarnixHandler::Execute(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    const std::string n = name.ToString();
    if (n == FUNC_MARNIX_CALLNATIVE) {
        onCallAppNative(arguments);
        return true;
    }
    // The name is unknown to every handler: the dispatcher reports it as the error.
    pelto::Util::log("Function does not exist. %s", n.c_str());
    return false;
}

bool MarnixHandler::onCallAppNative(const CefV8ValueList& arguments)
{
    // Method and parameter are both needed; with fewer arguments nothing runs and nothing is
    // reported.
    if (arguments.size() < 2)
        return false;
    return callAppNative(arguments[0]->GetStringValue().ToString(), arguments[1]->GetStringValue().ToString());
}

bool MarnixHandler::callAppNative(const std::string& method, const std::string& parameter)
{
    if (method == GET_APP_FUNCTION_LIST)
        getAppFunctionList(parameter);
    else if (method == DESKTOP_SHARING)
        desktopSharing(parameter);
    else if (method == SET_WINDOW_POS)
        setWindowPos(parameter);
    else if (method == DOWNLOAD_FILE)
        downloadFile(parameter);
    else
        pelto::Util::error("method does not exist. %s", method.c_str());
    // True also for an unknown method and for one that returned false.
    return true;
}

bool MarnixHandler::getAppFunctionList(const std::string&)
{
    // Posting, even though the answer is ready at once, lets the page's own call return before its
    // callback is entered.
    return CefPostTask(TID_RENDERER, base::Bind(&MarnixHandler::getAppFunctionListCallbackToJs));
}

bool MarnixHandler::desktopSharing(const std::string&)
{
    return true;
}

bool MarnixHandler::setWindowPos(const std::string&)
{
    return true;
}

// For "a,,b" with separator ",": the first hit at 1 gives "a", the next at 2 gives an empty field,
// and the rest from 3 gives "b". An empty text gives one empty field, so the list always grows by
// at least one.
void split_impl(std::vector<std::string>& list, const std::string& text, const std::string& separators)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find_first_of(separators, start);
        if (at == std::string::npos) {
            list.push_back(text.substr(start));
            return;
        }
        list.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string GetFileNameViaUrl(const std::string& url)
{
    const size_t slash = url.rfind('/');
    // For "a/b.png?v=1" the last slash is at 1 and the result is "b.png?v=1". The result can never
    // contain a "/", which downloadFile relies on when it appends it to a folder.
    return slash == std::string::npos ? std::string() : url.substr(slash + 1);
}

namespace {

CefRefPtr<CefDictionaryValue> downloadResult(const std::string& url, const std::string& path, bool done)
{
    CefRefPtr<CefDictionaryValue> result = CefDictionaryValue::Create();
    result->SetString("method", "downloadFileCallback");
    CefRefPtr<CefDictionaryValue> data = CefDictionaryValue::Create();
    data->SetString("url", url);
    data->SetString("path", path);
    // There are no steps in between: a page sees 100 with status 1 and error 0, or 0 with status 0
    // and error 1.
    data->SetInt("percent", done ? 100 : 0);
    data->SetInt("status", done ? 1 : 0);
    // Adding the dictionary hands its contents over to result, so data has to be filled before
    // this line.
    result->SetDictionary("data", data);
    result->SetInt("error", done ? 0 : 1);
    result->SetString("msg", done ? "" : "download fail");
    return result;
}

// Runs as a job of the transfer pool and reports exactly one result to the page, for success and
// failure alike.
void downloadOne(const std::string& url, const std::string& name, const std::string& path)
{
    // Downloads of one file name share the target: one after the other.
    std::shared_ptr<std::mutex> serial = serialMutex(path);
    // Declared after serial, so the lock is released before the shared pointer can let go of the
    // mutex. Of two jobs for one name, the second waits here, then finds the finished file and
    // only reports it.
    std::lock_guard<std::mutex> lock(*serial);
    struct stat st
    {
    };
    bool done = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode); // a link planted there is replaced
    if (!done) {
        curl_http_downloader downloader(name);
        // Zero means success. The progress function is empty because only the final result is sent
        // to the page.
        done = downloader.Download(url, path, [](double, double, double, double) {}) == 0;
    }
    // This only posts a task, so no page code runs while the lock is held.
    MarnixHandler::JsCallback(downloadResult(url, path, done));
    if (!done)
        util::sc("Marnix_downloadFile_fail", url);
}

} // namespace

bool MarnixHandler::downloadFile(const std::string& parameter)
{
    CefRefPtr<CefValue> root = CefParseJSON(parameter, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    // Text that is not JSON, or whose root is not an object, ends up as a null object and takes
    // the same error path as a missing, empty or non-text "filePath".
    CefRefPtr<CefDictionaryValue> object
        = root && root->GetType() == VTYPE_DICTIONARY ? root->GetDictionary() : nullptr;
    const std::string filePath = object && object->GetType("filePath") == VTYPE_STRING
        ? object->GetString("filePath").ToString()
        : std::string();
    if (filePath.empty()) {
        util::sc("Marnix_downloadFile_json_error", parameter);
        return false;
    }
    std::vector<std::string> urls;
    // One "filePath" may carry several URLs separated by commas, so a comma inside a URL splits it
    // too.
    split_impl(urls, filePath, ",");
    for (const std::string& url : urls) {
        const std::string name = GetFileNameViaUrl(url);
        // Without a file name there is no target, and "." or ".." would name a folder. Such an
        // entry is skipped without a result to the page, and the others go on.
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::string downloads = util::getDownloadPath();
        // The folder has to exist before a job writes into it; when it cannot be made, only this
        // URL is given up.
        if (!pelto::BeneathPath::makeFolders(downloads, "Marnix")) {
            util::sc("Marnix_downloadFile_fail", url);
            continue;
        }
        const std::string path = downloads + "/Marnix/" + name;
        // The job gets copies of the three texts, since it may run after this loop and the whole
        // call have ended.
        if (!runOnTransferPool([url, name, path] { downloadOne(url, name, path); }))
            util::sc("Marnix_downloadFile_fail", url);
    }
    // True means the request was readable, not that a download was started or succeeded.
    return true;
}

void MarnixHandler::getAppFunctionListCallbackToJs()
{
    CefRefPtr<CefDictionaryValue> result = CefDictionaryValue::Create();
    result->SetString("method", GET_APP_FUNCTION_LIST_CALLBACK);
    CefRefPtr<CefListValue> data = CefListValue::Create();
    data->SetString(0, GET_APP_FUNCTION_LIST);
    // The list is filled first because adding it hands its contents over to result.
    result->SetList("data", data);
    RunJsCallBack(result);
}

void MarnixHandler::RunJsCallBack(CefRefPtr<CefDictionaryValue> dictionary)
{
    // Results that come without a receiver are dropped, not queued.
    if (!g_jsCallBack.context || !g_jsCallBack.function)
        return;
    const std::string text = util::json::DictToString(dictionary);
    if (!g_jsCallBack.context->Enter())
        return;
    // The null object makes the page's global object the "this" of the call. The function's return
    // value is ignored.
    g_jsCallBack.function->ExecuteFunction(nullptr, { CefV8Value::CreateString(text) });
    g_jsCallBack.context->Exit();
}

void MarnixHandler::JsCallback(CefRefPtr<CefDictionaryValue> dictionary)
{
    // The bound reference keeps the dictionary alive until the task has run; the caller should not
    // change it after posting.
    CefPostTask(TID_RENDERER, base::Bind(&MarnixHandler::RunJsCallBack, dictionary));
}
