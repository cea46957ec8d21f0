// JavaScriptCore below: Qt's keywords are off in this file.
#define QT_NO_KEYWORDS
#include "RawEngines.h"

#include <QJSEngine>
#include <QObject>
#include <chrono>
#include <cstring>
#include <jsc/jsc.h>
#include <string>
#include <vector>

namespace {

double nsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

std::string loop(int n)
{
    return "for (var i = 0; i < " + std::to_string(n) + "; ++i) native.call3(i, 'abc', 2.5);";
}

class Native : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void call3(int a, const QString& b, double c) { sum += a + b.size() + static_cast<int>(c); }
    long long sum = 0;
};

long long g_jscSum = 0;

void jscCall3(int a, const char* b, double c)
{
    g_jscSum += a + static_cast<long long>(std::strlen(b)) + static_cast<long long>(c);
}

} // namespace

double RawEngines::qjsNativeCallNs(int n)
{
    QJSEngine engine;
    // The engine owns the object it wraps.
    engine.globalObject().setProperty(QStringLiteral("native"), engine.newQObject(new Native));
    const QString code = QString::fromStdString(loop(n));
    engine.evaluate(code);
    const auto start = std::chrono::steady_clock::now();
    engine.evaluate(code);
    return nsSince(start) / n;
}

double RawEngines::jscNativeCallNs(int n)
{
    JSCContext* context = jsc_context_new();
    JSCValue* native = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* fn = jsc_value_new_function(context, "call3", G_CALLBACK(&jscCall3), nullptr, nullptr, G_TYPE_NONE, 3,
        G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE);
    jsc_value_object_set_property(native, "call3", fn);
    jsc_context_set_value(context, "native", native);
    const std::string code = loop(n);
    g_object_unref(jsc_context_evaluate(context, code.c_str(), -1));
    const auto start = std::chrono::steady_clock::now();
    g_object_unref(jsc_context_evaluate(context, code.c_str(), -1));
    const double ns = nsSince(start) / n;
    g_object_unref(fn);
    g_object_unref(native);
    g_object_unref(context);
    return ns;
}

double RawEngines::memcpyNs(int bytes, int n)
{
    std::vector<unsigned char> from(static_cast<size_t>(bytes), 0x5a);
    std::vector<unsigned char> to(static_cast<size_t>(bytes));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        from[static_cast<size_t>(i) % from.size()] = static_cast<unsigned char>(i);
        std::memcpy(to.data(), from.data(), from.size());
        asm volatile("" : : "r"(to.data()) : "memory");
    }
    return nsSince(start) / n;
}

#include "RawEngines.moc"
