/*
 * Declares the counting interface and supplies its usual implementation. A class derives from the
 * interface and places IMPLEMENT_REFCOUNTING in its body, which adds a CefRefCount member and the
 * four overrides; smart pointers then drive AddRef and Release, and the Release that drops the
 * last reference deletes the object.
 */
#pragma once

#include <atomic>

#include "include/base/cef_logging.h"
#include "include/base/cef_macros.h"
#include "include/internal/cef_ptr.h"
#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// Every object of the engine's API is reference counted with a thread-safe count.
class CefBaseRefCounted
{
public:
    // These are const so that references to const objects can be counted too.
    virtual void AddRef() const = 0;
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;
    virtual bool HasAtLeastOneRef() const = 0;

protected:
    // Protected, so code outside cannot delete through the interface and bypass the count; virtual
    // for classes derived further.
    virtual ~CefBaseRefCounted() = default;
};

// The count behind IMPLEMENT_REFCOUNTING.
class CefRefCount
{
public:
    CefRefCount() = default;
    // Relaxed order is enough for adding, because the caller already holds the object; the
    // decrement does the synchronising, so the deleting thread sees the other owners' earlier
    // writes.
    void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference.
    bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    // Acquire pairs with the release half of the decrement: a thread that reads 1 also sees what
    // former owners wrote before letting go.
    bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
    bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) > 0; }

private:
    // Starts at 0, not 1: the first smart pointer adds the first reference. Mutable because the
    // counting methods are const.
    mutable std::atomic<int> count_ { 0 };
    DISALLOW_COPY_AND_ASSIGN(CefRefCount);
};

// With two references, the first Release finds 2 and returns false; the second finds 1, deletes
// the object and returns true. Nothing may touch members after the delete, as the count dies with
// the object. Deleting as ClassName from inside the class lets its destructor be private. The text
// ends without a semicolon, which the user supplies, and leaves the access at private for whatever
// follows.
#define IMPLEMENT_REFCOUNTING(ClassName)                                                                               \
public:                                                                                                                \
    void AddRef() const override                                                                                       \
    {                                                                                                                  \
        ref_count_.AddRef();                                                                                           \
    }                                                                                                                  \
    bool Release() const override                                                                                      \
    {                                                                                                                  \
        if (ref_count_.Release()) {                                                                                    \
            delete static_cast<const ClassName*>(this);                                                                \
            return true;                                                                                               \
        }                                                                                                              \
        return false;                                                                                                  \
    }                                                                                                                  \
    bool HasOneRef() const override                                                                                    \
    {                                                                                                                  \
        return ref_count_.HasOneRef();                                                                                 \
    }                                                                                                                  \
    bool HasAtLeastOneRef() const override                                                                             \
    {                                                                                                                  \
        return ref_count_.HasAtLeastOneRef();                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    CefRefCount ref_count_

// Expands to a declaration without effect, so the semicolon after its use stays valid; it adds no
// lock.
#define IMPLEMENT_LOCKING(ClassName) static_assert(true, "")
