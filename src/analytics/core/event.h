#pragma once

#include "analytics/core/records.h"

namespace analytics {

/// Checks what the application reports, and queues it as work events. Durations are milliseconds.
/// Any thread.
struct AnalyticsEvent {
    /// Not empty, and at most 128 bytes long.
    static bool validEventID(const QString &id);

    static void eventJob(const QString &id, const QString &label, qint64 acc, qint64 du);
    static void beginEvent(const QString &id, const QString &label);
    static void endEvent(const QString &id, const QString &label);

    static void keyedEvent(const QString &id, const QVariantMap &attributes, qint32 durations = 0);
    static void gameEvent(const QString &id, const QVariantMap &attributes, qint32 durations = 0);
    static void beginKeyedEvent(const QString &id, const QString &primarykey,
                                const QVariantMap &attributes);
    static void endKeyedEvent(const QString &id, const QString &primarykey);

    static void logPageView(const QString &name, int seconds);
    static void beginLogPageView(const QString &name);
    static void endLogPageView(const QString &name);
};

} // namespace analytics
