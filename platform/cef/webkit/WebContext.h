#pragma once

#include <jsc/jsc.h>
#include <string>
#include <vector>

#include "include/cef_v8.h"

namespace cefwebkit {

class WebBrowser;
class WebFrame;

// A script context: the main world of one document of one frame, over its JSCContext. Made when the frame's window
// object is cleared, released when the frame navigates again or goes away. Used on the renderer thread; a
// reference may be released on any thread.
class WebContext : public CefV8Context
{
public:
    WebContext(JSCContext* context, CefRefPtr<WebBrowser> browser, CefRefPtr<WebFrame> frame);
    ~WebContext() override;

    JSCContext* js() const { return js_; }
    bool released() const { return released_; }
    // After OnContextReleased: Enter fails, the context's objects are no longer valid.
    void release();

    // Installs what the page environment needs (uncaught errors, console lines) before any page script runs.
    void prepare();

    // A page function with a native handler.
    JSCValue* makeFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);
    bool functionInfo(JSCValue* function, CefString& name, CefRefPtr<CefV8Handler>& handler);
    // Helpers made once per context from script; each returns a new reference.
    bool isDate(JSCValue* value);
    bool same(JSCValue* a, JSCValue* b);
    // Calls function with receiver self (may be null); the exception, when one was thrown, goes to thrown and
    // the context's pending exception is cleared unless rethrow.
    JSCValue* call(JSCValue* function, JSCValue* self, const std::vector<JSCValue*>& args,
        CefRefPtr<CefV8Exception>& thrown, bool rethrow);
    JSCValue* arrayBuffer(const void* data, size_t length);
    // A new reference to undefined (like the page's global object, wrapped once per context).
    JSCValue* undefined();
    // The pending exception of the context as an engine exception, cleared unless keep.
    CefRefPtr<CefV8Exception> takeException(bool keep = false);
    void reportUncaught(const std::string& message, const std::string& resource, int line);

    bool IsValid() override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefFrame> GetFrame() override;
    CefRefPtr<CefV8Value> GetGlobal() override;
    bool Enter() override;
    bool Exit() override;
    bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
    bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
        CefRefPtr<CefV8Exception>& exception) override;

private:
    struct Function;
    static JSCValue* callNative(GPtrArray* args, gpointer data);
    JSCValue* helper(JSCValue*& slot, const char* source);
    JSCValue* global();

    JSCContext* js_;
    CefRefPtr<WebBrowser> browser_;
    CefRefPtr<WebFrame> frame_;
    bool released_ = false;
    int entered_ = 0;
    JSCValue* isDate_ = nullptr;
    JSCValue* same_ = nullptr;
    JSCValue* apply_ = nullptr;
    JSCValue* arrayBufferCtor_ = nullptr;
    JSCValue* tags_ = nullptr;
    // The page's global object and undefined, wrapped once: every native call hands both out.
    JSCValue* global_ = nullptr;
    JSCValue* undefined_ = nullptr;
    size_t arrayBufferBytes_ = 0; // made by arrayBuffer() since the collector was last told
    int lastFunctionId_ = 0;
    std::vector<Function*> functions_;

public:
    // Counted like every engine object, but the last reference released on another thread hands the context to
    // the renderer thread to go there: its functions may be running in the page meanwhile.
    void AddRef() const override { refCount_.AddRef(); }
    bool Release() const override;
    bool HasOneRef() const override { return refCount_.HasOneRef(); }
    bool HasAtLeastOneRef() const override { return refCount_.HasAtLeastOneRef(); }

private:
    CefRefCount refCount_;
};

} // namespace cefwebkit
