#include "wechat/metrics/config.h"

#include "platform/log.h"
#include "wechat/metrics/config_holder.h"

#include <QVersionNumber>

#include <mutex>

namespace wechat::metrics {
namespace {

struct Shared {
    std::mutex mutex;
    std::shared_ptr<const WXMetricsConfig> config = std::make_shared<WXMetricsConfig>();
};

Shared &shared() {
    static auto *shared = new Shared;
    return *shared;
}

} // namespace

std::shared_ptr<const WXMetricsConfig> WXMetricsConfig::getInstance() {
    const std::lock_guard lock(shared().mutex);
    return shared().config;
}

void WXMetricsConfig::update(const std::function<void(WXMetricsConfig &)> &change) {
    const std::lock_guard lock(shared().mutex);
    auto changed = std::make_shared<WXMetricsConfig>(*shared().config);
    change(*changed);
    shared().config = std::move(changed);
}

QVariant WXMetricsConfig::getCustomProperty(const QString &key, const QVariant &fallback) {
    const QVariant value = WXMetricsDataConfigHolder::getInstance().getAppProperty(key);
    return value.isValid() ? value : fallback;
}

void WXMetricsDebugLog(const QString &line) {
    if (WXMetricsConfig::getInstance()->debugEnable)
        platform::log("[Metrics]: " + line);
}

int compareWithSdkVersion(const QString &version) {
    return QVersionNumber::compare(QVersionNumber::fromString(version),
                                   QVersionNumber::fromString(kSdkVersion));
}

} // namespace wechat::metrics
