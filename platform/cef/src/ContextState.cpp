/*
 * Runs one page's JavaScript in its own QJSEngine and joins it to the native V8-style API. init
 * must follow construction: it installs the page globals and fetches the script helpers that other
 * methods call. Native handlers live in functions_, and script functions carry the index of their
 * entry, by which callNative finds the handler again. Around script runs and native calls the
 * context is pushed on the Runtime and popped afterwards, so code called from within finds the
 * current one. Script failures come back as a ScriptError, which runScript reports.
 */
#include "ContextState.h"

#include <QJSEngine>
#include <atomic>

#include "PageBindings.h"
#include "PageBrowser.h"
#include "PageFrame.h"
#include "RendererInside.h"
#include "Runtime.h"
#include "V8ContextImpl.h"
#include "V8ValueImpl.h"

namespace cefhost {

namespace {

// Incremented before use, so the first context gets 1.
std::atomic<uint64_t> g_lastSerial { 0 };

// Installs the page environment on the global object and returns the helpers the native side uses. The helpers
// are kept in this closure only, so the page cannot reach them.
const char kBootstrap[] = R"JS((function (n, g) {
    var slice = Array.prototype.slice;
    var text = function (a) {
        if (typeof a === 'string') return a;
        if (a instanceof Error) return String(a);
        try { var j = JSON.stringify(a); return j === undefined ? String(a) : j; } catch (e) { return String(a); }
    };
    var out = function (level) {
        return function () { n.console(level, slice.call(arguments).map(text).join(' ')); };
    };
    g.window = g;
    g.self = g;
    if (typeof g.globalThis === 'undefined') g.globalThis = g;
    g.console = { log: out('log'), info: out('info'), warn: out('warn'), error: out('error'), debug: out('debug') };
    g.setTimeout = function (f, ms) { return n.setTimer(f, +ms || 0, false, slice.call(arguments, 2)); };
    g.setInterval = function (f, ms) { return n.setTimer(f, +ms || 0, true, slice.call(arguments, 2)); };
    g.clearTimeout = function (id) { n.clearTimer(+id || 0); };
    g.clearInterval = g.clearTimeout;
    var loc = {};
    Object.defineProperty(loc, 'href', { get: function () { return n.href(); },
        set: function (u) { n.navigate(String(u)); }, enumerable: true });
    loc.reload = function () { n.reload(); };
    loc.assign = function (u) { n.navigate(String(u)); };
    loc.toString = function () { return n.href(); };
    Object.defineProperty(g, 'location', { get: function () { return loc; },
        set: function (u) { n.navigate(String(u)); }, enumerable: true });
    Object.defineProperty(g, 'origin', { get: function () { return n.origin(); }, enumerable: true });
    var doc = {};
    Object.defineProperty(doc, 'title', { get: function () { return n.title(); },
        set: function (t) { n.setTitle(String(t)); }, enumerable: true });
    Object.defineProperty(doc, 'URL', { get: function () { return n.href(); }, enumerable: true });
    g.document = doc;
    var tag = Symbol('native');
    return {
        make: function (id, name) {
            var f = function () { return n.call(id, this, slice.call(arguments)); };
            try { Object.defineProperty(f, 'name', { value: name }); } catch (e) {}
            Object.defineProperty(f, tag, { value: id });
            return f;
        },
        idOf: function (f) { var id = f[tag]; return typeof id === 'number' ? id : -1; },
        call: function (f, t, a) {
            try { return { ok: true, value: f.apply(t, a) }; } catch (e) { return { ok: false, error: e }; }
        },
        isArrayBuffer: function (v) { return Object.prototype.toString.call(v) === '[object ArrayBuffer]'; }
    };
}))JS";

} // namespace

ContextState::ContextState(PageFrame* frame)
    : frame_(frame)
    , serial_(++g_lastSerial)
    , engine_(new QJSEngine())
{ }

// The script handles are dropped in the body, while engine_ still exists; members are destroyed
// after it.
ContextState::~ContextState()
{
    delete bindings_;
    functions_.clear();
    make_ = QJSValue();
    idOf_ = QJSValue();
    call_ = QJSValue();
    isArrayBuffer_ = QJSValue();
}

// Separate from the constructor because shared_from_this needs a shared_ptr that already owns this
// object.
void ContextState::init()
{
    bindings_ = new PageBindings(this);
    QJSValue boot = engine_->evaluate(QString::fromUtf8(kBootstrap));
    // The script evaluates to a function; calling it with the bindings as n and the global object
    // as g does the setup and returns the helpers.
    QJSValue helpers = boot.call({ engine_->newQObject(bindings_), engine_->globalObject() });
    make_ = helpers.property(QStringLiteral("make"));
    idOf_ = helpers.property(QStringLiteral("idOf"));
    call_ = helpers.property(QStringLiteral("call"));
    isArrayBuffer_ = helpers.property(QStringLiteral("isArrayBuffer"));
    wrapper_ = new V8ContextImpl(shared_from_this());
}

QJSValue ContextState::makeFunction(const CefString& name, CefRefPtr<CefV8Handler> handler)
{
    // The id is the index in functions_, so entries must keep their place: with three registered,
    // the next function gets id 3. The list also holds the handler reference for the script
    // function.
    const int id = static_cast<int>(functions_.size());
    functions_.push_back({ name, handler });
    return make_.call({ QJSValue(id), QJSValue(QString::fromStdString(name.ToString())) });
}

bool ContextState::functionInfo(const QJSValue& function, CefString& name, CefRefPtr<CefV8Handler>& handler) const
{
    if (!function.isCallable())
        return false;
    // idOf gives -1 for a function that make did not create, and the range test turns that into
    // false.
    const int id = idOf_.call({ function }).toInt();
    if (id < 0 || id >= static_cast<int>(functions_.size()))
        return false;
    name = functions_[static_cast<size_t>(id)].name;
    handler = functions_[static_cast<size_t>(id)].handler;
    return true;
}

bool ContextState::isArrayBuffer(const QJSValue& value) const
{
    return value.isObject() && isArrayBuffer_.call({ value }).toBool();
}

void ContextState::madeArrayBuffer(size_t bytes)
{
    // A collection of a page's heap takes far less than the frames it frees took to copy.
    arrayBufferBytes_ += bytes;
    // One collection is pending at a time; bytes added meanwhile are still counted, then dropped
    // when it runs.
    if (arrayBufferBytes_ < kCollectAfterArrayBufferBytes || collecting_)
        return;
    collecting_ = true;
    // The context may be gone when the task runs; the weak pointer lets the task notice and do
    // nothing.
    std::weak_ptr<ContextState> weak = weak_from_this();
    Runtime::post([weak] {
        if (std::shared_ptr<ContextState> self = weak.lock()) {
            self->collecting_ = false;
            self->arrayBufferBytes_ = 0;
            self->engine_->collectGarbage();
        }
    });
}

ScriptError ContextState::errorOf(const QJSValue& thrown, const QString& url, int line) const
{
    ScriptError e;
    if (thrown.isError()) {
        e.message = thrown.toString();
        e.line = thrown.property(QStringLiteral("lineNumber")).toInt();
        // A name like file:app:main.js loses the prefix below, while file:main.js has no second
        // colon and keeps it.
        e.resource = thrown.property(QStringLiteral("fileName")).toString();
        // The engine reports script names with a "file:" prefix of its own.
        if (e.resource.startsWith(QLatin1String("file:")) && e.resource.indexOf(QLatin1Char(':'), 5) > 0)
            e.resource = e.resource.mid(5);
    } else {
        // Script can throw any value, and one that is no Error has neither line nor file, so the
        // url and line passed in are used.
        e.message = QStringLiteral("Uncaught ") + thrown.toString();
    }
    if (e.resource.isEmpty() || e.resource == QLatin1String("file:"))
        e.resource = url;
    if (!e.line)
        e.line = line;
    return e;
}

bool ContextState::invoke(
    const QJSValue& function, const QJSValue& self, const QJSValueList& args, QJSValue& result, ScriptError& error)
{
    // The helper calls apply, which takes the arguments as one array.
    QJSValue list = engine_->newArray(static_cast<uint>(args.size()));
    for (int i = 0; i < args.size(); ++i)
        list.setProperty(static_cast<quint32>(i), args[i]);
    Runtime::current()->pushContext(wrapper_);
    // A throw in script is caught by the helper and comes back as ok false with the error, so the
    // pop below is reached either way.
    QJSValue r = call_.call({ function, self, list });
    Runtime::current()->popContext(wrapper_.get());
    if (r.property(QStringLiteral("ok")).toBool()) {
        result = r.property(QStringLiteral("value"));
        return true;
    }
    error = errorOf(r.property(QStringLiteral("error")), QString(), 0);
    return false;
}

bool ContextState::evaluate(const QString& code, const QString& url, int line, QJSValue& result, ScriptError& error)
{
    Runtime::current()->pushContext(wrapper_);
    // Lines count from 1, so 0 or less is raised to 1.
    QJSValue r = engine_->evaluate(code, url, line < 1 ? 1 : line);
    Runtime::current()->popContext(wrapper_.get());
    if (r.isError()) {
        error = errorOf(r, url, line);
        return false;
    }
    result = r;
    return true;
}

void ContextState::runScript(const QString& code, const QString& url, int line)
{
    QJSValue result;
    ScriptError error;
    if (!evaluate(code, url, line, result, error))
        reportUncaught(error);
}

void ContextState::reportUncaught(const ScriptError& error)
{
    Runtime* rt = Runtime::current();
    rt->log(QStringLiteral("error"),
        QStringLiteral("Uncaught %1 (%2:%3)").arg(error.message, error.resource).arg(error.line));
    // The log line is written even without a handler or frame; the callback needs both.
    if (!rt->handler() || !frame_)
        return;
    CefRefPtr<CefV8Exception> exception
        = new CefV8Exception(error.message.toStdString(), error.resource.toStdString(), std::string(), error.line);
    std::vector<CefRefPtr<CefV8StackFrame>> frames;
    frames.push_back(new CefV8StackFrame(std::string(), error.resource.toStdString(), error.line));
    CefRefPtr<CefV8StackTrace> trace = new CefV8StackTrace(frames);
    // A local reference keeps the wrapper alive through the callback, and the pop must name the
    // context that was pushed.
    CefRefPtr<CefV8Context> context = wrapper_;
    rt->pushContext(context);
    rt->handler()->OnUncaughtException(frame_->browser()->wrapper(), frame_->wrapper(), context, exception, trace);
    rt->popContext(context.get());
}

// Serves the functions that make builds: id picks the handler and args is a script array. An
// unknown id returns undefined.
QJSValue ContextState::callNative(int id, const QJSValue& self, const QJSValue& args)
{
    if (id < 0 || id >= static_cast<int>(functions_.size()))
        return QJSValue();
    // Copied, not referenced: the handler may register more functions, which can move the entries
    // of functions_.
    const Function function = functions_[static_cast<size_t>(id)];
    // Holds the context for the length of the call, whatever the handler releases.
    std::shared_ptr<ContextState> me = shared_from_this();
    CefV8ValueList arguments;
    const int count = args.property(QStringLiteral("length")).toInt();
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(V8ValueImpl::wrap(args.property(static_cast<quint32>(i)), me));
    CefRefPtr<CefV8Value> object = V8ValueImpl::wrap(self, me);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    Runtime::current()->pushContext(wrapper_);
    const bool handled
        = function.handler && function.handler->Execute(function.name, object, arguments, retval, exception);
    Runtime::current()->popContext(wrapper_.get());
    // A handler that declines gives undefined, even if it filled in an exception.
    if (!handled)
        return QJSValue();
    if (!exception.empty()) {
        // Raises the error in the calling script; the value returned after it is not used.
        engine_->throwError(QString::fromStdString(exception.ToString()));
        return QJSValue();
    }
    QJSValue out;
    // No return value, or one that cannot be turned into an engine value, reads as undefined in
    // script.
    if (!retval || !V8ValueImpl::toEngine(retval, this, out))
        return QJSValue();
    return out;
}

} // namespace cefhost
