#pragma once

#include "include/cef_base.h"

// A unit of work run on an engine thread.
class CefTask : public virtual CefBaseRefCounted
{
public:
    virtual void Execute() = 0;
};

// In a renderer process only TID_RENDERER exists: tasks for other threads are refused (false).
bool CefCurrentlyOn(CefThreadId threadId);
// Tasks posted from one thread run in the order they were posted. False when the thread is not running.
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms);
// Ours: runs when the thread has nothing more urgent (the engine's own messages, timers and collector go first), in
// posting order among such tasks; for work that comes without end, as frames, so that it never starves the engine.
bool CefPostIdleTask(CefThreadId threadId, CefRefPtr<CefTask> task);

// Posts to one engine thread.
class CefTaskRunner : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefTaskRunner> GetForCurrentThread();
    static CefRefPtr<CefTaskRunner> GetForThread(CefThreadId threadId) { return new CefTaskRunner(threadId); }

    bool IsSame(CefRefPtr<CefTaskRunner> that) const { return that && that->thread_ == thread_; }
    bool BelongsToCurrentThread() const { return CefCurrentlyOn(thread_); }
    bool BelongsToThread(CefThreadId threadId) const { return thread_ == threadId; }
    bool PostTask(CefRefPtr<CefTask> task) { return CefPostTask(thread_, task); }
    bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms)
    {
        return CefPostDelayedTask(thread_, task, delay_ms);
    }

private:
    explicit CefTaskRunner(CefThreadId threadId)
        : thread_(threadId)
    { }
    CefThreadId thread_;
    IMPLEMENT_REFCOUNTING(CefTaskRunner);
};
