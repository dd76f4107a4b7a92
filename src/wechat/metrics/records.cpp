#include "wechat/metrics/records.h"

#include "platform/data/text.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/wire.h"

namespace wechat::metrics {

std::optional<WXMetricsDataConfig> WXMetricsDataConfig::decode(const QVariantMap &record,
                                                               ConfigType type) {
    const QVariant content = record.value("c");
    const QVariant version = record.value("v");
    const QVariant md5 = record.value("m");
    if (!content.isValid() || !version.isValid() || !md5.isValid())
        return std::nullopt;

    const auto refuse = [](const QString &member, const QVariant &value) {
        WXMetricsDebugLog("Not NSDictionary for decoded config " + member + ":" + value.typeName());
        return std::nullopt;
    };
    if (!platform::valueAs<QVariantMap>(content))
        return refuse("content", content);
    if (!platform::isNumber(version))
        return refuse("version", version);
    if (!platform::valueAs<QString>(md5))
        return refuse("md5", md5);
    return WXMetricsDataConfig{type, getJson(content), md5.toString(),
                               quint32(platform::integerOf(version))};
}

} // namespace wechat::metrics
