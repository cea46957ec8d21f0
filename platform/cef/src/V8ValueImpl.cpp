/*
 * Wraps engine values for callers that may hold and release them on other threads. Objects and
 * functions carry the context they belong to and die with it; plain values are detached copies
 * without a context and stay valid. Readers first check the thread and the context, and answer
 * false, zero, empty or null when either check fails. Values enter the engine through toEngine,
 * which refuses objects of another context, and come back through wrap. The static factories at
 * the end make plain values directly, and objects in the current context.
 */
#include "V8ValueImpl.h"

#include <QJSEngine>
#include <QJSValueIterator>
#include <cmath>
#include <cstring>
#include <limits>

#include "ContextState.h"
#include "Runtime.h"
#include "V8ContextImpl.h"

namespace cefhost {

namespace {

// Finds the context in which the factories make objects. The result is null off the renderer
// thread, when no context is current, and when the current handle's context has ended.
std::shared_ptr<ContextState> currentState()
{
    Runtime* rt = Runtime::current();
    if (!rt || !Runtime::onRendererThread())
        return nullptr;
    CefRefPtr<CefV8Context> context = rt->currentContext();
    return context ? static_cast<V8ContextImpl*>(context.get())->state() : nullptr;
}

bool integral(double d)
{
    // The finite test comes first because floor leaves infinity unchanged, which would otherwise
    // pass as a whole number. So 3.0 passes, while 3.5, NaN and infinity do not.
    return std::isfinite(d) && std::floor(d) == d;
}

} // namespace

V8ValueImpl::V8ValueImpl(const QJSValue& value, const std::shared_ptr<ContextState>& context)
    : value_(new QJSValue(value))
    , context_(context)
    , hasContext_(context != nullptr)
{ }

V8ValueImpl::~V8ValueImpl()
{
    if (!hasContext_ || Runtime::onRendererThread()) {
        delete value_;
        return;
    }
    // The task takes the bare pointer and not this, since this object is gone by the time the task
    // runs.
    QJSValue* handle = value_;
    // Engine handles are freed on the renderer thread only; when it has ended, the process is going away.
    Runtime::post([handle] { delete handle; });
}

CefRefPtr<CefV8Value> V8ValueImpl::wrap(const QJSValue& value, const std::shared_ptr<ContextState>& context)
{
    if (value.isObject() || value.isCallable())
        return new V8ValueImpl(value, context);
    // Plain values are copied out of the engine, so they can be released on any thread.
    if (value.isBool())
        return new V8ValueImpl(QJSValue(value.toBool()), nullptr);
    if (value.isNumber())
        return new V8ValueImpl(QJSValue(value.toNumber()), nullptr);
    if (value.isString())
        return new V8ValueImpl(QJSValue(value.toString()), nullptr);
    // What is neither null nor one of the kinds above comes out as undefined.
    return new V8ValueImpl(QJSValue(value.isNull() ? QJSValue::NullValue : QJSValue::UndefinedValue), nullptr);
}

// Plain values may go into any context, while an object must belong to the one given. When the
// answer is false, out is left untouched, which lets a caller preset a default.
bool V8ValueImpl::toEngine(CefRefPtr<CefV8Value> value, ContextState* context, QJSValue& out)
{
    auto* impl = static_cast<V8ValueImpl*>(value.get());
    if (!impl || !impl->IsValid())
        return false;
    if (impl->hasContext_ && impl->context_.lock().get() != context)
        return false;
    out = *impl->value_;
    return true;
}

// The gate in front of the value readers: the thread must be the renderer's and the owning
// context, if there is one, must still live.
bool V8ValueImpl::usable()
{
    return Runtime::onRendererThread() && IsValid();
}

bool V8ValueImpl::isObjectValue()
{
    // Having a context marks an object here, because wrap and the factories give one to objects
    // and functions and pass null for plain values.
    return usable() && hasContext_;
}

bool V8ValueImpl::IsValid()
{
    // A value without a context cannot expire.
    return !hasContext_ || !context_.expired();
}

bool V8ValueImpl::IsUndefined()
{
    return usable() && value_->isUndefined();
}

bool V8ValueImpl::IsNull()
{
    return usable() && value_->isNull();
}

bool V8ValueImpl::IsBool()
{
    return usable() && value_->isBool();
}

bool V8ValueImpl::IsInt()
{
    if (!usable() || !value_->isNumber())
        return false;
    const double d = value_->toNumber();
    // The range joins the signed and unsigned 32-bit ranges. So -1 and 3000000000 both count as
    // ints, while 4294967296 and 1.5 do not.
    return integral(d) && d >= -2147483648.0 && d <= 4294967295.0;
}

bool V8ValueImpl::IsUInt()
{
    if (!usable() || !value_->isNumber())
        return false;
    const double d = value_->toNumber();
    // Narrower than IsInt at the lower end: -1 is an int but not an unsigned one.
    return integral(d) && d >= 0 && d <= 4294967295.0;
}

bool V8ValueImpl::IsDouble()
{
    // True for whole numbers too, so a value of 5 is an int, an unsigned int and a double at once.
    return usable() && value_->isNumber();
}

bool V8ValueImpl::IsDate()
{
    return usable() && value_->isDate();
}

bool V8ValueImpl::IsString()
{
    return usable() && value_->isString();
}

bool V8ValueImpl::IsObject()
{
    // Callables are tested as well, so a function also counts as an object, in line with the first
    // test in wrap.
    return isObjectValue() && (value_->isObject() || value_->isCallable());
}

bool V8ValueImpl::IsArray()
{
    return isObjectValue() && value_->isArray();
}

bool V8ValueImpl::IsArrayBuffer()
{
    if (!isObjectValue())
        return false;
    auto state = context_.lock();
    return state && state->isArrayBuffer(*value_);
}

bool V8ValueImpl::IsFunction()
{
    return isObjectValue() && value_->isCallable();
}

bool V8ValueImpl::IsSame(CefRefPtr<CefV8Value> that)
{
    auto* other = static_cast<V8ValueImpl*>(that.get());
    if (!other || !usable() || !other->usable())
        return false;
    // An object never equals a plain value, and objects of different contexts are told apart
    // before the engine is asked to compare them.
    if (hasContext_ != other->hasContext_ || (hasContext_ && context_.lock() != other->context_.lock()))
        return false;
    // Strict comparison converts nothing: the number 5 and the string "5" differ.
    return value_->strictlyEquals(*other->value_);
}

bool V8ValueImpl::GetBoolValue()
{
    // No truthiness conversion takes place: the number 1 reads as false because it is not a bool.
    return usable() && value_->isBool() && value_->toBool();
}

// Only int values (signed or unsigned 32-bit) read as ints; an unsigned value above 2^31 reads negative.
int32 V8ValueImpl::GetIntValue()
{
    return IsInt() ? value_->toInt() : 0;
}

uint32 V8ValueImpl::GetUIntValue()
{
    // Tests IsInt and not IsUInt, so negative ints are read too and wrap round: -1 gives
    // 4294967295.
    return IsInt() ? value_->toUInt() : 0;
}

double V8ValueImpl::GetDoubleValue()
{
    return usable() && value_->isNumber() ? value_->toNumber() : 0.0;
}

CefString V8ValueImpl::GetStringValue()
{
    // Numbers and objects are not turned into text; they give an empty string.
    return usable() && value_->isString() ? CefString(value_->toString().toStdString()) : CefString();
}

bool V8ValueImpl::ClearException()
{
    exception_ = nullptr;
    return true;
}

bool V8ValueImpl::SetRethrowExceptions(bool rethrow)
{
    // Takes effect at the next failing call in ExecuteFunctionWithContext.
    rethrow_ = rethrow;
    return true;
}

bool V8ValueImpl::HasValue(const CefString& key)
{
    return isObjectValue() && value_->hasProperty(QString::fromStdString(key.ToString()));
}

bool V8ValueImpl::HasValue(int index)
{
    // The engine's test takes a name, so the index is written in decimal: 3 becomes "3".
    return isObjectValue() && index >= 0 && value_->hasProperty(QString::number(index));
}

bool V8ValueImpl::DeleteValue(const CefString& key)
{
    return isObjectValue() && value_->deleteProperty(QString::fromStdString(key.ToString()));
}

bool V8ValueImpl::DeleteValue(int index)
{
    return isObjectValue() && index >= 0 && value_->deleteProperty(QString::number(index));
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(const CefString& key)
{
    if (!isObjectValue())
        return nullptr;
    // A missing property comes back as an undefined value. Null means that this is no usable
    // object.
    return wrap(value_->property(QString::fromStdString(key.ToString())), context_.lock());
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(int index)
{
    if (!isObjectValue() || index < 0)
        return nullptr;
    // Negative indexes must be turned away before this cast, which would make 4294967295 out of
    // -1.
    return wrap(value_->property(static_cast<quint32>(index)), context_.lock());
}

bool V8ValueImpl::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute)
{
    QJSValue v;
    auto state = context_.lock();
    // The conversion is the last test, so v is filled when the property is set. The locked state
    // keeps the context alive until then.
    if (!isObjectValue() || !state || !toEngine(value, state.get(), v))
        return false;
    value_->setProperty(QString::fromStdString(key.ToString()), v);
    return true;
}

bool V8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value)
{
    QJSValue v;
    auto state = context_.lock();
    if (!isObjectValue() || index < 0 || !state || !toEngine(value, state.get(), v))
        return false;
    value_->setProperty(static_cast<quint32>(index), v);
    return true;
}

// Names are appended, so whatever the caller already has in keys stays there.
bool V8ValueImpl::GetKeys(std::vector<CefString>& keys)
{
    if (!isObjectValue())
        return false;
    QJSValueIterator it(*value_);
    while (it.hasNext()) {
        it.next();
        // The iterator also yields an array's length, which is not an element. For [7, 8] the keys
        // are "0" and "1".
        if (value_->isArray() && it.name() == QLatin1String("length"))
            continue;
        keys.push_back(it.name().toStdString());
    }
    return true;
}

int V8ValueImpl::GetArrayLength()
{
    return IsArray() ? value_->property(QStringLiteral("length")).toInt() : 0;
}

size_t V8ValueImpl::GetArrayBufferByteLength()
{
    return IsArrayBuffer() ? static_cast<size_t>(value_->property(QStringLiteral("byteLength")).toUInt()) : 0;
}

bool V8ValueImpl::GetArrayBufferData(void* buffer, size_t capacity, size_t& length)
{
    // Set before the first return, so a failed call reports zero bytes.
    length = 0;
    if (!IsArrayBuffer())
        return false;
    const QByteArray bytes = value_->toVariant().toByteArray();
    // Copies no more than the caller has room for: ten bytes with a capacity of 4 give a length of
    // 4. With a null buffer the length is still set but nothing is copied.
    length = std::min(capacity, static_cast<size_t>(bytes.size()));
    if (length && buffer)
        std::memcpy(buffer, bytes.constData(), length);
    return true;
}

CefString V8ValueImpl::GetFunctionName()
{
    if (!IsFunction())
        return CefString();
    auto state = context_.lock();
    CefString name;
    CefRefPtr<CefV8Handler> handler;
    // Functions made through CreateFunction are known to the context with their name; for others
    // the script's own name property is read.
    if (state && state->functionInfo(*value_, name, handler))
        return name;
    return value_->property(QStringLiteral("name")).toString().toStdString();
}

CefRefPtr<CefV8Handler> V8ValueImpl::GetFunctionHandler()
{
    if (!IsFunction())
        return nullptr;
    auto state = context_.lock();
    CefString name;
    CefRefPtr<CefV8Handler> handler;
    // Null for a function that the context does not know, such as one written in script.
    return state && state->functionInfo(*value_, name, handler) ? handler : nullptr;
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments)
{
    auto state = context_.lock();
    // Once the context has ended this passes null, which the other method refuses.
    return ExecuteFunctionWithContext(state ? state->wrapper() : nullptr, object, arguments);
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunctionWithContext(
    CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments)
{
    if (!IsFunction() || !context)
        return nullptr;
    auto state = static_cast<V8ContextImpl*>(context.get())->state();
    // The function runs in the context it belongs to; a different one is refused and not switched
    // to.
    if (!state || state != context_.lock())
        return nullptr;
    // The global object serves as this unless the caller names an object, in which case toEngine
    // overwrites it.
    QJSValue self = state->engine()->globalObject();
    if (object && !toEngine(object, state.get(), self))
        return nullptr;
    QJSValueList args;
    // Every argument is converted before the call, so one that is null or foreign stops the call
    // before any script runs.
    for (const auto& argument : arguments) {
        QJSValue v;
        if (!toEngine(argument, state.get(), v))
            return nullptr;
        args << v;
    }
    QJSValue result;
    ScriptError error;
    // Cleared just before the call, so HasException speaks of the latest call that ran. The
    // refusals above leave an earlier exception in place.
    exception_ = nullptr;
    if (!state->invoke(*value_, self, args, result, error)) {
        exception_
            = new CefV8Exception(error.message.toStdString(), error.resource.toStdString(), std::string(), error.line);
        // Throws the message into the engine again, so that script further out sees the failure;
        // the caller gets null either way.
        if (rethrow_)
            state->engine()->throwError(error.message);
        return nullptr;
    }
    return wrap(result, state);
}

} // namespace cefhost

using cefhost::V8ValueImpl;

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined()
{
    return new V8ValueImpl(QJSValue(QJSValue::UndefinedValue), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull()
{
    return new V8ValueImpl(QJSValue(QJSValue::NullValue), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value)
{
    return new V8ValueImpl(QJSValue(value), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value)
{
    // The cast selects the signed constructor of QJSValue; CreateUInt selects the unsigned one, so
    // large values keep their sign.
    return new V8ValueImpl(QJSValue(static_cast<int>(value)), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value)
{
    return new V8ValueImpl(QJSValue(static_cast<uint>(value)), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value)
{
    return new V8ValueImpl(QJSValue(value), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value)
{
    return new V8ValueImpl(QJSValue(QString::fromStdString(value.ToString())), nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor>, CefRefPtr<CefV8Interceptor>)
{
    auto state = cefhost::currentState();
    return state ? new V8ValueImpl(state->engine()->newObject(), state) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length)
{
    auto state = cefhost::currentState();
    // A negative length counts as 0, since the cast to unsigned would otherwise turn -1 into
    // 4294967295 elements.
    return state ? new V8ValueImpl(state->engine()->newArray(static_cast<uint>(std::max(0, length))), state) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler)
{
    auto state = cefhost::currentState();
    // A function needs a handler to run, so none is made without one.
    if (!state || !handler)
        return nullptr;
    return new V8ValueImpl(state->makeFunction(name, handler), state);
}

CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(
    void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback)
{
    CefRefPtr<CefV8Value> value = CreateArrayBufferFromBuffer(buffer, length);
    // The bytes have been copied by now, so the caller's buffer can be released at once. If no
    // value was made the callback is not run and the buffer stays with the caller.
    if (value && release_callback)
        release_callback->ReleaseBuffer(buffer);
    return value;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArrayBufferFromBuffer(const void* buffer, size_t length)
{
    auto state = cefhost::currentState();
    // A null buffer is accepted with length 0 only. The upper bound keeps the cast to int below
    // from overflowing.
    if (!state || (!buffer && length) || length > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    const QByteArray bytes(static_cast<const char*>(buffer), static_cast<int>(length));
    CefRefPtr<CefV8Value> value = new V8ValueImpl(state->engine()->toScriptValue(bytes), state);
    // The context is told the size of each buffer after it has been made.
    state->madeArrayBuffer(length);
    return value;
}
