#include "MarnixHandler.h"

#include "util/JsonUtil.h"
#include "value_def.h"

#include "Util.h"
#include "include/wrapper/cef_closure_task.h"

jsCallBackInfo g_jsCallBack;

namespace {
constexpr char GET_APP_FUNCTION_LIST[] = "getAppFunctionList";
constexpr char DESKTOP_SHARING[] = "desktopSharing";
constexpr char SET_WINDOW_POS[] = "setWindowPos";
constexpr char DOWNLOAD_FILE[] = "downloadFile";
constexpr char GET_APP_FUNCTION_LIST_CALLBACK[] = "getAppFunctionListCallback";
} // namespace

bool MarnixHandler::Execute(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    const std::string n = name.ToString();
    if (n == FUNC_MARNIX_CALLNATIVE) {
        onCallAppNative(arguments);
        return true;
    }
    pelto::Util::error("Function does not exist. %s", n.c_str());
    return false;
}

bool MarnixHandler::onCallAppNative(const CefV8ValueList& arguments)
{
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
    return true;
}

bool MarnixHandler::getAppFunctionList(const std::string&)
{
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

bool MarnixHandler::downloadFile(const std::string&)
{
    // The file downloads into the application's download folder arrive here.
    return false;
}

void MarnixHandler::getAppFunctionListCallbackToJs()
{
    CefRefPtr<CefDictionaryValue> result = CefDictionaryValue::Create();
    result->SetString("method", GET_APP_FUNCTION_LIST_CALLBACK);
    CefRefPtr<CefListValue> data = CefListValue::Create();
    data->SetString(0, GET_APP_FUNCTION_LIST);
    result->SetList("data", data);
    RunJsCallBack(result);
}

void MarnixHandler::RunJsCallBack(CefRefPtr<CefDictionaryValue> dictionary)
{
    if (!g_jsCallBack.context || !g_jsCallBack.function)
        return;
    const std::string text = util::json::DictToString(dictionary);
    if (!g_jsCallBack.context->Enter())
        return;
    g_jsCallBack.function->ExecuteFunction(nullptr, { CefV8Value::CreateString(text) });
    g_jsCallBack.context->Exit();
}

void MarnixHandler::JsCallback(CefRefPtr<CefDictionaryValue> dictionary)
{
    CefPostTask(TID_RENDERER, base::Bind(&MarnixHandler::RunJsCallBack, dictionary));
}
