/*
 * Runs script in one document's context and lets script call native handlers. A native function is
 * a script function with a record behind it; a call wraps the arguments, makes this context
 * current, runs the handler and hands back its result or throws its error. Errors stay pending in
 * the engine until takeException reads them, so the calling methods compare the pending exception
 * before and after. The end comes in two steps: release() cuts the handlers off with the document,
 * and the destructor runs on the renderer thread once the last reference is gone.
 */
#include "WebContext.h"

#include <JavaScriptCore/JSBase.h>
#include <cstring>
#include <memory>

#include "RendererInside.h"
#include "WebBrowser.h"
#include "WebFrame.h"
#include "WebRuntime.h"
#include "WebValue.h"

namespace cefwebkit {

// The record behind one native function. The script function owns it and its destroy callback
// deletes it; the context merely lists it. Either side can go first: the context's destructor
// clears owner, and a deleted record takes itself off the list.
struct WebContext::Function
{
    std::string name;
    CefRefPtr<CefV8Handler> handler;
    WebContext* owner;
    int id;
};

namespace {

// Reports the page's uncaught errors and console lines natively. The helpers stay in this closure only.
const char kPrepare[] = R"JS((function (report, log) {
    var text = function (a) {
        if (typeof a === 'string') return a;
        if (a instanceof Error) return String(a);
        try { var j = JSON.stringify(a); return j === undefined ? String(a) : j; } catch (e) { return String(a); }
    };
    addEventListener('error', function (e) {
        report(String(e.error instanceof Error ? e.error : e.message), String(e.filename || ''), e.lineno | 0);
    });
    var c = console, map = Array.prototype.map;
    ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
        var original = c[level];
        c[level] = function () {
            log(level, map.call(arguments, text).join(' '));
            return original.apply(c, arguments);
        };
    });
}))JS";

// The natives of the page environment.
class EnvironmentHandler : public CefV8Handler
{
public:
    bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&,
        CefString&) override
    {
        CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
        auto* web = static_cast<WebContext*>(context.get());
        if (!web)
            return false;
        // Both names share this handler and are told apart here. A call with another number of
        // arguments is ignored.
        if (name == "report" && arguments.size() == 3)
            web->reportUncaught(arguments[0]->GetStringValue().ToString(), arguments[1]->GetStringValue().ToString(),
                arguments[2]->GetIntValue());
        else if (name == "log" && arguments.size() == 2)
            WebRuntime::instance()->log(
                "console." + arguments[0]->GetStringValue().ToString(), arguments[1]->GetStringValue().ToString());
        // Reporting yields no value; callNative turns false into undefined.
        return false;
    }
    IMPLEMENT_REFCOUNTING(EnvironmentHandler);
};

std::string exceptionText(JSCException* e)
{
    const char* name = jsc_exception_get_name(e);
    const char* message = jsc_exception_get_message(e);
    // Name and message are joined as "TypeError: x is not defined". Without a name "Error" stands
    // in, and an empty message leaves the name alone.
    std::string text = name ? name : "Error";
    if (message && *message)
        text += std::string(": ") + message;
    return text;
}

} // namespace

WebContext::WebContext(JSCContext* context, CefRefPtr<WebBrowser> browser, CefRefPtr<WebFrame> frame)
    : js_(context)
    , browser_(browser)
    , frame_(frame)
{ }

WebContext::~WebContext()
{
    // Must precede the unrefs below: they can free script functions, whose destroy callback would
    // otherwise edit the list of a context that is being destroyed.
    for (Function* f : functions_)
        f->owner = nullptr;
    // Several of these are made on first use and may still be null.
    for (JSCValue* v : { isDate_, same_, apply_, arrayBufferCtor_, tags_, global_, undefined_ }) {
        if (v)
            g_object_unref(v);
    }
    g_object_unref(js_);
}

bool WebContext::Release() const
{
    if (!refCount_.Release())
        return false;
    const WebContext* self = this;
    // When the renderer has ended, the process is going away and nothing runs in the page any more.
    if (WebRuntime::onRendererThread() || !WebRuntime::post([self] { delete self; }, 0))
        delete self;
    return true;
}

void WebContext::release()
{
    // Set first, so a script function called from now on returns undefined and does not reach its
    // handler.
    released_ = true;
    // The page's functions hold their handlers, and a handler may hold this context and so the whole page: that
    // cycle goes with the document. The handlers go after the loop (one may hold the last other reference).
    std::vector<CefRefPtr<CefV8Handler>> handlers;
    handlers.reserve(functions_.size());
    for (Function* f : functions_)
        handlers.push_back(std::move(f->handler));
}

void WebContext::prepare()
{
    // The page's own constructor, kept before any page script could replace it.
    arrayBufferCtor_ = jsc_context_get_value(js_, "ArrayBuffer");
    // One handler serves both functions; it tells them apart by name.
    CefRefPtr<CefV8Handler> handler = new EnvironmentHandler();
    JSCValue* report = makeFunction("report", handler);
    JSCValue* log = makeFunction("log", handler);
    JSCValue* boot = jsc_context_evaluate(js_, kPrepare, -1);
    // The evaluated source is itself a function; calling it with the two natives installs the
    // error listener and the console wrappers.
    JSCValue* r = jsc_value_function_call(boot, JSC_TYPE_VALUE, report, JSC_TYPE_VALUE, log, G_TYPE_NONE);
    // Leaves no exception pending, so a failure here is not taken for one of a later call.
    takeException();
    g_object_unref(r);
    g_object_unref(boot);
    g_object_unref(report);
    g_object_unref(log);
}

JSCValue* WebContext::makeFunction(const CefString& name, CefRefPtr<CefV8Handler> handler)
{
    // The identifier is what the tag map stores, and it lets functionInfo find this record again.
    auto* f = new Function { name.ToString(), handler, this, ++lastFunctionId_ };
    functions_.push_back(f);
    JSCValue* function = jsc_value_new_function_variadic(
        js_, f->name.c_str(), G_CALLBACK(&WebContext::callNative), f,
        [](gpointer data) {
            auto* fn = static_cast<Function*>(data);
            // Without an owner the context has already gone, and its list with it.
            if (fn->owner) {
                auto& list = fn->owner->functions_;
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if (*it == fn) {
                        list.erase(it);
                        break;
                    }
                }
            }
            delete fn;
        },
        JSC_TYPE_VALUE);
    // Which of our functions a value is, kept where the page cannot reach it.
    if (!tags_) {
        // A weak map does not keep its keys alive, so a tagged function can still be collected. An
        // unknown function gives -1.
        tags_ = jsc_context_evaluate(js_,
            "(function () { var m = new WeakMap(); return { set: function (f, id) { m.set(f, id); },"
            " get: function (f) { var id = m.get(f); return id === undefined ? -1 : id; } }; })()",
            -1);
        takeException();
    }
    JSCValue* set = jsc_value_object_get_property(tags_, "set");
    JSCValue* r = jsc_value_function_call(set, JSC_TYPE_VALUE, function, G_TYPE_INT, f->id, G_TYPE_NONE);
    takeException();
    if (r)
        g_object_unref(r);
    g_object_unref(set);
    // The caller owns this reference and has to drop it.
    return function;
}

JSCValue* WebContext::callNative(GPtrArray* args, gpointer data)
{
    auto* f = static_cast<Function*>(data);
    WebContext* self = f->owner;
    // The script function has outlived its context, so there is nothing left to run in.
    if (!self)
        return nullptr;
    if (self->released_ || !f->handler)
        return self->undefined();
    // Holds the context through the call, as the handler may drop the last other reference to it.
    CefRefPtr<WebContext> keep(self);
    CefV8ValueList arguments;
    arguments.reserve(args ? args->len : 0);
    for (guint i = 0; args && i < args->len; ++i)
        arguments.push_back(WebValue::wrap(static_cast<JSCValue*>(g_ptr_array_index(args, i)), keep));
    // Handlers receive the global object here, whatever this the script used for the call.
    CefRefPtr<CefV8Value> object = self->GetGlobal();
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    WebRuntime* rt = WebRuntime::instance();
    rt->pushContext(keep);
    const bool handled = f->handler->Execute(f->name, object, arguments, retval, exception);
    rt->popContext(self);
    // The exception text counts only when the handler says it handled the call; otherwise the
    // script gets undefined.
    if (handled && !exception.empty()) {
        jsc_context_throw(self->js_, exception.ToString().c_str());
        return self->undefined();
    }
    // A result that cannot be converted for this context also becomes undefined.
    JSCValue* out = handled && retval ? WebValue::toEngine(retval, self) : nullptr;
    return out ? out : self->undefined();
}

// The global object is fetched once and kept. Each call adds a reference that the caller must
// drop, and undefined() works the same way.
JSCValue* WebContext::global()
{
    if (!global_)
        global_ = jsc_context_get_global_object(js_);
    return static_cast<JSCValue*>(g_object_ref(global_));
}

JSCValue* WebContext::undefined()
{
    if (!undefined_)
        undefined_ = jsc_value_new_undefined(js_);
    return static_cast<JSCValue*>(g_object_ref(undefined_));
}

bool WebContext::functionInfo(JSCValue* function, CefString& name, CefRefPtr<CefV8Handler>& handler)
{
    // The tag map is made together with the first native function, so without it no function can
    // be one of ours.
    if (!function || !jsc_value_is_function(function) || !tags_)
        return false;
    JSCValue* get = jsc_value_object_get_property(tags_, "get");
    JSCValue* r = jsc_value_function_call(get, JSC_TYPE_VALUE, function, G_TYPE_NONE);
    takeException();
    const int id = r && jsc_value_is_number(r) ? jsc_value_to_int32(r) : -1;
    if (r)
        g_object_unref(r);
    g_object_unref(get);
    // A function from the page carries -1 and matches no record. After release() a match still
    // gives the name, but the handler is null.
    for (Function* f : functions_) {
        if (f->id == id) {
            name = f->name;
            handler = f->handler;
            return true;
        }
    }
    return false;
}

// Compiles a small script function on first use and keeps it in the given member. The result is
// borrowed: the destructor drops it, so callers must not.
JSCValue* WebContext::helper(JSCValue*& slot, const char* source)
{
    if (!slot) {
        slot = jsc_context_evaluate(js_, source, -1);
        takeException();
    }
    return slot;
}

bool WebContext::isDate(JSCValue* value)
{
    // Reads the type tag of the object, which for a date is "[object Date]".
    JSCValue* fn = helper(isDate_, "(function (v) { return Object.prototype.toString.call(v) === '[object Date]'; })");
    JSCValue* r = jsc_value_function_call(fn, JSC_TYPE_VALUE, value, G_TYPE_NONE);
    const bool yes = r && jsc_value_to_boolean(r);
    takeException();
    if (r)
        g_object_unref(r);
    return yes;
}

bool WebContext::same(JSCValue* a, JSCValue* b)
{
    if (a == b)
        return true;
    // Two different wrappers may still stand for equal values, so the script's own strict
    // comparison decides: 1 equals 1 but not "1".
    JSCValue* fn = helper(same_, "(function (a, b) { return a === b; })");
    JSCValue* r = jsc_value_function_call(fn, JSC_TYPE_VALUE, a, JSC_TYPE_VALUE, b, G_TYPE_NONE);
    const bool yes = r && jsc_value_to_boolean(r);
    takeException();
    if (r)
        g_object_unref(r);
    return yes;
}

JSCValue* WebContext::call(JSCValue* function, JSCValue* self, const std::vector<JSCValue*>& args,
    CefRefPtr<CefV8Exception>& thrown, bool rethrow)
{
    // Remembered because an exception may already be pending from outside; one that is still the
    // same afterwards was not thrown by this call.
    JSCException* before = jsc_context_get_exception(js_);
    JSCValue* result = nullptr;
    if (self) {
        // The library's direct call has no parameter for this, so a call with one goes through the
        // script's apply, with the arguments packed in an array.
        JSCValue* apply = helper(apply_, "(function (f, t, a) { return f.apply(t, a); })");
        // The list has no free function, so the arguments remain the caller's.
        GPtrArray* list = g_ptr_array_new();
        for (JSCValue* a : args)
            g_ptr_array_add(list, a);
        JSCValue* array = jsc_value_new_array_from_garray(js_, list);
        g_ptr_array_unref(list);
        result = jsc_value_function_call(
            apply, JSC_TYPE_VALUE, function, JSC_TYPE_VALUE, self, JSC_TYPE_VALUE, array, G_TYPE_NONE);
        g_object_unref(array);
    } else {
        result = jsc_value_function_callv(
            function, static_cast<guint>(args.size()), args.empty() ? nullptr : const_cast<JSCValue**>(args.data()));
    }
    JSCException* after = jsc_context_get_exception(js_);
    if (after && after != before) {
        // With rethrow the exception stays pending, so the script around this call sees it too.
        thrown = takeException(rethrow);
        if (result)
            g_object_unref(result);
        return nullptr;
    }
    // The caller takes over this reference.
    return result;
}

JSCValue* WebContext::arrayBuffer(const void* data, size_t length)
{
    if (!arrayBufferCtor_)
        return nullptr;
    // The length goes in as a double because a size_t may not fit an int, and a double is what a
    // script number holds.
    JSCValue* buffer
        = jsc_value_constructor_call(arrayBufferCtor_, G_TYPE_DOUBLE, static_cast<double>(length), G_TYPE_NONE);
    if (!buffer || !jsc_value_is_array_buffer(buffer)) {
        // The constructor throws when it cannot provide that many bytes. The exception is cleared
        // and the caller sees just null.
        takeException();
        if (buffer)
            g_object_unref(buffer);
        return nullptr;
    }
    gsize size = 0;
    void* bytes = jsc_value_array_buffer_get_data(buffer, &size);
    // Copies the smaller of the two sizes, so the engine's block is not overrun.
    if (bytes && length)
        std::memcpy(bytes, data, length < size ? length : size);
    // The collector counts the bytes, but left to itself lets a page handed frames keep over a hundred MB of dead
    // ones: past a bound it is told that much was let go, and soon collects.
    arrayBufferBytes_ += length;
    if (arrayBufferBytes_ >= kCollectAfterArrayBufferBytes && frame_ && frame_->frame()) {
        // Counting starts again from zero, so the next collection waits until as many bytes have
        // been handed out once more.
        arrayBufferBytes_ = 0;
        // The frame's script context of the page's own world (the only way to it the library offers).
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        JSGlobalContextRef global = webkit_frame_get_javascript_global_context(frame_->frame());
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (global)
            JSGarbageCollect(global);
    }
    return buffer;
}

CefRefPtr<CefV8Exception> WebContext::takeException(bool keep)
{
    JSCException* e = jsc_context_get_exception(js_);
    if (!e)
        return nullptr;
    const char* uri = jsc_exception_get_source_uri(e);
    // The texts are copied into the result before the exception is cleared, since the strings
    // belong to it.
    CefRefPtr<CefV8Exception> out = new CefV8Exception(
        exceptionText(e), uri ? uri : "", std::string(), static_cast<int>(jsc_exception_get_line_number(e)));
    // Clearing is the default; keep leaves the exception for script further out.
    if (!keep)
        jsc_context_clear_exception(js_);
    return out;
}

void WebContext::reportUncaught(const std::string& message, const std::string& resource, int line)
{
    WebRuntime* rt = WebRuntime::instance();
    // Logged even without a handler or after release. A line reads "Uncaught TypeError: x is not
    // defined (app.js:12)".
    rt->log("error", "Uncaught " + message + " (" + resource + ":" + std::to_string(line) + ")");
    if (!rt->handler() || released_)
        return;
    CefRefPtr<CefV8Exception> exception = new CefV8Exception(message, resource, std::string(), line);
    // The trace holds a single frame built from the reported place, with an empty function name.
    std::vector<CefRefPtr<CefV8StackFrame>> frames { new CefV8StackFrame(std::string(), resource, line) };
    CefRefPtr<CefV8StackTrace> trace = new CefV8StackTrace(frames);
    CefRefPtr<WebContext> me(this);
    rt->pushContext(me);
    rt->handler()->OnUncaughtException(browser_.get(), frame_.get(), me.get(), exception, trace);
    rt->popContext(this);
}

bool WebContext::IsValid()
{
    // Turns false at release(), although the object may live on for as long as someone holds it.
    return !released_;
}

CefRefPtr<CefBrowser> WebContext::GetBrowser()
{
    return browser_.get();
}

CefRefPtr<CefFrame> WebContext::GetFrame()
{
    return frame_.get();
}

CefRefPtr<CefV8Value> WebContext::GetGlobal()
{
    if (released_ || !WebRuntime::onRendererThread())
        return nullptr;
    return new WebValue(global(), this);
}

bool WebContext::Enter()
{
    if (released_ || !WebRuntime::onRendererThread())
        return false;
    // Counted so that Exit pops no more than was pushed here.
    ++entered_;
    WebRuntime::instance()->pushContext(this);
    return true;
}

bool WebContext::Exit()
{
    // The released flag is not tested, so a context released while entered can still be left.
    if (entered_ == 0 || !WebRuntime::onRendererThread())
        return false;
    --entered_;
    WebRuntime::instance()->popContext(this);
    return true;
}

bool WebContext::Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
    CefRefPtr<CefV8Exception>& exception)
{
    if (released_ || !WebRuntime::onRendererThread())
        return false;
    const std::string text = code.ToString();
    const std::string url = script_url.ToString();
    // Compared after the run, as in call(), so an older pending exception does not make this
    // evaluation fail.
    JSCException* before = jsc_context_get_exception(js_);
    CefRefPtr<WebContext> me(this);
    // Current during the run, so native functions called by the script find a context.
    WebRuntime::instance()->pushContext(me);
    // The size is passed along, so the text need not end at its first null character. A start line
    // below 1 becomes 1, and an empty address is passed as null.
    JSCValue* result = jsc_context_evaluate_with_source_uri(js_, text.c_str(), static_cast<gssize>(text.size()),
        url.empty() ? nullptr : url.c_str(), static_cast<guint>(start_line < 1 ? 1 : start_line));
    WebRuntime::instance()->popContext(this);
    JSCException* after = jsc_context_get_exception(js_);
    if (after && after != before) {
        // Only this path sets exception; retval is left as it was.
        exception = takeException();
        if (result)
            g_object_unref(result);
        return false;
    }
    retval = WebValue::wrap(result, me);
    if (result)
        g_object_unref(result);
    return true;
}

} // namespace cefwebkit

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext()
{
    cefwebkit::WebRuntime* rt = cefwebkit::WebRuntime::instance();
    return rt && cefwebkit::WebRuntime::onRendererThread() ? rt->currentContext() : nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext()
{
    // Entered and current context are not kept apart here, so both lookups give the same answer.
    return GetCurrentContext();
}

bool CefV8Context::InContext()
{
    // False off the renderer thread as well, since the lookup gives null there.
    return GetCurrentContext() != nullptr;
}

CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit)
{
    return new CefV8StackTrace();
}
