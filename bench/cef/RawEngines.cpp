// JavaScriptCore below: Qt's keywords are off in this file.
#define QT_NO_KEYWORDS
#include "RawEngines.h"

#include <JavaScriptCore/JavaScript.h>
#include <QJSEngine>
#include <QObject>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <jsc/jsc.h>
#include <string>
#include <vector>

namespace {

// A double, so that dividing by n keeps the fraction: 1500 ns over 1000 calls gives 1.5.
double nsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The same script text for each engine, so the figures differ by engine and binding only. The cost
// of the loop itself is part of them, and i changes the first argument on every call.
std::string loop(int n)
{
    return "for (var i = 0; i < " + std::to_string(n) + "; ++i) native.call3(i, 'abc', 2.5);";
}

// Called through Qt's meta-object system, which turns the script values into int, QString and
// double before call3 runs. Since the class is declared in a .cpp file, its moc output has to be
// included at the end.
class Native : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void call3(int a, const QString& b, double c) { sum += a + b.size() + static_cast<int>(c); }
    long long sum = 0;
};

// Shared by both JavaScriptCore callbacks and never reset, so it runs on across rounds. One round
// of 1000 calls adds 499500 for i and 5 per call for the rest, 504500 in all.
long long g_jscSum = 0;

// The GLib API converts the arguments before this call, so the parameter types must match the
// GType list given when the function is registered.
void jscCall3(int a, const char* b, double c)
{
    g_jscSum += a + static_cast<long long>(std::strlen(b)) + static_cast<long long>(c);
}

// The C API hands over untyped values, so the conversions are done here and count as part of the
// call. With another number of arguments nothing is added and the result is still undefined.
JSValueRef jscCCall3(
    JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception)
{
    if (count == 3) {
        // The copy is owned here and must be released. It is null if the conversion throws, which
        // then counts as length 0.
        JSStringRef b = JSValueToStringCopy(context, arguments[1], exception);
        g_jscSum += static_cast<long long>(JSValueToNumber(context, arguments[0], exception))
            + static_cast<long long>(b ? JSStringGetLength(b) : 0)
            + static_cast<long long>(JSValueToNumber(context, arguments[2], exception));
        if (b)
            JSStringRelease(b);
    }
    return JSValueMakeUndefined(context);
}

// A bare context with "native.call3" as a C API function and the page function "take".
class CContext
{
public:
    CContext()
        : context_(JSGlobalContextCreate(nullptr))
    {
        JSObjectRef native = JSObjectMake(context_, nullptr, nullptr);
        JSStringRef name = JSStringCreateWithUTF8CString("call3");
        // The one string serves as both the function's own name and the property key; it is
        // released once both have used it.
        JSObjectSetProperty(context_, native, name, JSObjectMakeFunctionWithCallback(context_, name, &jscCCall3),
            kJSPropertyAttributeNone, nullptr);
        JSStringRelease(name);
        name = JSStringCreateWithUTF8CString("native");
        JSObjectSetProperty(
            context_, JSContextGetGlobalObject(context_), name, native, kJSPropertyAttributeNone, nullptr);
        JSStringRelease(name);
        // take has to be defined before it is looked up below, as the object found is kept for all
        // later calls.
        evaluate("function take(ab) { return ab.byteLength; }");
        name = JSStringCreateWithUTF8CString("take");
        take_ = JSValueToObject(
            context_, JSObjectGetProperty(context_, JSContextGetGlobalObject(context_), name, nullptr), nullptr);
        JSStringRelease(name);
    }
    ~CContext() { JSGlobalContextRelease(context_); }
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void evaluate(const std::string& code)
    {
        JSStringRef script = JSStringCreateWithUTF8CString(code.c_str());
        JSEvaluateScript(context_, script, nullptr, nullptr, 1, nullptr);
        JSStringRelease(script);
    }
    void take(JSObjectRef buffer)
    {
        const JSValueRef argument = buffer;
        // A null this object stands for the global object. The result is dropped, since only the
        // cost of the call matters.
        JSObjectCallAsFunction(context_, take_, nullptr, 1, &argument, nullptr);
    }
    JSGlobalContextRef context() const { return context_; }

private:
    JSGlobalContextRef context_;
    // Not protected from garbage collection by this class: the global property "take" keeps the
    // function alive, so scripts run in this context must not replace or delete it.
    JSObjectRef take_ = nullptr;
};

} // namespace

double RawEngines::qjsNativeCallNs(int n)
{
    QJSEngine engine;
    // The engine owns the object it wraps.
    engine.globalObject().setProperty(QStringLiteral("native"), engine.newQObject(new Native));
    const QString code = QString::fromStdString(loop(n));
    // An untimed first run of the same code, so that first-time work does not fall into the
    // measured one.
    engine.evaluate(code);
    const auto start = std::chrono::steady_clock::now();
    engine.evaluate(code);
    return nsSince(start) / n;
}

double RawEngines::jscNativeCallNs(int n)
{
    JSCContext* context = jsc_context_new();
    JSCValue* native = jsc_value_new_object(context, nullptr, nullptr);
    // G_TYPE_NONE makes the script see undefined; the three types after the count are those of
    // jscCall3's parameters, in order.
    JSCValue* fn = jsc_value_new_function(context, "call3", G_CALLBACK(&jscCall3), nullptr, nullptr, G_TYPE_NONE, 3,
        G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE);
    jsc_value_object_set_property(native, "call3", fn);
    jsc_context_set_value(context, "native", native);
    const std::string code = loop(n);
    // The evaluation returns a reference the caller owns, even though its value is of no use here.
    // This run is the untimed warm-up.
    g_object_unref(jsc_context_evaluate(context, code.c_str(), -1));
    const auto start = std::chrono::steady_clock::now();
    g_object_unref(jsc_context_evaluate(context, code.c_str(), -1));
    // Taken before the objects are released, so that tearing down the context is not measured.
    const double ns = nsSince(start) / n;
    g_object_unref(fn);
    g_object_unref(native);
    g_object_unref(context);
    return ns;
}

// One context for the C API's figures, as a page has one: its engine warmed by the runs before.
CContext& cContext()
{
    static CContext context;
    return context;
}

double RawEngines::jscCNativeCallNs(int n)
{
    // Fetched before the clock starts, because the first call also builds the context.
    CContext& context = cContext();
    const std::string code = loop(n);
    context.evaluate(code);
    const auto start = std::chrono::steady_clock::now();
    context.evaluate(code);
    return nsSince(start) / n;
}

namespace {

// Nanoseconds per buffer made by make from the frame's bytes and handed to the page function, after a first
// untimed round of n.
template <typename Make> double arrayBuffersNs(int bytes, int n, const Make& make)
{
    // The same context as the native call figure uses, so both add to one heap. Each buffer is
    // passed straight to take and not kept, which leaves it to the collector.
    CContext& context = cContext();
    const std::vector<unsigned char> frame(static_cast<size_t>(bytes), 0x5a);
    for (int i = 0; i < n; ++i)
        context.take(make(context.context(), frame));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        context.take(make(context.context(), frame));
    return nsSince(start) / n;
}

} // namespace

double RawEngines::jscCArrayBufferNs(int bytes, int n)
{
    JSContextRef js = cContext().context();
    JSStringRef name = JSStringCreateWithUTF8CString("ArrayBuffer");
    // Looked up once, outside the timed rounds; the lambda captures the constructor and pays only
    // for calling it.
    JSObjectRef constructor
        = JSValueToObject(js, JSObjectGetProperty(js, JSContextGetGlobalObject(js), name, nullptr), nullptr);
    JSStringRelease(name);
    return arrayBuffersNs(bytes, n, [constructor](JSContextRef context, const std::vector<unsigned char>& frame) {
        const JSValueRef length = JSValueMakeNumber(context, static_cast<double>(frame.size()));
        JSObjectRef buffer = JSObjectCallAsConstructor(context, constructor, 1, &length, nullptr);
        // The second pass over the memory: the constructor has already zeroed these bytes. With
        // 115200 bytes, each buffer is written twice.
        std::memcpy(JSObjectGetArrayBufferBytesPtr(context, buffer, nullptr), frame.data(), frame.size());
        return buffer;
    });
}

double RawEngines::jscCArrayBufferOverOwnCopyNs(int bytes, int n)
{
    return arrayBuffersNs(bytes, n, [](JSContextRef context, const std::vector<unsigned char>& frame) {
        void* copy = std::malloc(frame.size());
        std::memcpy(copy, frame.data(), frame.size());
        // The engine takes over the copy and calls the function given here when it is done with
        // the buffer, so the memory must come from malloc to match its free. The allocation is
        // part of the time measured.
        return JSObjectMakeArrayBufferWithBytesNoCopy(
            context, copy, frame.size(), [](void* bytes, void*) { std::free(bytes); }, nullptr, nullptr);
    });
}

// The floor for the buffer figures: no engine and no allocation inside the loop. bytes must be
// above zero, as it is the divisor for the index below.
double RawEngines::memcpyNs(int bytes, int n)
{
    std::vector<unsigned char> from(static_cast<size_t>(bytes), 0x5a);
    std::vector<unsigned char> to(static_cast<size_t>(bytes));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        // Changes one source byte per round, so no two successive copies are known to be alike.
        // The index wraps at the buffer's size; 20 rounds over 115200 bytes touch only the first
        // 20.
        from[static_cast<size_t>(i) % from.size()] = static_cast<unsigned char>(i);
        std::memcpy(to.data(), from.data(), from.size());
        // Emits no instruction, but tells the compiler that the target may be read here, so it
        // cannot drop a copy whose result is otherwise unused.
        asm volatile("" : : "r"(to.data()) : "memory");
    }
    return nsSince(start) / n;
}

#include "RawEngines.moc"
