#pragma once

#include <memory>
#include <utility>

namespace qq {

/// The client's delegates are structs of optional functions, which it holds weakly. This calls one
/// of those functions, and is false when the delegate is gone or lacks it. The delegate stays alive
/// during the call, so the function may destroy whatever owns it.
template <typename Delegate, typename Operation, typename... Arguments>
bool tell(const std::weak_ptr<Delegate> &delegate, Operation operation, Arguments &&...arguments) {
    const auto held = delegate.lock();
    if (!held || !((*held).*operation))
        return false;
    ((*held).*operation)(std::forward<Arguments>(arguments)...);
    return true;
}

/// The delegate's answer, or `fallback` when it is gone or lacks the function.
template <typename Answer, typename Delegate, typename Operation, typename... Arguments>
Answer ask(Answer fallback, const std::weak_ptr<Delegate> &delegate, Operation operation,
           Arguments &&...arguments) {
    const auto held = delegate.lock();
    if (!held || !((*held).*operation))
        return fallback;
    return ((*held).*operation)(std::forward<Arguments>(arguments)...);
}

/// Whether the delegate is alive and has the function.
template <typename Delegate, typename Operation>
bool answers(const std::weak_ptr<Delegate> &delegate, Operation operation) {
    const auto held = delegate.lock();
    return held && (*held).*operation;
}

} // namespace qq
