#pragma once

#include "wechat/metrics/database.h"
#include "wechat/metrics/records.h"

#include <functional>
#include <mutex>

namespace wechat::metrics {

/// The configurations that the service has sent: one that steers this module, and one of the
/// application's own values. Any thread.
class WXMetricsDataConfigHolder {
public:
    static WXMetricsDataConfigHolder &getInstance();
    /// The first call applies those that earlier launches stored; each then calls `done`.
    static WXMetricsDataConfigHolder &initSingleton(const std::function<void()> &done = {});

    /// Applies those that earlier launches stored.
    void loadStored();
    /// Applies and stores those in an answer of the service that are newer than the ones held.
    void updateOnlineConfig(const QVariantMap &answer);
    /// Applies one. Content that is no JSON object is reported as an error, and changes nothing.
    void setConfig(const WXMetricsDataConfig &config);
    /// Applies and stores the record of that type if it is sound and newer than the one held.
    void updateConfig(const QVariantMap &record, ConfigType type);

    std::optional<WXMetricsDataConfig> getConfig(ConfigType type) const;
    /// Invalid when there is no such value.
    QVariant getAppProperty(const QString &key) const;

    /// Adds the versions that are held to a session event.
    void encode(QVariantMap &members) const;

    /// The configurations lie in the store's file, so the holder shares its connection.
    Database *getDB();
    void closeDB();
    /// Closes, and removes the copy that an earlier version left in the documents.
    void deleteDB();

private:
    WXMetricsDataConfigHolder() = default;

    mutable std::mutex m_mutex;
    std::optional<WXMetricsDataConfig> m_sdkCfg;
    std::optional<WXMetricsDataConfig> m_appCfg;
    QVariantMap m_appProperties;
};

} // namespace wechat::metrics
