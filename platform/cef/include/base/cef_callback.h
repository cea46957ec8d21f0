/*
 * Wraps std::function in the engine's callback interface, so that bound functors and lambdas pass
 * as one type.
 */
#pragma once

#include <functional>
#include <utility>

namespace base {

template <typename Signature> class Callback;

// A copyable, possibly empty callable of the engine's task API.
template <typename R, typename... Args> class Callback<R(Args...)>
{
public:
    Callback() = default;
    // Excluding Callback itself leaves copies to the copy constructor instead of nesting them.
    template <typename F,
        typename = std::enable_if_t<!std::is_same<std::decay_t<F>, Callback>::value
            && std::is_invocable_r<R, F&, Args...>::value>>
    Callback(F&& f)
        : run_(std::forward<F>(f))
    { }

    R Run(Args... args) const { return run_(std::forward<Args>(args)...); }
    bool is_null() const { return !run_; }
    void Reset() { run_ = nullptr; }
    // std::function targets cannot be compared, so only two empty callbacks are equal.
    bool Equals(const Callback& other) const { return !run_ && !other.run_; }

private:
    std::function<R(Args...)> run_;
};

typedef Callback<void()> Closure;

} // namespace base
