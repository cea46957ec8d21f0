#include "HelperApp.h"

#include <functional>
#include <string>

namespace {

// Converts the list's texts, ints, doubles and bools; other elements are left out.
CefV8ValueList toArguments(CefRefPtr<CefListValue> list)
{
    CefV8ValueList out;
    if (!list)
        return out;
    for (size_t i = 0; i < list->GetSize(); ++i) {
        switch (list->GetType(i)) {
        case VTYPE_BOOL:
            out.push_back(CefV8Value::CreateBool(list->GetBool(i)));
            break;
        case VTYPE_INT:
            out.push_back(CefV8Value::CreateInt(list->GetInt(i)));
            break;
        case VTYPE_DOUBLE:
            out.push_back(CefV8Value::CreateDouble(list->GetDouble(i)));
            break;
        case VTYPE_STRING:
            out.push_back(CefV8Value::CreateString(list->GetString(i)));
            break;
        default:
            break;
        }
    }
    return out;
}

// Calls the main frame's global function name with the arguments; false when there is no such function.
bool callPage(CefRefPtr<CefBrowser> browser, const std::string& name, std::function<CefV8ValueList()> arguments)
{
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
    if (!context || !context->Enter())
        return false;
    CefRefPtr<CefV8Value> fn = context->GetGlobal()->GetValue(name);
    bool called = false;
    if (fn && fn->IsFunction()) {
        fn->ExecuteFunction(nullptr, arguments());
        called = true;
    }
    context->Exit();
    return called;
}

} // namespace

bool HelperApp::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser, CefProcessId, CefRefPtr<CefProcessMessage> message)
{
    const std::string name = message->GetName();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    const std::string function = args->GetSize() > 0 ? args->GetString(0).ToString() : std::string();
    CefRefPtr<CefListValue> list = args->GetSize() > 1 ? args->GetList(1) : nullptr;

    if (name == "msg_Execute_V8Handler")
        return callPage(browser, function, [list] { return toArguments(list); });
    if (name == "systemInfoCallBack") {
        // The page's function gets the name and the JSON text.
        return callPage(browser, "systemInfoCallBack", [function, list] {
            CefV8ValueList out { CefV8Value::CreateString(function) };
            out.push_back(CefV8Value::CreateString(list && list->GetSize() > 0 ? list->GetString(0) : CefString()));
            return out;
        });
    }
    if (name == "imageDataCallBack") {
        // The page's function gets the name, the file path and the five ints (byte count first).
        return callPage(browser, "imageDataCallBack", [function, list] {
            CefV8ValueList out { CefV8Value::CreateString(function) };
            out.push_back(CefV8Value::CreateString(list && list->GetSize() > 6 ? list->GetString(6) : CefString()));
            for (size_t i = 1; i <= 5; ++i)
                out.push_back(CefV8Value::CreateInt(list && list->GetSize() > i ? list->GetInt(i) : 0));
            return out;
        });
    }
    return false;
}
