/*
 * Assertions that the caller is on a particular engine thread, and a deleter that moves
 * destruction to a chosen thread by posting a task that owns the pointer.
 */
#pragma once

#include "include/base/cef_logging.h"
#include "include/cef_task.h"

#define CEF_REQUIRE_UI_THREAD() DCHECK(CefCurrentlyOn(TID_UI))
#define CEF_REQUIRE_IO_THREAD() DCHECK(CefCurrentlyOn(TID_IO))
#define CEF_REQUIRE_FILE_THREAD() DCHECK(CefCurrentlyOn(TID_FILE))
#define CEF_REQUIRE_RENDERER_THREAD() DCHECK(CefCurrentlyOn(TID_RENDERER))

// Deleter that deletes on a given engine thread (at once when already there).
template <CefThreadId thread> struct CefDeleteOnThread
{
    template <typename T> static void Destruct(const T* x)
    {
        if (CefCurrentlyOn(thread)) {
            delete x;
        } else {
            struct DeleteTask : public CefTask
            {
                explicit DeleteTask(const T* p)
                    : p_(p)
                { }
                void Execute() override { delete p_; }
                const T* p_;
                IMPLEMENT_REFCOUNTING(DeleteTask);
            };
            // A refused post means Execute will not run, so the object is deleted here instead of
            // leaking. Destroying the unrun task does not delete it a second time, because only
            // Execute touches p_.
            if (!CefPostTask(thread, new DeleteTask(x)))
                delete x;
        }
    }
};
