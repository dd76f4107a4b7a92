#pragma once

#include "wechat/text.h"

#include <QVariant>

#include <functional>
#include <memory>

namespace wechat::metrics {

inline const QString kSdkVersion = QStringLiteral("1.4.6");

/// When events leave. The service may name another number, under which all are dropped.
enum class ReportStrategy : qint32 {
    Instant = 1,
    /// Once `minBatchReportCount` are stored.
    Batch = 2,
    /// At the start, and with each new session.
    AppLaunch = 3,
    /// At once on Wi-Fi; stored otherwise.
    OnlyWifi = 4,
    /// Every `sendPeriodMinutes`.
    Period = 5,
    /// When the application calls `commitCachedStats`.
    Developer = 6,
    /// Once, on Wi-Fi; never stored.
    OnlyWifiNoCache = 7
};

/// What steers the statistics. The service can change some of it. Any thread.
struct WXMetricsConfig {
    /// The values as they are now; a later change does not show in them.
    static std::shared_ptr<const WXMetricsConfig> getInstance();
    /// `change` must not call back into the module.
    static void update(const std::function<void(WXMetricsConfig &)> &change);

    /// A value from the application's configuration at the service.
    static QVariant getCustomProperty(const QString &key, const QVariant &fallback = {});

    /// Off, nothing is reported or sent.
    bool statEnable = true;
    bool debugEnable = false;

    ReportStrategy reportStrategy = ReportStrategy::AppLaunch;
    /// Send at once on Wi-Fi, whatever the strategy.
    bool smartReporting = true;
    quint32 sessionTimeoutSecs = 30;
    quint32 sendPeriodMinutes = 1440;
    quint32 minBatchReportCount = 30;
    /// Replaces the address in the settings.
    Text statReportURL;

    quint32 maxStoreEventCount = 1024;
    /// The size of a batch.
    quint32 maxLoadEventCount = 30;
    /// A stored event is given up after failing this often.
    quint32 maxSendRetryCount = 3;
    /// The most pages, and the most timed events, that can be open.
    quint32 maxParallelTimingEvents = 1024;
    /// An event with a longer text is dropped, unless it is an error.
    quint32 maxReportEventLength = 4096;
    /// Below 1 there is no limit.
    qint32 maxSessionStatReportCount = -1;

    /// What events say of the application and its user.
    Text appkey;
    Text channel = "appstore";
    Text customerUserID;
    Text customerAppVersion;
    Text ifa;
    Text pushDeviceToken;
    Text qq;
    Text account;
    qint8 accountType = 0;
    Text accountExt;

    /// The operator, the network and the results of the last speed test.
    Text op;
    Text cn;
    Text sp;

    /// Kept for the application: the module catches no crashes.
    bool autoExceptionCaught = true;
    std::function<void()> crashCallback;
};

/// Logs the line if `debugEnable` is on.
void WXMetricsDebugLog(const QString &line);

/// Below, at or above 0 as `version` is before, equal to or after this module's.
int compareWithSdkVersion(const QString &version);

} // namespace wechat::metrics
