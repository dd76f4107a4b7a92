#pragma once

#include "wechat/metrics/records.h"

#include <QStringList>

namespace platform {
class SerialQueue;
}

namespace wechat::metrics {

class Session;

/// Under which key an event is reported, and whether it skips the report strategy.
struct Delivery {
    /// Absent for the key that the module was started with.
    Text appkey;
    bool isRealTime = false;
};

struct Exception {
    QString description;
    QStringList callStackSymbols;
};

/// Usage statistics for WeChat's service. Start on the main thread; report from any.
///
/// Reporting only queues: it does no I/O and tells of no failure. What it refuses is in the debug
/// log. Nothing is reported while `statEnable` is off; and only the direct page views and sessions
/// before the start, or after the service has forbidden reporting.
namespace WXMetrics {

/// Opens the store, applies what the service has configured, and begins a session. A further key is
/// added to those there are, after a "|".
void startWithAppkey(const QString &appkey);
/// Switches the statistics off instead if this module is older than `checkedSdkVersion`.
bool startWithAppkey(const QString &appkey, const QString &checkedSdkVersion);

/// Sends about `count` stored events, or all for -1.
void commitCachedStats(qint32 count);
/// Begins a session unless one has been active lately.
void startNewSession(bool isRealTime = false);
/// Makes the session count as idle, so that the next occasion begins a new one.
void stopSession();
QString getMetricsUDID();

/// The session, made on first use.
Session &getInstance();
/// The queue on which the report strategy runs.
platform::SerialQueue &getTaskQueue();
/// The module catches no crashes: this does nothing.
void handleCrashReport();

/// What the application's notifications do once the module has started: each ends the page on the
/// screen or begins a session as the moment calls for. At termination, the events on their way are
/// handed on and the store closes.
void onWillApplicationResignActive();
void onDidApplicationBecomeActive();
void onWillApplicationEnterBackground();
void onWillApplicationEnterForeground();
void onWillApplicationWillTerminate();

/// Kept for callers; nothing in this module reads it.
Text keyForKeyChain();
void setKeyForKeyChain(const Text &key);

/// The page on the screen. Its time stops while the application is not active.
void trackPageViewBegin(const QString &page, const Text &appkey = {});
void trackPageViewEnd(const QString &page, const Delivery &delivery = {});
/// A page whose time simply runs from its beginning to its end.
void trackDirectPageViewBegin(const QString &page, const Text &appkey = {});
void trackDirectPageViewEnd(const QString &page, const Delivery &delivery = {});

void trackError(const QString &error, const Delivery &delivery = {});
void trackException(const Exception &exception, const Delivery &delivery = {});

using Args = std::optional<QVariantList>;
using Props = std::optional<QVariantMap>;

/// An end finds its beginning by the id and the values together.
void trackCustomEvent(const QString &eventId, const Args &args, const Delivery &delivery = {});
void trackCustomEventBegin(const QString &eventId, const Args &args, const Text &appkey = {});
void trackCustomEventEnd(const QString &eventId, const Args &args, const Delivery &delivery = {});

void trackCustomKeyValueEvent(const QString &eventId, const Props &props,
                              const Delivery &delivery = {});
void trackCustomKeyValueEventBegin(const QString &eventId, const Props &props,
                                   const Text &appkey = {});
void trackCustomKeyValueEventEnd(const QString &eventId, const Props &props,
                                 const Delivery &delivery = {});
void trackCustomKeyValueEventDuration(quint32 seconds, const QString &eventId, const Props &props,
                                      const Delivery &delivery = {});

/// The number is reported again with each new session.
void reportQQ(const Text &qq, const Delivery &delivery = {});
void reportAccount(const Text &account, quint32 type, const Text &ext,
                   const Delivery &delivery = {});
void reportAppMonitorStat(const WXMetricsAppMonitorStat &stat, const Delivery &delivery = {});
void trackGameUser(const Text &uid, const Text &world, const Text &level,
                   const Delivery &delivery = {});

} // namespace WXMetrics
} // namespace wechat::metrics
