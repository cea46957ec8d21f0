#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "include/base/cef_callback.h"

namespace base {

namespace internal {

// Functor and bound arguments (copied); further arguments are appended at the call.
template <typename F, typename... Bound> class BindState
{
public:
    BindState(F f, Bound... bound)
        : f_(std::move(f))
        , bound_(std::move(bound)...)
    { }

    template <typename... Unbound> decltype(auto) operator()(Unbound&&... unbound) const
    {
        return std::apply(
            [&](const auto&... bound) -> decltype(auto) {
                return std::invoke(f_, bound..., std::forward<Unbound>(unbound)...);
            },
            bound_);
    }

private:
    F f_;
    std::tuple<Bound...> bound_;
};

} // namespace internal

// base::Bind(&Function, args...) or base::Bind(&Class::Method, object, args...).
template <typename F, typename... Args>
internal::BindState<std::decay_t<F>, std::decay_t<Args>...> Bind(F&& f, Args&&... args)
{
    return internal::BindState<std::decay_t<F>, std::decay_t<Args>...>(std::forward<F>(f), std::forward<Args>(args)...);
}

} // namespace base
