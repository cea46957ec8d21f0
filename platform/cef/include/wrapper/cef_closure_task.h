/*
 * Adapts base::Closure callbacks to the CefTask interface so that bound functions can be posted to
 * engine threads. The posting overloads here wrap the closure in a task and pass it to the
 * overloads of the same name that take a task.
 */
#pragma once

#include "include/base/cef_bind.h"
#include "include/base/cef_callback.h"
#include "include/cef_task.h"

namespace cefinternal {

class CefClosureTask : public CefTask
{
public:
    explicit CefClosureTask(const base::Closure& closure)
        : closure_(closure)
    { }
    void Execute() override
    {
        if (!closure_.is_null())
            closure_.Run();
        // Dropping the closure right after the run releases its bound arguments on this thread,
        // not wherever the last task reference goes away. A second Execute then finds it null and
        // does nothing.
        closure_.Reset();
    }

private:
    base::Closure closure_;
    IMPLEMENT_REFCOUNTING(CefClosureTask);
};

} // namespace cefinternal

inline CefRefPtr<CefTask> CefCreateClosureTask(const base::Closure& closure)
{
    return new cefinternal::CefClosureTask(closure);
}

inline bool CefPostTask(CefThreadId threadId, const base::Closure& closure)
{
    // The argument is now a task pointer, so overload resolution picks the task version and this
    // does not call itself.
    return CefPostTask(threadId, CefCreateClosureTask(closure));
}

inline bool CefPostIdleTask(CefThreadId threadId, const base::Closure& closure)
{
    return CefPostIdleTask(threadId, CefCreateClosureTask(closure));
}

inline bool CefPostDelayedTask(CefThreadId threadId, const base::Closure& closure, int64 delay_ms)
{
    return CefPostDelayedTask(threadId, CefCreateClosureTask(closure), delay_ms);
}
