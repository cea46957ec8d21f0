#pragma once

#include <QJSValue>
#include <QString>
#include <memory>
#include <vector>

#include "include/cef_v8.h"

class QJSEngine;

namespace cefhost {

class PageBindings;
class PageFrame;

struct ScriptError
{
    QString message;
    QString resource;
    int line = 0;
};

// One script context: its own engine (global scope), the page environment (window, console, timers, location,
// document) and the native functions made in it. Lives on the renderer thread; owned by its frame.
class ContextState : public std::enable_shared_from_this<ContextState>
{
public:
    explicit ContextState(PageFrame* frame);
    ~ContextState();

    // Builds the environment; call once right after construction.
    void init();

    QJSEngine* engine() const { return engine_.get(); }
    PageFrame* frame() const { return frame_; }
    uint64_t serial() const { return serial_; }
    CefRefPtr<CefV8Context> wrapper() const { return wrapper_; }

    QJSValue makeFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);
    // The name and handler of a function made by makeFunction.
    bool functionInfo(const QJSValue& function, CefString& name, CefRefPtr<CefV8Handler>& handler) const;
    bool isArrayBuffer(const QJSValue& value) const;
    // An ArrayBuffer of that many bytes was made from native memory. The engine's collector does not count such
    // bytes, so a page handed many (frames) would keep them until its own heap grows: past a bound since the last
    // collection, one runs after the current task.
    void madeArrayBuffer(size_t bytes);

    // Calls function; false with the error when it threw.
    bool invoke(
        const QJSValue& function, const QJSValue& self, const QJSValueList& args, QJSValue& result, ScriptError& error);
    bool evaluate(const QString& code, const QString& url, int line, QJSValue& result, ScriptError& error);
    // Runs a script of the page; an exception it leaves is reported as uncaught.
    void runScript(const QString& code, const QString& url, int line);
    void reportUncaught(const ScriptError& error);

    // Native side of a page function call.
    QJSValue callNative(int id, const QJSValue& self, const QJSValue& args);

private:
    friend class PageBindings;

    struct Function
    {
        CefString name;
        CefRefPtr<CefV8Handler> handler;
    };

    ScriptError errorOf(const QJSValue& thrown, const QString& url, int line) const;

    PageFrame* frame_;
    uint64_t serial_;
    std::unique_ptr<QJSEngine> engine_;
    PageBindings* bindings_ = nullptr;
    mutable QJSValue make_;
    mutable QJSValue idOf_;
    mutable QJSValue call_;
    mutable QJSValue isArrayBuffer_;
    std::vector<Function> functions_;
    CefRefPtr<CefV8Context> wrapper_;
    size_t arrayBufferBytes_ = 0; // made since the last collection
    bool collecting_ = false; // a collection is posted
};

} // namespace cefhost
