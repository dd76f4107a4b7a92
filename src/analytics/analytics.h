#pragma once

#include "analytics/app.h"

#include <QVariantMap>

#include <chrono>

namespace analytics {

/// Posted when the client has been started with a key.
inline const QString kGotAppkeyNotification = QStringLiteral("rdGotAppkeyNotification");

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

/// Usage statistics: sessions, events and page views, sent to the log service.
///
/// Starting and the settings belong to the main thread. Events, pages, the location and the profile
/// may be reported from any thread; those calls only queue the work, and never wait. A text that is
/// all white space counts as empty.
struct Analytics {
    using Duration = std::chrono::milliseconds;

    /// From now on each time that the application is active is a session. Without a key it only
    /// logs. An empty channel leaves the one that is set.
    static void startWithAppkey(const QString &appKey,
                                ReportPolicy reportPolicy = ReportPolicy::AtLaunch,
                                const QString &channelId = {});
    /// Begins a session, as becoming active does.
    static void startSession();

    /// An empty text is ignored by these three.
    static void setAppVersion(const QString &version);
    static void setWrapperType(const QString &type, const QString &wrapperVersion = {});
    static void setWrapperVersion(const QString &version);

    /// On unless it is switched off before the start.
    static void setCrashReportEnabled(bool enabled);
    static void setLogEnabled(bool enabled);
    static void setBackgroundTaskEnabled(bool enabled);
    static void setEncryptEnabled(bool enabled);
    /// For `ReportPolicy::Interval`. Less than 90 seconds is refused.
    static void setLogSendInterval(double seconds);
    /// The longest that a client that was silent for weeks delays its upload; at most 1,800.
    static void setLatency(int seconds);

    /// An event's id has at most 128 bytes, and one that lasted two hours or more is dropped. So
    /// are those beyond 5,000 in eight hours.
    static void event(const QString &id, const QString &label = {}, qint64 acc = 1);
    static void event(const QString &id, qint64 acc);
    static void event(const QString &id, Duration durations);
    static void event(const QString &id, const QString &label, Duration durations);

    /// One to ten attributes, all texts; further ones are dropped. Names are cut to 128 bytes and
    /// values to 256. The names "id", "ts" and "du" void the event.
    static void event(const QString &id, const QVariantMap &attributes);
    static void event(const QString &id, const QVariantMap &attributes, int counter);
    static void event(const QString &id, const QVariantMap &attributes, Duration durations);

    /// An end belongs to the latest begin with the same id and label, or id and key.
    static void beginEvent(const QString &id, const QString &label = {});
    static void endEvent(const QString &id, const QString &label = {});
    static void beginEvent(const QString &id, const QString &primarykey,
                           const QVariantMap &attributes);
    static void endEventWithPrimarykey(const QString &id, const QString &primarykey);

    /// A view of less than a second is not counted.
    static void logPageView(const QString &name, int seconds);
    static void beginLogPageView(const QString &name);
    static void endLogPageView(const QString &name);

    /// Goes with the next session that ends. A coordinate of exactly 0 is taken for a mistake.
    static void setLatitude(double latitude, double longitude);
    static void setLocation(const Coordinate &location);

    /// A change of user ends the session and begins another. The id has at most 64 UTF-16 units and
    /// the provider 32.
    static void profileSignInWithPUID(const QString &puid, const QString &provider = {});
    static void profileSignOff();
};

} // namespace analytics
