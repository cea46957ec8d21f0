/*
 * An intrusive smart pointer: the count lives in the object, so a raw pointer can be wrapped again
 * at any time without a second count arising. Copies add a reference, moves and swaps pass one
 * along, and destruction gives one back.
 */
#pragma once

#include <cstddef>
#include <utility>

// Reference to an object with AddRef()/Release(): the object lives while a reference holds it.
template <class T> class scoped_refptr
{
public:
    typedef T element_type;

    scoped_refptr() = default;
    // Takes a reference of its own, so a new object with count 0 goes to 1.
    scoped_refptr(T* p)
        : ptr_(p)
    {
        if (ptr_)
            ptr_->AddRef();
    }
    scoped_refptr(const scoped_refptr& r)
        : scoped_refptr(r.ptr_)
    { }
    template <class U>
    scoped_refptr(const scoped_refptr<U>& r)
        : scoped_refptr(r.get())
    { }
    // The source is emptied, so its destructor releases nothing.
    scoped_refptr(scoped_refptr&& r) noexcept
        : ptr_(r.ptr_)
    {
        r.ptr_ = nullptr;
    }
    template <class U>
    scoped_refptr(scoped_refptr<U>&& r) noexcept
        : ptr_(r.release_unchecked())
    { }
    ~scoped_refptr()
    {
        if (ptr_)
            ptr_->Release();
    }

    T* get() const { return ptr_; }
    operator T*() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    T* operator->() const { return ptr_; }

    scoped_refptr& operator=(T* p)
    {
        // AddRef comes before the old Release: assigning the same pointer would otherwise drop the
        // last reference and delete the object.
        if (p)
            p->AddRef();
        T* old = ptr_;
        ptr_ = p;
        if (old)
            old->Release();
        return *this;
    }
    scoped_refptr& operator=(const scoped_refptr& r) { return *this = r.ptr_; }
    template <class U> scoped_refptr& operator=(const scoped_refptr<U>& r) { return *this = r.get(); }
    scoped_refptr& operator=(scoped_refptr&& r) noexcept
    {
        // The temporary takes r's pointer and leaves with the old one, releasing it; a self-move
        // gets its pointer back.
        scoped_refptr(std::move(r)).swap(*this);
        return *this;
    }
    template <class U> scoped_refptr& operator=(scoped_refptr<U>&& r) noexcept
    {
        scoped_refptr(std::move(r)).swap(*this);
        return *this;
    }

    // Exchanges pointers without touching either count.
    void swap(T** pp)
    {
        T* p = ptr_;
        ptr_ = *pp;
        *pp = p;
    }
    void swap(scoped_refptr& r) { swap(&r.ptr_); }

    // Hands the reference over without releasing it (for the converting moves).
    T* release_unchecked()
    {
        T* p = ptr_;
        ptr_ = nullptr;
        return p;
    }

private:
    T* ptr_ = nullptr;
};

template <typename T> scoped_refptr<T> make_scoped_refptr(T* t)
{
    return scoped_refptr<T>(t);
}
