#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

/// The notification centre: named events between parts that do not know each other.
namespace platform {

struct Notification {
    QString name;
    /// Only identifies the poster, which may be of any type.
    const void *sender = nullptr;
    QVariantMap userInfo;
};

/// Calls `handler` for each notification of this name for as long as `observer` lives. Any thread.
void observe(const QString &name, QObject *observer,
             std::function<void(const Notification &)> handler);

/// Ends `observer`'s interest in `name`, or in everything.
void stopObserving(QObject *observer, const QString &name = {});

/// Calls the handlers before it returns, on the caller's thread, in the order they were added.
void postNotification(const QString &name, const void *sender = nullptr,
                      const QVariantMap &userInfo = {});

} // namespace platform
