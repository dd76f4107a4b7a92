#include "wechat/metrics/config_holder.h"

#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/main_thread.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/metrics.h"
#include "wechat/metrics/reachability.h"
#include "wechat/metrics/speed_test.h"
#include "wechat/metrics/store.h"
#include "wechat/metrics/wire.h"

#include <limits>

namespace wechat::metrics {
namespace {

using platform::valueAs;

constexpr ConfigType kTypes[] = {ConfigType::Sdk, ConfigType::App};

QString keyOf(ConfigType type) {
    return QString::number(quint32(type));
}

void reportBadContent(const QString &message) {
    WXMetricsDebugLog(message);
    WXMetrics::trackError(message);
}

void runSpeedTest(const QString &targets) {
    if (!WXMetricsReachability::reachabilityForInternetConnection()->isReachable())
        return WXMetricsDebugLog("taSocket event since no active network.");
    speedTest(targets, [] {
        const auto config = WXMetricsConfig::getInstance();
        const auto event = std::make_shared<WXMetricsTestSpeedEvent>();
        event->eventIndex = WXMetricsHelper::nextIndex();
        event->sp = config->sp;
        event->op = config->op;
        event->cn = config->cn;
        WXMetricsDebugLog("store started ");
        WXMetricsStore::getInstance().storeEvent(event, false,
                                                 [] { WXMetricsDebugLog("store end "); });
    });
}

bool namesThisClient(const QVariantMap &kill) {
    const WXMetricsEnv &env = WXMetricsHelper::getEnv();
    return valueAs<QString>(kill.value("sv")) == env.sdk_version ||
           valueAs<QString>(kill.value("md")) == env.modulename ||
           valueAs<QString>(kill.value("av")) == env.app_version;
}

void applySdkConfig(const QVariantMap &content) {
    const QVariant strategy = content.value("rs");
    const Text hibernate = valueAs<QString>(content.value("__HIBERNATE__"));
    WXMetricsConfig::update([&](WXMetricsConfig &config) {
        const qint64 number = platform::isNumber(strategy) ? platform::integerOf(strategy) : 0;
        if (number >= 1)
            config.reportStrategy =
                ReportStrategy(std::min<qint64>(number, std::numeric_limits<qint32>::max()));
        if (hibernate && compareWithSdkVersion(*hibernate) >= 0)
            config.statEnable = false;
    });
    if (namesThisClient(content.value("__MTA_KILL__").toMap()))
        WXMetricsHelper::setMetricsEnableFlag(false);

    if (const Text test = valueAs<QString>(content.value("__MTA_TEST_SPEED__")); isFilled(test)) {
        WXMetricsDebugLog("speedTest is " + *test);
        platform::callLater([targets = *test] { runSpeedTest(targets); });
    }
}

} // namespace

WXMetricsDataConfigHolder &WXMetricsDataConfigHolder::getInstance() {
    static auto *holder = new WXMetricsDataConfigHolder;
    return *holder;
}

WXMetricsDataConfigHolder &
WXMetricsDataConfigHolder::initSingleton(const std::function<void()> &done) {
    static std::once_flag loaded;
    std::call_once(loaded, [] { getInstance().loadStored(); });
    if (done)
        done();
    return getInstance();
}

Database *WXMetricsDataConfigHolder::getDB() {
    return WXMetricsStore::getInstance().getDB();
}

void WXMetricsDataConfigHolder::closeDB() {
    WXMetricsStore::getInstance().closeDB();
}

void WXMetricsDataConfigHolder::deleteDB() {
    WXMetricsStore::getInstance().deleteLegacyCopy();
}

void WXMetricsDataConfigHolder::loadStored() {
    for (const WXMetricsDataConfig &config : WXMetricsStore::getInstance().loadConfig())
        setConfig(config);
}

void WXMetricsDataConfigHolder::updateOnlineConfig(const QVariantMap &answer) {
    if (answer.contains("mid"))
        return;
    const QVariantMap records = answer.value("cfg").toMap();
    for (const ConfigType type : kTypes) {
        if (const auto record = valueAs<QVariantMap>(records.value(keyOf(type))))
            updateConfig(*record, type);
    }
}

void WXMetricsDataConfigHolder::updateConfig(const QVariantMap &record, ConfigType type) {
    WXMetricsDebugLog("Start update configuration from Metrics's reponse content");
    const auto remote = WXMetricsDataConfig::decode(record, type);
    if (!remote)
        return WXMetricsDebugLog("[ERROR]Failed to decode config for " + getJson(record));
    const quint32 localVersion = getConfig(type).value_or(WXMetricsDataConfig()).version;
    if (remote->version <= localVersion) {
        return WXMetricsDebugLog(
            QString("[WARN]Local has version:%1 for config:%2, while remote has version:%3")
                .arg(localVersion)
                .arg(keyOf(type))
                .arg(remote->version));
    }
    setConfig(*remote);
    WXMetricsStore::getInstance().storeConfig(*remote);
}

void WXMetricsDataConfigHolder::setConfig(const WXMetricsDataConfig &config) {
    WXMetricsDebugLog("start set config");
    const auto parsed = platform::parseJson(config.content.toUtf8());
    if (!parsed)
        return reportBadContent("Decode response config JSON error :" +
                                parsed.error().description());
    const auto content = valueAs<QVariantMap>(*parsed);
    if (!content)
        return reportBadContent(QString("Not NSDictionary for decoded response config object:") +
                                parsed->typeName());

    std::unique_lock lock(m_mutex);
    if (config.type == ConfigType::App) {
        m_appCfg = config;
        m_appProperties = *content;
    } else if (config.type == ConfigType::Sdk) {
        m_sdkCfg = config;
        lock.unlock();
        WXMetricsDebugLog("sdk cfg start " + config.content);
        applySdkConfig(*content);
    }
}

std::optional<WXMetricsDataConfig> WXMetricsDataConfigHolder::getConfig(ConfigType type) const {
    const std::lock_guard lock(m_mutex);
    if (type == ConfigType::Sdk)
        return m_sdkCfg;
    return type == ConfigType::App ? m_appCfg : std::nullopt;
}

QVariant WXMetricsDataConfigHolder::getAppProperty(const QString &key) const {
    const std::lock_guard lock(m_mutex);
    return m_appProperties.value(key);
}

void WXMetricsDataConfigHolder::encode(QVariantMap &members) const {
    QVariantMap versions;
    for (const ConfigType type : kTypes) {
        QVariantMap version;
        if (const auto config = getConfig(type))
            config->encodeWithNoContent(version);
        versions.insert(keyOf(type), version);
    }
    members.insert("cfg", versions);
}

} // namespace wechat::metrics
