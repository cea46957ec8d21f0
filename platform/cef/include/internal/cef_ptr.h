/*
 * Gives scoped_refptr the API's own pointer name; counting stays entirely in the base class, to
 * which every constructor and assignment forwards.
 */
#pragma once

#include "include/base/cef_ref_counted.h"

// Reference-counted pointer of the engine's API.
template <class T> class CefRefPtr : public scoped_refptr<T>
{
public:
    typedef scoped_refptr<T> parent;

    CefRefPtr() = default;
    // Not explicit, so a function can return a new object or nullptr directly as a reference.
    CefRefPtr(T* p)
        : parent(p)
    { }
    CefRefPtr(const scoped_refptr<T>& r)
        : parent(r)
    { }
    CefRefPtr(const CefRefPtr& r)
        : parent(r)
    { }
    CefRefPtr(CefRefPtr&& r) noexcept
        : parent(std::move(r))
    { }
    // Takes a pointer to another type when U* converts to T*, as from derived to base.
    template <typename U>
    CefRefPtr(const scoped_refptr<U>& r)
        : parent(r)
    { }
    template <typename U>
    CefRefPtr(scoped_refptr<U>&& r) noexcept
        : parent(std::move(r))
    { }

    // Spelled out because declaring move operations removes the implicit copy assignment.
    CefRefPtr& operator=(const CefRefPtr& r)
    {
        parent::operator=(r);
        return *this;
    }
    CefRefPtr& operator=(CefRefPtr&& r) noexcept
    {
        parent::operator=(std::move(r));
        return *this;
    }
    CefRefPtr& operator=(T* p)
    {
        parent::operator=(p);
        return *this;
    }
};

// A pointer handed in for the duration of one call only.
template <class T> using CefRawPtr = T*;
