/*
 * Serves two page-visible functions, one that runs a named action and one that stores a page
 * function for later. Actions become process messages to the browser process, sent through the
 * context the page is calling from. Data comes back the other way: OnSystemInfoCallBack and
 * OnImageDataCallBack pack it into a record and post a task to the renderer thread, where the
 * stored page function is called. Registration and delivery meet only in the global
 * m_lmJsCallBack, so data that arrives before a page function is registered is dropped.
 */
#include "LumoVxHandler.h"

#include "RendererGlobals.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "Util.h"
#include "include/cef_browser.h"
#include "include/wrapper/cef_closure_task.h"

#include <fstream>
#include <vector>

namespace {

// Sends a message without arguments, or with the one text, through the current context's browser.
bool sendToBrowser(const char* name, const std::string* argument)
{
    // A current context exists only while V8 is running a call, so this has to be reached from a
    // page's call and not from a posted task.
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    // Nothing has been entered when this returns, so no Exit is owed; past this point the single
    // path down to Exit keeps the pair balanced.
    if (!context || !context->Enter())
        return false;
    CefRefPtr<CefBrowser> browser = context->GetBrowser();
    if (browser) {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
        if (argument)
            message->GetArgumentList()->SetString(0, *argument);
        browser->SendProcessMessage(PID_BROWSER, message);
    }
    context->Exit();
    // True says that the context was entered, not that a message went out: without a browser the
    // result is the same.
    return true;
}

} // namespace

// Claims a name by returning true, whatever the action itself returned; a call with too few
// arguments therefore ends quietly instead of raising an error in the page.
bool LumoVxHandler::Execute(
    const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&)
{
    const std::string n = name.ToString();
    if (n == FUNC_LUMOVX_CallNative) {
        onCallAppNative(arguments);
        return true;
    }
    if (n == FUNC_LUMOVX_RegisterCallBack) {
        onRegisterCallBack(arguments);
        return true;
    }
    // A handler further down the chain may serve the name: not an error here.
    pelto::Util::log("Function does not exist. %s", n.c_str());
    // False lets MyV8Handler::Execute go on to Quenta and Marnix.
    return false;
}

bool LumoVxHandler::onCallAppNative(const CefV8ValueList& arguments)
{
    // Both the action and its parameter are required, even for actions that ignore the parameter.
    if (arguments.size() < 2)
        return false;
    return callAppNative(arguments[0]->GetStringValue().ToString(), arguments[1]->GetStringValue().ToString());
}

bool LumoVxHandler::callAppNative(const std::string& action, const std::string& parameter)
{
    if (action == ACTION_LUMO_SNAPSHOT)
        LumoSnapShot(parameter);
    else if (action == ACTION_LUMO_OPENURL)
        OpenUrl(parameter);
    else if (action == ACTION_LUMO_MAKEMARKER)
        MakeMarker(parameter);
    else
        pelto::Util::error("method does not exist. %s", action.c_str());
    // An unknown action is logged and still gives true; the results of the actions are not passed
    // on.
    return true;
}

bool LumoVxHandler::LumoSnapShot(const std::string&)
{
    return sendToBrowser(ACTION_LUMO_SNAPSHOT, nullptr);
}

bool LumoVxHandler::OpenUrl(const std::string& parameter)
{
    // The text travels as argument 0 of the message; the snapshot and marker actions send no
    // arguments.
    return sendToBrowser(ACTION_LUMO_OPENURL, &parameter);
}

bool LumoVxHandler::MakeMarker(const std::string&)
{
    return sendToBrowser(ACTION_LUMO_MAKEMARKER, nullptr);
}

bool LumoVxHandler::onRegisterCallBack(const CefV8ValueList& arguments)
{
    if (arguments.size() < 2)
        return false;
    const std::string kind = arguments[0]->GetStringValue().ToString();
    // The context is kept with the function because the later call comes from a posted task, where
    // no context is entered. Both kinds write the same context field, while each has its own
    // function field.
    if (kind == LM_SYSTEMINFO_CALLBACK) {
        m_lmJsCallBack.context = CefV8Context::GetCurrentContext();
        m_lmJsCallBack.systemInfo = arguments[1];
    } else if (kind == LM_IMAGEDATA_CALLBACK) {
        m_lmJsCallBack.context = CefV8Context::GetCurrentContext();
        m_lmJsCallBack.imageData = arguments[1];
    }
    // An unknown kind stores nothing and still gives true.
    return true;
}

void LumoVxHandler::OnSystemInfoCallBack(const std::string& name, const std::string& text)
{
    util::sc("OnSystemInfoCallBack", "");
    // Bind keeps its own copy of the record, so the strings outlive this call until the task has
    // run.
    CefPostTask(TID_RENDERER, base::Bind(&LumoVxHandler::RunJsCallBack, CallBackData { name, text }));
}

void LumoVxHandler::RunJsCallBack(const CallBackData& record)
{
    util::sc("RunJsCallBack", "1");
    LMJsCallback& callback = m_lmJsCallBack;
    // Tested when the task runs, not when it is posted: MyV8Handler::OnContextReleased may have
    // cleared the record in between.
    if (!callback.context || !callback.systemInfo) {
        util::sc("RunJsCallBack", "2");
        return;
    }
    if (callback.context->Enter()) {
        callback.systemInfo->ExecuteFunction(
            nullptr, { CefV8Value::CreateString(record.name), CefV8Value::CreateString(record.json) });
        callback.context->Exit();
    }
    util::sc("RunJsCallBack", "3");
}

void LumoVxHandler::OnImageDataCallBack(const std::string& name, CefRefPtr<CefListValue> list)
{
    util::sc("OnImageDataCallBack", "");
    CallBackRawData record;
    record.name = name;
    // Elements 1 to 5 of the list become values[0] to values[4], and element 6 is the file path;
    // element 0 is not read here. A null list gives five zeros and an empty path, which later
    // yields an empty buffer.
    for (size_t i = 0; i < 5; ++i)
        record.values[i] = list ? list->GetInt(i + 1) : 0;
    record.path = list ? list->GetString(6).ToString() : std::string();
    CefPostTask(TID_RENDERER, base::Bind(&LumoVxHandler::RunJsRawDataCallBack, record));
}

void LumoVxHandler::RunJsRawDataCallBack(const CallBackRawData& record)
{
    LMJsCallback& callback = m_lmJsCallBack;
    if (!callback.context || !callback.imageData)
        return;
    // The array buffer below can be created only inside an entered context, so this comes before
    // any of the arguments are built.
    if (!callback.context->Enter())
        return;
    // A negative count gives an empty buffer; a missing or short file leaves zeros, never unread memory.
    std::vector<char> bytes(record.values[0] > 0 ? static_cast<size_t>(record.values[0]) : 0, 0);
    // The count fixes the buffer size, not the file: with values[0] = 12 and a file of 8 bytes,
    // the last 4 bytes stay zero, and a longer file is read only up to byte 12.
    if (!bytes.empty()) {
        std::ifstream in(record.path, std::ios::binary);
        if (in)
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    CefV8ValueList arguments { CefV8Value::CreateString(record.name),
        CefV8Value::CreateArrayBufferFromBuffer(bytes.data(), bytes.size()) };
    // The page function receives seven arguments: the name, the buffer, then the five numbers, so
    // the byte count appears again as the third argument.
    for (int value : record.values)
        arguments.push_back(CefV8Value::CreateInt(value));
    callback.imageData->ExecuteFunction(nullptr, arguments);
    callback.context->Exit();
}
