#pragma once

#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"

#include <string>

// Page arguments read as the bridge's functions need them, and their copies into the engine's value lists.

// Argument i, or undefined when the page passed fewer.
CefRefPtr<CefV8Value> argumentAt(const CefV8ValueList& arguments, size_t i);
// The string value of argument i: the text of a string, else the empty text.
std::string stringArgument(const CefV8ValueList& arguments, size_t i);
// The integer value of argument i: 0 for a value that is not a 32-bit whole number.
int intArgument(const CefV8ValueList& arguments, size_t i);

// The text of a string or a number (whole numbers up to 2^32-1 keep their value; other numbers are truncated);
// anything else is the empty text. Reports one analytics event.
std::string getStringFromCefValue(CefRefPtr<CefV8Value> value);

// Copies a page object's or array's members into the dictionary or list. Nested arrays stay lists; members
// nested deeper than 64 levels (a cyclic object) are left out. A value too large to copy (an array longer than a
// million, or more than kMaxConvertedNodes members and elements in all, counted along every path) stops the copy
// with one log line: false, and the target holds what was copied so far.
constexpr size_t kMaxConvertedNodes = 200000;
bool v8value2map(CefRefPtr<CefV8Value> object, CefRefPtr<CefDictionaryValue> dictionary);
bool v8value2list(CefRefPtr<CefV8Value> array, CefRefPtr<CefListValue> list);

// Sends the message to the browser process through the browser (nothing without one).
void sendToBrowser(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message);
// Sends "msg_js_call" [name, list] through the browser.
void jsCall(CefRefPtr<CefBrowser> browser, const std::string& name, CefRefPtr<CefListValue> list);

// The system clock in whole seconds; the file LUMO_BRIDGE_CLOCK_FILE names, when set, holds the time instead
// (for tests).
long long bridgeClockSeconds();
