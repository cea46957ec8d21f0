/*
 * Carries values from page script to the browser process: it reads call arguments with fallbacks,
 * copies script objects and arrays into CEF values that fit in a process message, and sends such
 * messages. The copy recurses between setConverted, toMap and toList, which share one Conversion,
 * so the size limit covers the whole tree and not each level. A clock that a file can override
 * stands apart from this.
 */
#include "BridgeValues.h"

#include "util/RenderUtil.h"
#include "value_def.h"

#include "Util.h"

#include "include/cef_process_message.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <cstdio>
#include <vector>

namespace {

// The outermost container has depth 0, so containers down to depth 63 are copied and deeper ones
// left out. This also ends the descent into an object that refers to itself.
constexpr int kMaxDepth = 64;
constexpr double kTwoPow31 = 2147483648.0;

// Whether a whole number the engine reads as a 32-bit integer lies above the signed range.
bool aboveSignedRange(CefRefPtr<CefV8Value> value)
{
    return value->GetDoubleValue() >= kTwoPow31;
}

} // namespace

// Gives an undefined value in place of an absent or null argument, so callers can use the result
// without a null check.
CefRefPtr<CefV8Value> argumentAt(const CefV8ValueList& arguments, size_t i)
{
    if (i < arguments.size() && arguments[i])
        return arguments[i];
    return CefV8Value::CreateUndefined();
}

// Does not convert: a number or any other non-string gives an empty string.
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
    // Room for every double written whole: up to 309 digits and the sign.
    char text[320];
    if (!value)
        value = CefV8Value::CreateUndefined();
    if (value->IsString()) {
        const std::string s = value->GetStringValue().ToString();
        util::sc("bridge_getStringFromCefValue_string", s);
        return s;
    }
    if (value->IsInt()) {
        // 3000000000 is above 2147483647 and would come out negative as a signed int, so it is
        // printed as unsigned.
        if (aboveSignedRange(value))
            std::snprintf(text, sizeof text, "%u", value->GetUIntValue());
        else
            std::snprintf(text, sizeof text, "%d", value->GetIntValue());
        util::sc("bridge_getStringFromCefValue_int", text);
        return text;
    }
    if (value->IsDouble()) {
        // Cuts the fraction off towards zero: 2.9 gives "2", where "%.0f" alone would round it to
        // "3".
        std::snprintf(text, sizeof text, "%.0f", std::trunc(value->GetDoubleValue()));
        util::sc("bridge_getStringFromCefValue_double", text);
        return text;
    }
    util::sc("bridge_getStringFromCefValue_fail", "arg type wrong");
    return std::string();
}

namespace {

constexpr int kMaxArrayLength = 1000000;

// One conversion: the members and elements still allowed, and whether the value was too large.
struct Conversion
{
    size_t left = kMaxConvertedNodes;
    bool tooLarge = false;

    // Uses up one unit of the budget. With one left, this call succeeds and the next sets
    // tooLarge, which stays set and makes later calls fail.
    bool take()
    {
        if (left == 0)
            tooLarge = true;
        else
            --left;
        return !tooLarge;
    }
};

void toMap(CefRefPtr<CefV8Value> object, CefRefPtr<CefDictionaryValue> dictionary, int depth, Conversion& c);
void toList(CefRefPtr<CefV8Value> array, CefRefPtr<CefListValue> list, int depth, Conversion& c);

// Sets one converted element through set*, in the order of the tests; a value that gives no entry sets nothing.
template <typename Target, typename Key>
void setConverted(CefRefPtr<Target> target, const Key& key, CefRefPtr<CefV8Value> value, int depth, Conversion& c)
{
    // A null value is skipped before take(), so it costs nothing from the budget.
    if (!value || !c.take())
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
        // The array test has to come before the object test: an array is an object too and would
        // otherwise be copied as a dictionary.
        target->SetDouble(key, value->GetDoubleValue());
    } else if (value->IsArray()) {
        if (depth + 1 >= kMaxDepth)
            return;
        CefRefPtr<CefListValue> list = CefListValue::Create();
        // The list is filled before it is attached, because SetList can take over its contents and
        // invalidate this reference.
        toList(value, list, depth + 1, c);
        target->SetList(key, list);
    } else if (value->IsObject()) {
        if (depth + 1 >= kMaxDepth)
            return;
        CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
        toMap(value, dictionary, depth + 1, c);
        target->SetDictionary(key, dictionary);
    }
}

void toMap(CefRefPtr<CefV8Value> object, CefRefPtr<CefDictionaryValue> dictionary, int depth, Conversion& c)
{
    std::vector<CefString> keys;
    if (!object->GetKeys(keys))
        return;
    // Refuses an object with more keys than the remaining budget before reading any of its
    // members.
    if (keys.size() > c.left) {
        c.tooLarge = true;
        return;
    }
    for (const CefString& key : keys) {
        if (c.tooLarge)
            return;
        setConverted(dictionary, key, object->GetValue(key), depth, c);
    }
}

void toList(CefRefPtr<CefV8Value> array, CefRefPtr<CefListValue> list, int depth, Conversion& c)
{
    // Holes count towards the length, so a sparse array of 5000000 is refused here without a walk
    // over its indexes.
    const int length = array->GetArrayLength();
    if (length < 0 || length > kMaxArrayLength || static_cast<size_t>(length) > c.left) {
        c.tooLarge = true;
        return;
    }
    for (int i = 0; i < length && !c.tooLarge; ++i)
        setConverted(list, static_cast<size_t>(i), array->GetValue(i), depth, c);
}

// One whole conversion of a page value of the kind that fits; false (and one log line) when it was too large.
template <typename Target>
bool convert(CefRefPtr<CefV8Value> value, CefRefPtr<Target> target, bool fits,
    void (*into)(CefRefPtr<CefV8Value>, CefRefPtr<Target>, int, Conversion&), const char* kind)
{
    // A null or a value of the wrong kind leaves the target untouched and still returns true, so
    // true does not mean that something was copied. After false the target may hold a partial
    // copy.
    if (!value || !target || !fits)
        return true;
    Conversion c;
    into(value, target, 0, c);
    if (c.tooLarge)
        pelto::Util::error("page %s too large to copy (more than %zu members or %d elements)", kind, kMaxConvertedNodes,
            kMaxArrayLength);
    return !c.tooLarge;
}

} // namespace

bool v8value2map(CefRefPtr<CefV8Value> object, CefRefPtr<CefDictionaryValue> dictionary)
{
    return convert(object, dictionary, object && object->IsObject(), &toMap, "object");
}

bool v8value2list(CefRefPtr<CefV8Value> array, CefRefPtr<CefListValue> list)
{
    return convert(array, list, array && array->IsArray(), &toList, "array");
}

void jsCall(CefRefPtr<CefBrowser> browser, const std::string& name, CefRefPtr<CefListValue> list)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(MSG_JS_CALL);
    message->GetArgumentList()->SetString(0, name);
    // A null list is sent as an empty one, so slot 1 of the message holds a list either way.
    message->GetArgumentList()->SetList(1, list ? list : CefListValue::Create());
    sendToBrowser(browser, message);
}

// Without a browser the message is dropped, and the caller is not told.
void sendToBrowser(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message)
{
    if (browser)
        browser->SendProcessMessage(PID_BROWSER, message);
}

// The file is read again at each call, so a changed number takes effect at the next one. If it
// cannot be opened or does not start with a number, the system time is used.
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
