#include "wechat/metrics/helper.h"

#include "platform/application/bundle.h"
#include "platform/client/protocol_data.h"
#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/net/network_state.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/reachability.h"
#include "wechat/metrics/shared_storage.h"
#include "wechat/metrics/store.h"
#include "wechat/metrics/wire.h"

#include <QSysInfo>
#include <QTimeZone>

#include <atomic>
#include <limits>
#include <mutex>

namespace wechat::metrics::WXMetricsHelper {
namespace {

const QString kIndexItem = QStringLiteral("Metrics.EventIndex.Key");
const QString kDeviceIdKey = QStringLiteral("metricsudid");
const QString kPushTokenType = QStringLiteral("xgDeviceToken");

constexpr quint64 kLastIndex = std::numeric_limits<qint64>::max() - 10'000;
/// The gap in the numbers between one launch and the next.
constexpr qint64 kIndexGap = 100;

std::atomic<bool> enableFlag = false;
std::atomic<quint64> lastIndex = 0;

Text companyValue(const QString &key) {
    const auto item = WXMetricsKeyChain::load(WXMetricsPasteboard::getCompanyDomain());
    return item ? platform::valueAs<QString>(item->toMap().value(key)) : std::nullopt;
}

QString deviceId() {
    if (const Text saved = getSharedUDID())
        return *saved;
    const QString id = WXMetricsSharedUDID().value();
    saveSharedUDID(id);
    return id;
}

QString appVersion() {
    const platform::Bundle bundle = platform::mainBundle();
    if (!bundle.shortVersion.isEmpty())
        return bundle.shortVersion;
    return bundle.version.isEmpty() ? "unknown" : bundle.version;
}

WXMetricsEnv collectEnv() {
    const QSize pixels = platform::screenSize() * platform::screenScale();
    const QString system = platform::systemVersion();
    return {.platform = platform::ProtocolData::osString(),
            .os_version = system,
            .language = platform::language(),
            .resolution = QString("%1x%2").arg(pixels.width()).arg(pixels.height()),
            .deviceid = deviceId(),
            .timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId()),
            .app_version = appVersion(),
            .sdk_version = kSdkVersion,
            .devicename = QSysInfo::currentCpuArchitecture(),
            .modulename = platform::deviceModel(),
            .ifv = platform::integerValue(system) >= 6 ? Text(platform::vendorIdentifier())
                                                       : std::nullopt};
}

int dayOfYear(quint32 time) {
    return QDateTime::fromSecsSinceEpoch(time).date().dayOfYear();
}

} // namespace

const WXMetricsEnv &getEnv() {
    static const auto *env = new WXMetricsEnv(collectEnv());
    return *env;
}

WXMetricsUser getUser() {
    static auto *user = new WXMetricsUser(WXMetricsStore::getInstance().loadUser());
    static std::mutex mutex;
    const std::lock_guard lock(mutex);

    const qint32 before = user->userType;
    const auto now = quint32(platform::now());
    if (now > user->tagTime && dayOfYear(now) != dayOfYear(user->tagTime))
        user->userType = WXMetricsUser::kReturning;
    if (user->appVer != getEnv().app_version) {
        user->userType |= WXMetricsUser::kUpdated;
        user->appVer = getEnv().app_version;
    }
    if (user->userType != before) {
        user->tagTime = now;
        WXMetricsStore::getInstance().storeUser(*user);
    }
    return *user;
}

bool checkMetricsEnable() {
    const bool enabled = enableFlag;
    if (!enabled)
        WXMetricsDebugLog("Metrics is not enabled , because of the online config");
    return enabled;
}

void setMetricsEnableFlag(bool enabled) {
    enableFlag = enabled;
}

quint64 currentIndex() {
    return lastIndex;
}

void setCurrentIndex(quint64 index) {
    if (index == 0)
        WXMetricsDebugLog("Warning:set idx failed!");
    else
        lastIndex = index;
}

void restoreIndex() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto item = WXMetricsKeyChain::load(kIndexItem);
        if (const qint64 saved = item ? platform::integerOf(*item) : 0; saved >= 2)
            setCurrentIndex(quint64(saved) + kIndexGap);
    });
}

quint64 nextIndex() {
    restoreIndex();
    quint64 last = lastIndex;
    quint64 next = 0;
    do
        next = last > kLastIndex ? 1 : last + 1;
    while (!lastIndex.compare_exchange_weak(last, next));
    return next;
}

void saveIndex() {
    if (const quint64 last = lastIndex; last != 0)
        WXMetricsKeyChain::save(kIndexItem, qint64(last));
}

QString getMacAddress() {
    // Every event names it, and asking takes a call to another process.
    static const auto *address = [] {
        if (const Bytes bytes = platform::wifiHardwareAddress())
            return new QString(bytes->toHex(':').toUpper());
        WXMetricsDebugLog("Error: if_nametoindex failure");
        return new QString("if_nametoindex failure");
    }();
    return *address;
}

bool isWiFiAvailable() {
    return platform::networkState().link == platform::Link::Wifi || platform::currentWifi();
}

QString fetchSSIDInfo() {
    const auto wifi = platform::currentWifi();
    if (!wifi || !wifi->ssid)
        return getJson(QVariantMap{{"ss", "Not Found"}, {"bs", "Not Found"}});
    return getJson(QVariantMap{{"ss", QString::fromUtf8(*wifi->ssid)}, {"bs", wifi->bssid}});
}

Text networkKind() {
    const auto internet = WXMetricsReachability::reachabilityForInternetConnection();
    if (internet->isReachableViaWiFi())
        return "WIFI";
    return internet->isReachableViaWWAN() ? Text("CellNetwork") : std::nullopt;
}

Text getSharedUDID() {
    return companyValue(kDeviceIdKey);
}

void saveSharedUDID(const QString &id) {
    const QString name = WXMetricsPasteboard::getCompanyDomain();
    // The item also holds the push token, so one that cannot be read is not replaced.
    const auto item = WXMetricsKeyChain::load(name);
    if (id.isEmpty() || !item)
        return;
    QVariantMap values = item->toMap();
    values.insert(kDeviceIdKey, id);
    WXMetricsKeyChain::save(name, values);
}

Text getXGDeviceToken() {
    return companyValue("xgtoken");
}

QString getMid() {
    const Text mid = WXMetricsPasteboard::get(kPushTokenType);
    return isFilled(mid) ? *mid : "0";
}

void saveMid(const QString &mid) {
    WXMetricsPasteboard::set(kPushTokenType, mid);
}

} // namespace wechat::metrics::WXMetricsHelper
