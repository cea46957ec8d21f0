/*
 * Implements CefV8Value over JavaScriptCore, so code written for CEF's V8 interface can hold,
 * inspect and call a page's script values. Engine results enter through wrap, which copies plain
 * values out and keeps a counted JSCValue for objects; arguments go back through toEngine, whose
 * result the caller must unref. Object operations first pass isObjectValue, which wants the
 * renderer thread and a context not yet released, and otherwise give null, false or zero. The
 * static Create functions at the end build values, with objects made in the current context.
 */
#include "WebValue.h"

#include <cmath>
#include <cstring>

#include "WebContext.h"
#include "WebRuntime.h"

namespace cefwebkit {

CefRefPtr<WebContext> currentContextForCreate()
{
    WebRuntime* rt = WebRuntime::instance();
    // The thread is tested before the runtime is asked for its context, so off the renderer thread
    // object creation gives null.
    if (!rt || !WebRuntime::onRendererThread())
        return nullptr;
    CefRefPtr<CefV8Context> context = rt->currentContext();
    auto* web = static_cast<WebContext*>(context.get());
    return web && !web->released() ? web : nullptr;
}

namespace {

bool integral(double d)
{
    return std::isfinite(d) && std::floor(d) == d;
}

// Drops the reference at once and accepts null, so callers can pass the result of a failed
// conversion without a test of their own.
JSCValue* unrefLater(JSCValue* value)
{
    if (value)
        g_object_unref(value);
    return nullptr;
}

} // namespace

WebValue::WebValue(Kind kind)
    : kind_(kind)
{ }

WebValue::WebValue(bool value)
    : kind_(Bool)
    , bool_(value)
{ }

// One representation serves int32, uint32 and double: a double holds every 32-bit integer exactly,
// and IsInt and IsUInt work out the narrower types from the value.
WebValue::WebValue(double value)
    : kind_(Number)
    , number_(value)
{ }

WebValue::WebValue(std::string value)
    : kind_(String)
    , string_(std::move(value))
{ }

WebValue::WebValue(JSCValue* object, CefRefPtr<WebContext> context)
    : kind_(Object)
    , object_(object)
    , context_(context)
{ }

WebValue::~WebValue()
{
    if (!object_)
        return;
    if (WebRuntime::onRendererThread()) {
        g_object_unref(object_);
        return;
    }
    // Engine references are freed on the renderer thread only; the context goes with the same task.
    JSCValue* object = object_;
    CefRefPtr<WebContext> context = context_;
    context_ = nullptr;
    WebRuntime::post(
        [object, context]() mutable {
            g_object_unref(object);
            context = nullptr;
        },
        0);
}

// Plain values are copied out, so the result needs neither value nor context afterwards; a null
// pointer becomes undefined rather than a null result.
CefRefPtr<CefV8Value> WebValue::wrap(JSCValue* value, CefRefPtr<WebContext> context)
{
    // Each test enters the engine: the kinds pages pass most come first.
    if (!value)
        return new WebValue(Undefined);
    if (jsc_value_is_number(value))
        return new WebValue(jsc_value_to_double(value));
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        CefRefPtr<CefV8Value> out = new WebValue(std::string(text ? text : ""));
        g_free(text);
        return out;
    }
    if (jsc_value_is_undefined(value))
        return new WebValue(Undefined);
    if (jsc_value_is_null(value))
        return new WebValue(Null);
    if (jsc_value_is_boolean(value))
        return new WebValue(static_cast<bool>(jsc_value_to_boolean(value)));
    // Arrays, functions, dates and buffers end up here as Object and are told apart later by
    // asking the engine. The extra reference is the one the destructor drops.
    return new WebValue(static_cast<JSCValue*>(g_object_ref(value)), context);
}

// Callers unref the result, so each branch must give a reference they own: an object gets its
// count raised. Null means failure; a script null or undefined comes back as a real JSCValue.
JSCValue* WebValue::toEngine(CefRefPtr<CefV8Value> value, WebContext* context)
{
    auto* v = static_cast<WebValue*>(value.get());
    if (!v || !context)
        return nullptr;
    JSCContext* js = context->js();
    switch (v->kind_) {
    case Undefined:
        return context->undefined();
    case Null:
        return jsc_value_new_null(js);
    case Bool:
        return jsc_value_new_boolean(js, v->bool_);
    case Number:
        return jsc_value_new_number(js, v->number_);
    case String:
        return jsc_value_new_string(js, v->string_.c_str());
    case Object:
        if (v->context_.get() != context || context->released())
            return nullptr;
        return static_cast<JSCValue*>(g_object_ref(v->object_));
    }
    return nullptr;
}

bool WebValue::usable()
{
    return WebRuntime::onRendererThread() && IsValid();
}

bool WebValue::isObjectValue()
{
    return kind_ == Object && usable();
}

// A plain value stays valid for good, since it holds no engine reference; an object becomes
// invalid once its context is released, though its JSCValue is held until the destructor runs.
bool WebValue::IsValid()
{
    return kind_ != Object || (context_ && !context_->released());
}

bool WebValue::IsUndefined()
{
    return kind_ == Undefined;
}

bool WebValue::IsNull()
{
    return kind_ == Null;
}

bool WebValue::IsBool()
{
    return kind_ == Bool;
}

// Covers the int32 and uint32 ranges together: 4294967295 is an int here, and GetIntValue folds it
// to -1, while 4294967296 and 1.5 are not.
bool WebValue::IsInt()
{
    return kind_ == Number && integral(number_) && number_ >= -2147483648.0 && number_ <= 4294967295.0;
}

bool WebValue::IsUInt()
{
    return kind_ == Number && integral(number_) && number_ >= 0 && number_ <= 4294967295.0;
}

bool WebValue::IsDouble()
{
    return kind_ == Number;
}

bool WebValue::IsDate()
{
    return isObjectValue() && context_->isDate(object_);
}

bool WebValue::IsString()
{
    return kind_ == String;
}

bool WebValue::IsObject()
{
    return isObjectValue();
}

bool WebValue::IsArray()
{
    return isObjectValue() && jsc_value_is_array(object_);
}

bool WebValue::IsArrayBuffer()
{
    return isObjectValue() && jsc_value_is_array_buffer(object_);
}

bool WebValue::IsFunction()
{
    return isObjectValue() && jsc_value_is_function(object_);
}

// Plain values compare by content and ignore context; NaN is not the same as itself, since numbers
// go through ==. Objects must share a context.
bool WebValue::IsSame(CefRefPtr<CefV8Value> that)
{
    auto* other = static_cast<WebValue*>(that.get());
    if (!other || other->kind_ != kind_)
        return false;
    switch (kind_) {
    case Undefined:
    case Null:
        return true;
    case Bool:
        return bool_ == other->bool_;
    case Number:
        return number_ == other->number_;
    case String:
        return string_ == other->string_;
    case Object:
        return usable() && other->context_ == context_ && context_->same(object_, other->object_);
    }
    return false;
}

bool WebValue::GetBoolValue()
{
    return kind_ == Bool && bool_;
}

// Goes through int64 and uint32 because a direct cast of a double above 2147483647 to int32 is
// undefined in C++. 4294967295.0 becomes 0xFFFFFFFF and then -1; a number that fails IsInt, such
// as 2.5, gives 0.
int32 WebValue::GetIntValue()
{
    return IsInt() ? static_cast<int32>(static_cast<uint32>(static_cast<int64>(number_))) : 0;
}

// Tests IsInt and not IsUInt, so a negative number wraps: -1.0 becomes int64 -1 and then
// 4294967295.
uint32 WebValue::GetUIntValue()
{
    return IsInt() ? static_cast<uint32>(static_cast<int64>(number_)) : 0;
}

double WebValue::GetDoubleValue()
{
    return kind_ == Number ? number_ : 0;
}

CefString WebValue::GetStringValue()
{
    return kind_ == String ? CefString(string_) : CefString();
}

bool WebValue::ClearException()
{
    exception_ = nullptr;
    return true;
}

bool WebValue::SetRethrowExceptions(bool rethrow)
{
    rethrow_ = rethrow;
    return true;
}

bool WebValue::HasValue(const CefString& key)
{
    return isObjectValue() && jsc_value_object_has_property(object_, key.ToString().c_str());
}

bool WebValue::HasValue(int index)
{
    return index >= 0 && HasValue(CefString(std::to_string(index)));
}

bool WebValue::DeleteValue(const CefString& key)
{
    if (!isObjectValue())
        return false;
    const bool ok = jsc_value_object_delete_property(object_, key.ToString().c_str());
    // Takes out an exception the delete may have raised, so it isn't left for the next call that
    // asks, such as SetValue, to count as its own failure.
    context_->takeException();
    return ok;
}

bool WebValue::DeleteValue(int index)
{
    return index >= 0 && DeleteValue(CefString(std::to_string(index)));
}

CefRefPtr<CefV8Value> WebValue::GetValue(const CefString& key)
{
    if (!isObjectValue())
        return nullptr;
    JSCValue* v = jsc_value_object_get_property(object_, key.ToString().c_str());
    context_->takeException();
    CefRefPtr<CefV8Value> out = wrap(v, context_);
    unrefLater(v);
    return out;
}

CefRefPtr<CefV8Value> WebValue::GetValue(int index)
{
    if (!isObjectValue() || index < 0)
        return nullptr;
    JSCValue* v = jsc_value_object_get_property_at_index(object_, static_cast<guint>(index));
    context_->takeException();
    CefRefPtr<CefV8Value> out = wrap(v, context_);
    unrefLater(v);
    return out;
}

bool WebValue::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute)
{
    if (!isObjectValue())
        return false;
    JSCValue* v = toEngine(value, context_.get());
    if (!v)
        return false;
    const std::string name = key.ToString();
    if (attribute == V8_PROPERTY_ATTRIBUTE_NONE) {
        jsc_value_object_set_property(object_, name.c_str(), v);
    } else {
        // The CEF attributes forbid and the JSC flags permit, so each bit is turned round:
        // READONLY with DONTENUM leaves just CONFIGURABLE.
        int flags = 0;
        if (!(attribute & V8_PROPERTY_ATTRIBUTE_READONLY))
            flags |= JSC_VALUE_PROPERTY_WRITABLE;
        if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM))
            flags |= JSC_VALUE_PROPERTY_ENUMERABLE;
        if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE))
            flags |= JSC_VALUE_PROPERTY_CONFIGURABLE;
        jsc_value_object_define_property_data(object_, name.c_str(), static_cast<JSCValuePropertyFlags>(flags), v);
    }
    // The reference from toEngine is dropped whether or not the write threw; an exception makes
    // the result false.
    g_object_unref(v);
    return !context_->takeException();
}

bool WebValue::SetValue(int index, CefRefPtr<CefV8Value> value)
{
    if (!isObjectValue() || index < 0)
        return false;
    JSCValue* v = toEngine(value, context_.get());
    if (!v)
        return false;
    jsc_value_object_set_property_at_index(object_, static_cast<guint>(index), v);
    g_object_unref(v);
    return !context_->takeException();
}

bool WebValue::GetKeys(std::vector<CefString>& keys)
{
    if (!isObjectValue())
        return false;
    gchar** names = jsc_value_object_enumerate_properties(object_);
    for (gchar** n = names; n && *n; ++n)
        keys.push_back(std::string(*n));
    g_strfreev(names);
    return true;
}

int WebValue::GetArrayLength()
{
    if (!isObjectValue() || !jsc_value_is_array(object_))
        return 0;
    JSCValue* length = jsc_value_object_get_property(object_, "length");
    const int n = length ? jsc_value_to_int32(length) : 0;
    unrefLater(length);
    return n;
}

size_t WebValue::GetArrayBufferByteLength()
{
    return IsArrayBuffer() ? jsc_value_array_buffer_get_size(object_) : 0;
}

// Copies at most capacity bytes and reports the count in length: 10 bytes into a capacity of 4
// give 4 and true.
bool WebValue::GetArrayBufferData(void* buffer, size_t capacity, size_t& length)
{
    length = 0;
    if (!IsArrayBuffer())
        return false;
    gsize size = 0;
    const void* data = jsc_value_array_buffer_get_data(object_, &size);
    length = size < capacity ? size : capacity;
    if (length && data && buffer)
        std::memcpy(buffer, data, length);
    return true;
}

// Functions made from a CefV8Handler are looked up in the context's own records; for the rest the
// script's name property is read.
CefString WebValue::GetFunctionName()
{
    CefString name;
    CefRefPtr<CefV8Handler> handler;
    if (IsFunction() && context_->functionInfo(object_, name, handler))
        return name;
    if (!IsFunction())
        return CefString();
    CefRefPtr<CefV8Value> n = GetValue("name");
    return n ? n->GetStringValue() : CefString();
}

CefRefPtr<CefV8Handler> WebValue::GetFunctionHandler()
{
    CefString name;
    CefRefPtr<CefV8Handler> handler;
    if (IsFunction() && context_->functionInfo(object_, name, handler))
        return handler;
    return nullptr;
}

CefRefPtr<CefV8Value> WebValue::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments)
{
    return ExecuteFunctionWithContext(context_.get(), object, arguments);
}

// Converts the arguments, calls with target as the current context, and wraps the result. Null
// comes back when this is no function, target is released, an argument can't be used there, or the
// call gives no result.
CefRefPtr<CefV8Value> WebValue::ExecuteFunctionWithContext(
    CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments)
{
    auto* target = static_cast<WebContext*>(context.get());
    if (!IsFunction() || !target || target->released())
        return nullptr;
    std::vector<JSCValue*> args;
    args.reserve(arguments.size());
    bool ok = true;
    // The loop goes on after a failed conversion, leaving null in args; ok then blocks the call
    // and the cleanup below skips the nulls.
    for (const auto& a : arguments) {
        JSCValue* v = toEngine(a, target);
        ok = ok && v;
        args.push_back(v);
    }
    JSCValue* self = object ? toEngine(object, target) : nullptr;
    JSCValue* result = nullptr;
    if (ok && (!object || self)) {
        // Holds the context for the length of the call, since script may drop the last other
        // reference; push and pop must stay paired around it.
        CefRefPtr<WebContext> keep(target);
        WebRuntime::instance()->pushContext(keep);
        // Cleared before the call, so an exception from an earlier call isn't taken for one from
        // this.
        exception_ = nullptr;
        result = target->call(object_, self, args, exception_, rethrow_);
        WebRuntime::instance()->popContext(target);
    }
    for (JSCValue* v : args)
        unrefLater(v);
    unrefLater(self);
    if (!result)
        return nullptr;
    CefRefPtr<CefV8Value> out = wrap(result, target);
    g_object_unref(result);
    return out;
}

} // namespace cefwebkit

using cefwebkit::WebValue;

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined()
{
    return new WebValue(WebValue::Undefined);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull()
{
    return new WebValue(WebValue::Null);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value)
{
    return new WebValue(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value)
{
    return new WebValue(static_cast<double>(value));
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value)
{
    return new WebValue(static_cast<double>(value));
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value)
{
    return new WebValue(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value)
{
    return new WebValue(value.ToString());
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor>, CefRefPtr<CefV8Interceptor>)
{
    CefRefPtr<cefwebkit::WebContext> context = cefwebkit::currentContextForCreate();
    return context ? new WebValue(jsc_value_new_object(context->js(), nullptr, nullptr), context) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length)
{
    CefRefPtr<cefwebkit::WebContext> context = cefwebkit::currentContextForCreate();
    if (!context)
        return nullptr;
    JSCValue* array = jsc_value_new_array(context->js(), G_TYPE_NONE);
    // Setting length leaves the slots as holes rather than filling them; a zero or negative length
    // gives an empty array.
    if (length > 0) {
        JSCValue* n = jsc_value_new_number(context->js(), length);
        jsc_value_object_set_property(array, "length", n);
        g_object_unref(n);
    }
    return new WebValue(array, context);
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler)
{
    CefRefPtr<cefwebkit::WebContext> context = cefwebkit::currentContextForCreate();
    return context && handler ? new WebValue(context->makeFunction(name, handler), context) : nullptr;
}

// The release callback runs once the value exists, before this returns; on failure it isn't called
// and the buffer is still the caller's.
CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(
    void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback)
{
    CefRefPtr<CefV8Value> out = CreateArrayBufferFromBuffer(buffer, length);
    if (out && release_callback)
        release_callback->ReleaseBuffer(buffer);
    return out;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArrayBufferFromBuffer(const void* buffer, size_t length)
{
    CefRefPtr<cefwebkit::WebContext> context = cefwebkit::currentContextForCreate();
    if (!context || (!buffer && length))
        return nullptr;
    JSCValue* array = context->arrayBuffer(buffer, length);
    return array ? new WebValue(array, context) : nullptr;
}
