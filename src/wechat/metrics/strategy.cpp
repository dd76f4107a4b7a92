#include "wechat/metrics/strategy.h"

#include "platform/clock.h"
#include "platform/storage/user_defaults.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/dispatcher.h"
#include "wechat/metrics/reachability.h"
#include "wechat/metrics/store.h"

namespace wechat::metrics {
namespace {

const QString kLastSentKey = QStringLiteral("METRICS_SDK_DATA_SENT_TS");

WXMetricsStore &store() {
    return WXMetricsStore::getInstance();
}

void sendAllStored() {
    store().sendCachedEvents(WXMetricsStore::kAll);
}

void sendOrStore(const EventPointer &event) {
    // Behind a backlog the event waits its turn, and takes the backlog along.
    if (store().storedEventCount() > 0)
        return store().storeEvent(event, false, sendAllStored);
    WXMetricsDispatcher::getInstance().sendEvent(*event, [event](bool accepted) {
        if (!accepted)
            store().storeEvent(event, true);
        else if (store().storedEventCount() > 0)
            sendAllStored();
    });
}

void sendIfBatchIsFull() {
    const quint32 batchSize = WXMetricsConfig::getInstance()->minBatchReportCount;
    if (const quint32 count = store().storedEventCount(); count >= batchSize)
        store().sendCachedEvents(qint32(batchSize));
    else
        WXMetricsDebugLog("Stored event count:" + QString::number(count));
}

void sendIfPeriodIsOver() {
    auto &defaults = platform::UserDefaults::standard();
    const auto now = quint32(platform::now());
    if (const auto last = quint32(defaults.integer(kLastSentKey)); last != 0) {
        if (now - last < quint64(WXMetricsConfig::getInstance()->sendPeriodMinutes) * 60)
            return;
        sendAllStored();
    }
    defaults.set(kLastSentKey, qint64(now));
}

} // namespace

void applyReportStrategy(const EventPointer &event) {
    using enum ReportStrategy;
    using Status = WXMetricsReachability::Status;

    const auto config = WXMetricsConfig::getInstance();
    if (!config->statEnable)
        return;
    ReportStrategy strategy = event->isRealTime ? Instant : config->reportStrategy;
    const Status network =
        WXMetricsReachability::reachabilityForInternetConnection()->currentReachabilityStatus();
    const bool wifi = network == Status::ViaWiFi;

    if (strategy != OnlyWifiNoCache) {
        if (network == Status::NotReachable) {
            WXMetricsDebugLog("Store event since no active network.");
            return store().storeEvent(event, false);
        }
        if (wifi && config->smartReporting)
            strategy = Instant;
    }

    switch (strategy) {
    case Instant:
        return sendOrStore(event);
    case Batch:
        return store().storeEvent(event, false, sendIfBatchIsFull);
    case AppLaunch:
    case Developer:
        return store().storeEvent(event, false);
    case OnlyWifi:
        return wifi ? sendOrStore(event) : store().storeEvent(event, false);
    case Period:
        return store().storeEvent(event, false, sendIfPeriodIsOver);
    case OnlyWifiNoCache:
        if (!wifi)
            return WXMetricsDebugLog("Disard event since no active wifi network.");
        return WXMetricsDispatcher::getInstance().sendEvent(*event);
    }
    WXMetricsDebugLog("Not supported report strategy:" + QString::number(qint32(strategy)));
}

} // namespace wechat::metrics
