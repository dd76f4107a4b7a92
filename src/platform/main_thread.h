#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace platform {

bool isMainThread();

/// Queues `work` on the main thread, also when called there. Any thread.
void callLater(std::function<void()> work);

/// As above, but `work` is dropped if `context`, an object of the main thread, is gone by then.
void callLater(QObject *context, std::function<void()> work);

/// Runs `work` at once on the main thread, and queues it from any other.
void callOnMainThread(std::function<void()> work);

/// Wraps `function` so that it does nothing once `context` is gone. The result may be carried
/// through other threads, but is called on the context's.
template <typename Function>
auto guarded(QObject *context, Function function) {
    return [guard = QPointer<QObject>(context),
            function = std::move(function)](auto &&...arguments) mutable {
        if (guard)
            function(std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace platform
