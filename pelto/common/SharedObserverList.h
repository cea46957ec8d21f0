#pragma once
#include <list>

// Observers held by shared pointers (std::shared_ptr or a scoped reference), in insertion order. Entries are
// compared by the object they point to. No lock: the owner uses it from one thread and skips empty entries
// while walking observer_list_.
template <typename T> class SharedObserverList
{
public:
    SharedObserverList() = default;

    void AddObserver(const T& observer)
    {
        if (!HasObserver(observer))
            observer_list_.push_back(observer);
    }

    bool HasObserver(const T& observer) const
    {
        if (!observer)
            return false;
        for (const T& entry : observer_list_) {
            if (entry && &*entry == &*observer)
                return true;
        }
        return false;
    }

    void Clear() { observer_list_.clear(); }

    std::list<T> observer_list_;
};
