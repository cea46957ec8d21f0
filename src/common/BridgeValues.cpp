#include "BridgeValues.h"

#include "util/RenderUtil.h"
#include "value_def.h"

#include "include/cef_process_message.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMaxDepth = 64;
constexpr double kTwoPow31 = 2147483648.0;

// Whether a whole number the engine reads as a 32-bit integer lies above the signed range.
bool aboveSignedRange(CefRefPtr<CefV8Value> value)
{
    return value->GetDoubleValue() >= kTwoPow31;
}

} // namespace

CefRefPtr<CefV8Value> argumentAt(const CefV8ValueList& arguments, size_t i)
{
    if (i < arguments.size() && arguments[i])
        return arguments[i];
    return CefV8Value::CreateUndefined();
}

std::string stringArgument(const CefV8ValueList& arguments, size_t i)
{
    CefRefPtr<CefV8Value> value = argumentAt(arguments, i);
    return value->IsString() ? value->GetStringValue().ToString() : std::string();
}

int intArgument(const CefV8ValueList& arguments, size_t i)
{
    return argumentAt(arguments, i)->GetIntValue();
}

std::string getStringFromCefValue(CefRefPtr<CefV8Value> value)
{
    char text[64];
    if (!value)
        value = CefV8Value::CreateUndefined();
    if (value->IsString()) {
        const std::string s = value->GetStringValue().ToString();
        util::sc("bridge_getStringFromCefValue_string", s);
        return s;
    }
    if (value->IsInt()) {
        if (aboveSignedRange(value))
            std::snprintf(text, sizeof text, "%u", value->GetUIntValue());
        else
            std::snprintf(text, sizeof text, "%d", value->GetIntValue());
        util::sc("bridge_getStringFromCefValue_int", text);
        return text;
    }
    if (value->IsDouble()) {
        std::snprintf(text, sizeof text, "%.0f", std::trunc(value->GetDoubleValue()));
        util::sc("bridge_getStringFromCefValue_double", text);
        return text;
    }
    util::sc("bridge_getStringFromCefValue_fail", "arg type wrong");
    return std::string();
}

namespace {

// Sets one converted element through set*, in the order of the tests; false when the value gives no entry.
template <typename Target, typename Key>
void setConverted(CefRefPtr<Target> target, const Key& key, CefRefPtr<CefV8Value> value, int depth)
{
    if (!value)
        return;
    if (value->IsString()) {
        target->SetString(key, value->GetStringValue());
    } else if (value->IsInt()) {
        if (aboveSignedRange(value))
            target->SetDouble(key, value->GetDoubleValue());
        else
            target->SetInt(key, value->GetIntValue());
    } else if (value->IsBool()) {
        target->SetBool(key, value->GetBoolValue());
    } else if (value->IsDouble()) {
        target->SetDouble(key, value->GetDoubleValue());
    } else if (value->IsArray()) {
        if (depth + 1 >= kMaxDepth)
            return;
        CefRefPtr<CefListValue> list = CefListValue::Create();
        v8value2list(value, list, depth + 1);
        target->SetList(key, list);
    } else if (value->IsObject()) {
        if (depth + 1 >= kMaxDepth)
            return;
        CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
        v8value2map(value, dictionary, depth + 1);
        target->SetDictionary(key, dictionary);
    }
}

} // namespace

void v8value2map(CefRefPtr<CefV8Value> object, CefRefPtr<CefDictionaryValue> dictionary, int depth)
{
    if (!object || !dictionary || !object->IsObject())
        return;
    std::vector<CefString> keys;
    if (!object->GetKeys(keys))
        return;
    for (const CefString& key : keys)
        setConverted(dictionary, key, object->GetValue(key), depth);
}

void v8value2list(CefRefPtr<CefV8Value> array, CefRefPtr<CefListValue> list, int depth)
{
    if (!array || !list || !array->IsArray())
        return;
    const int length = array->GetArrayLength();
    for (int i = 0; i < length; ++i)
        setConverted(list, static_cast<size_t>(i), array->GetValue(i), depth);
}

void jsCall(CefRefPtr<CefBrowser> browser, const std::string& name, CefRefPtr<CefListValue> list)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_JS_CALL);
    message->GetArgumentList()->SetString(0, name);
    message->GetArgumentList()->SetList(1, list ? list : CefListValue::Create());
    sendToBrowser(browser, message);
}

void sendToBrowser(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message)
{
    if (browser)
        browser->SendProcessMessage(PID_BROWSER, message);
}

long long bridgeClockSeconds()
{
    const char* file = std::getenv("LUMO_BRIDGE_CLOCK_FILE");
    if (file && *file) {
        std::ifstream in(file);
        long long seconds = 0;
        if (in >> seconds)
            return seconds;
    }
    return static_cast<long long>(std::time(nullptr));
}
