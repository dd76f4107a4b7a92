#pragma once

#include "analytics/core/records.h"

#include <chrono>

namespace analytics {

/// Checks what the application reports, and queues it as work events. Durations are milliseconds.
/// Any thread.
struct AnalyticsEvent {
    /// Not empty, and at most 128 bytes long.
    static bool validEventID(const QString &id);

    static void eventJob(const QString &id, const QString &label, qint64 acc, qint64 du);
    static void event(const QString &id, const QString &label = {}, qint64 acc = 1) {
        eventJob(id, label, acc, 0);
    }
    static void event(const QString &id, qint64 acc) { eventJob(id, {}, acc, 0); }
    static void event(const QString &id, std::chrono::milliseconds durations) {
        eventJob(id, {}, 1, durations.count());
    }
    static void event(const QString &id, const QString &label,
                      std::chrono::milliseconds durations) {
        eventJob(id, label, 1, durations.count());
    }
    static void beginEvent(const QString &id, const QString &label);
    static void endEvent(const QString &id, const QString &label);

    static void event(const QString &id, const QVariantMap &attributes, qint32 durations = 0);
    static void gameEvent(const QString &id, const QVariantMap &attributes, qint32 durations = 0);
    static void beginEvent(const QString &id, const QString &primarykey,
                           const QVariantMap &attributes);
    static void endEventWithPrimarykey(const QString &id, const QString &primarykey);

    static void logPageView(const QString &name, int seconds);
    static void beginLogPageView(const QString &name);
    static void endLogPageView(const QString &name);
};

} // namespace analytics
