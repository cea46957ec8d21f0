/*
 * Gives callers a handle on a script context that they may keep after the context has ended. The
 * handle holds its state weakly and locks it for the length of a call, so a call that needs an
 * ended context answers null or false. Calls that reach the engine also need the renderer thread.
 * Enter and Exit push and pop the handle on the runtime, which the static lookups at the end ask
 * for the current and the entered context.
 */
#include "V8ContextImpl.h"

#include <QJSEngine>

#include "ContextState.h"
#include "PageBrowser.h"
#include "PageFrame.h"
#include "Runtime.h"
#include "V8ValueImpl.h"

namespace cefhost {

V8ContextImpl::V8ContextImpl(const std::shared_ptr<ContextState>& state)
    : state_(state)
    , serial_(state->serial())
{ }

CefRefPtr<CefBrowser> V8ContextImpl::GetBrowser()
{
    auto state = state_.lock();
    return state && state->frame() ? state->frame()->browser()->wrapper() : nullptr;
}

CefRefPtr<CefFrame> V8ContextImpl::GetFrame()
{
    auto state = state_.lock();
    return state && state->frame() ? state->frame()->wrapper() : nullptr;
}

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal()
{
    auto state = state_.lock();
    if (!state || !Runtime::onRendererThread())
        return nullptr;
    return V8ValueImpl::wrap(state->engine()->globalObject(), state);
}

bool V8ContextImpl::Enter()
{
    if (state_.expired() || !Runtime::onRendererThread())
        return false;
    ++entered_;
    Runtime::current()->pushContext(this);
    return true;
}

bool V8ContextImpl::Exit()
{
    // The count is checked here and not the state, so a context that ended after Enter can still
    // be popped. An Exit without its Enter is refused.
    if (entered_ == 0 || !Runtime::onRendererThread())
        return false;
    --entered_;
    Runtime::current()->popContext(this);
    return true;
}

bool V8ContextImpl::IsSame(CefRefPtr<CefV8Context> that)
{
    auto* other = static_cast<V8ContextImpl*>(that.get());
    // The serial was copied from the state at construction, so handles still compare after their
    // context has ended.
    return other && other->serial_ == serial_;
}

bool V8ContextImpl::Eval(const CefString& code, const CefString& script_url, int start_line,
    CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception)
{
    auto state = state_.lock();
    if (!state || !Runtime::onRendererThread())
        return false;
    QJSValue result;
    ScriptError error;
    const QString url = QString::fromStdString(script_url.ToString());
    if (!state->evaluate(QString::fromStdString(code.ToString()), url, start_line, result, error)) {
        // The error goes to exception and retval stays as it was. The early return above sets
        // neither.
        exception
            = new CefV8Exception(error.message.toStdString(), error.resource.toStdString(), std::string(), error.line);
        return false;
    }
    retval = V8ValueImpl::wrap(result, state);
    return true;
}

} // namespace cefhost

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext()
{
    cefhost::Runtime* rt = cefhost::Runtime::current();
    return rt && cefhost::Runtime::onRendererThread() ? rt->currentContext() : nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext()
{
    cefhost::Runtime* rt = cefhost::Runtime::current();
    return rt && cefhost::Runtime::onRendererThread() ? rt->enteredContext() : nullptr;
}

bool CefV8Context::InContext()
{
    return GetCurrentContext() != nullptr;
}

CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit)
{
    return new CefV8StackTrace();
}
