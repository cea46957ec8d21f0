/*
 * Gives test pages a window.native object whose functions try out the CEF script interface and
 * pass what they find to the browser process. One handler serves the functions of a context, and
 * Execute picks the branch by the function's name. Values leave for the browser through toList,
 * which turns them into message entries, and send, which finds the browser from the running
 * context. A branch answers the page through retval, or throws there by setting exception and
 * returning true.
 */
#include "NativeHandler.h"

#include <vector>

#include "include/cef_parser.h"
#include "include/cef_process_message.h"

namespace {

// Must match the branches of Execute. A name listed here without a branch reaches the final return
// false, and a branch whose name is not listed cannot be called from a page.
const char* const kFunctions[]
    = { "echo", "refuse", "fail", "report", "makeBuffer", "readBuffer", "json", "enterAll", "kinds" };

// Works only during a call from script, as there is no current context otherwise. False means that
// no context or browser was found or that sending failed.
bool send(CefRefPtr<CefProcessMessage> message)
{
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    return context && context->GetBrowser() && context->GetBrowser()->SendProcessMessage(PID_BROWSER, message);
}

} // namespace

void NativeHandler::install(CefRefPtr<TestRendererApp> app, CefRefPtr<CefV8Context> context)
{
    CefRefPtr<NativeHandler> handler = new NativeHandler(app);
    CefRefPtr<CefV8Value> native = CefV8Value::CreateObject(nullptr, nullptr);
    context->GetGlobal()->SetValue("native", native, V8_PROPERTY_ATTRIBUTE_NONE);
    for (const char* name : kFunctions)
        native->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_NONE);
}

// The entry at index is set on every path, so later arguments keep their positions even when one
// cannot be converted.
void NativeHandler::toList(CefRefPtr<CefListValue> list, size_t index, CefRefPtr<CefV8Value> value)
{
    if (value->IsString()) {
        list->SetString(index, value->GetStringValue());
    } else if (value->IsBool()) {
        list->SetBool(index, value->GetBoolValue());
    } else if (value->IsInt() && !value->IsUInt()) {
        list->SetInt(index, value->GetIntValue());
    } else if (value->IsUInt() && value->GetUIntValue() <= 0x7fffffffu) {
        // A message list has no unsigned entry, hence the limit of 2147483647. A larger value such
        // as 3000000000 would turn negative in the cast, so it falls through to the double branch,
        // which holds it exactly.
        list->SetInt(index, static_cast<int>(value->GetUIntValue()));
    } else if (value->IsDouble()) {
        list->SetDouble(index, value->GetDoubleValue());
    } else if (value->IsArrayBuffer()) {
        std::vector<unsigned char> bytes(value->GetArrayBufferByteLength());
        // Receives the number of bytes really copied, and the binary entry is cut to that.
        size_t length = 0;
        value->GetArrayBufferData(bytes.data(), bytes.size(), length);
        list->SetBinary(index, CefBinaryValue::Create(bytes.data(), length));
    } else if (value->IsArray()) {
        // Nested arrays are converted by recursion, each into a list of its own.
        CefRefPtr<CefListValue> inner = CefListValue::Create();
        for (int i = 0; i < value->GetArrayLength(); ++i)
            toList(inner, static_cast<size_t>(i), value->GetValue(i));
        list->SetList(index, inner);
    } else {
        // Undefined, null, functions and plain objects end up here.
        list->SetNull(index);
    }
}

bool NativeHandler::Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
    CefRefPtr<CefV8Value>& retval, CefString& exception)
{
    const std::string n = name.ToString();
    if (n == "echo") {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("echo");
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        // The name takes index 0 and moves the arguments up by one: echo('a', 2) sends "echo",
        // "a", 2.
        args->SetString(0, name);
        for (size_t i = 0; i < arguments.size(); ++i)
            toList(args, i + 1, arguments[i]);
        send(message);
        retval = CefV8Value::CreateString(name);
        return true;
    }
    if (n == "refuse") {
        // Set together with a return of false, so that a test can tell whether a value from an
        // unhandled call leaks through.
        retval = CefV8Value::CreateString("must not reach the page");
        return false;
    }
    if (n == "fail") {
        // True with an exception means the call was handled and throws in the page.
        exception = arguments.empty() ? CefString("native failure") : arguments[0]->GetStringValue();
        return true;
    }
    if (n == "report") {
        if (arguments.empty() || !arguments[0]->IsString()) {
            exception = "report needs a message name";
            return true;
        }
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(arguments[0]->GetStringValue());
        // The first argument names the message and is not sent, so report('done', 7) sends "done"
        // with 7 at index 0.
        for (size_t i = 1; i < arguments.size(); ++i)
            toList(message->GetArgumentList(), i - 1, arguments[i]);
        retval = CefV8Value::CreateBool(send(message));
        return true;
    }
    if (n == "makeBuffer") {
        const int size = arguments.empty() ? 0 : arguments[0]->GetIntValue();
        // A missing, zero or negative size gives an empty buffer. The cast needs this guard, since
        // a negative int would become a huge size_t.
        std::vector<unsigned char> bytes(static_cast<size_t>(size > 0 ? size : 0));
        // Gives each position a predictable byte: 3, 10, 17 and so on, wrapping at 256, so index
        // 37 holds 262 - 256 = 6.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>((i * 7 + 3) & 0xff);
        retval = CefV8Value::CreateArrayBufferFromBuffer(bytes.data(), bytes.size());
        return true;
    }
    if (n == "readBuffer") {
        if (arguments.empty() || !arguments[0]->IsArrayBuffer()) {
            exception = "readBuffer needs an ArrayBuffer";
            return true;
        }
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("buffer");
        toList(message->GetArgumentList(), 0, arguments[0]);
        send(message);
        retval = CefV8Value::CreateUInt(static_cast<uint32>(arguments[0]->GetArrayBufferByteLength()));
        return true;
    }
    if (n == "json") {
        // A missing argument and text that does not parse both give null to the page. A trailing
        // comma is accepted, so "[1,]" comes back as "[1]".
        CefRefPtr<CefValue> value = arguments.empty()
            ? nullptr
            : CefParseJSON(arguments[0]->GetStringValue(), JSON_PARSER_ALLOW_TRAILING_COMMAS);
        retval = value ? CefV8Value::CreateString(CefWriteJSON(value, JSON_WRITER_DEFAULT)) : CefV8Value::CreateNull();
        return true;
    }
    if (n == "kinds") {
        // Per argument: the kind tests that hold, then GetIntValue, e.g. "IUD:-1294967296".
        std::string out;
        // The tests overlap, so one value can show several letters; a function is also an object
        // and gives "OF".
        for (const auto& v : arguments) {
            std::string k;
            k += v->IsUndefined() ? "X" : "";
            k += v->IsNull() ? "N" : "";
            k += v->IsBool() ? "B" : "";
            k += v->IsInt() ? "I" : "";
            k += v->IsUInt() ? "U" : "";
            k += v->IsDouble() ? "D" : "";
            k += v->IsString() ? "S" : "";
            k += v->IsObject() ? "O" : "";
            k += v->IsArray() ? "A" : "";
            k += v->IsFunction() ? "F" : "";
            k += v->IsArrayBuffer() ? "R" : "";
            out += (out.empty() ? "" : " ") + k + ":" + std::to_string(v->GetIntValue());
        }
        retval = CefV8Value::CreateString(out);
        return true;
    }
    if (n == "enterAll") {
        // One boolean for each context the app has kept, in the order they were created.
        const std::vector<bool> results = app_->enterAll();
        retval = CefV8Value::CreateArray(static_cast<int>(results.size()));
        for (size_t i = 0; i < results.size(); ++i)
            retval->SetValue(static_cast<int>(i), CefV8Value::CreateBool(results[i]));
        return true;
    }
    return false;
}
