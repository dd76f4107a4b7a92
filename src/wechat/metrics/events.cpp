#include "wechat/metrics/events.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/config_holder.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/wire.h"

namespace wechat::metrics {
namespace {

using platform::insertIfPresent;
using WXMetricsHelper::getEnv;

/// The service's number for this family of devices.
constexpr int kSystemCode = 2;
constexpr qsizetype kMaxErrorLines = 100;

QString appVersion(const WXMetricsConfig &config) {
    return config.customerAppVersion.value_or(getEnv().app_version);
}

void addNetwork(QVariantMap &members) {
    insertIfPresent(members, "op", getEnv().mccmnc);
    insertIfPresent(members, "cn", WXMetricsHelper::networkKind());
}

QVariantMap deviceDescription(const WXMetricsConfig &config) {
    const WXMetricsEnv &env = getEnv();
    QVariantMap members{{"pl", env.platform},       {"tz", env.timezone},   {"ov", env.os_version},
                        {"av", appVersion(config)}, {"os", kSystemCode},    {"sv", env.sdk_version},
                        {"lg", env.language},       {"sr", env.resolution}, {"md", env.devicename},
                        {"mf", env.modulename}};
    insertIfPresent(members, "ch", config.channel);
    addNetwork(members);
    return members;
}

} // namespace

WXMetricsEvent::WXMetricsEvent() : ts(quint32(platform::now())) {}

QString WXMetricsEvent::toJsonString() const {
    const auto config = WXMetricsConfig::getInstance();
    const WXMetricsEnv &env = getEnv();
    QVariantMap members{{"idx", eventIndex},
                        {"ts", ts},
                        {"si", sid},
                        {"et", qint32(getType())},
                        {"ut", WXMetricsHelper::getUser().userType},
                        {"ui", env.deviceid},
                        {"mc", WXMetricsHelper::getMacAddress()},
                        {"mid", config->pushDeviceToken.value_or("none")}};
    // A session has these three in its description of the device.
    if (getType() != EventType::Session) {
        members.insert("sv", env.sdk_version);
        members.insert("av", appVersion(*config));
        insertIfPresent(members, "ch", config->channel);
    }
    insertIfPresent(members, "cui", config->customerUserID);
    insertIfPresent(members, "cav", config->customerAppVersion);
    insertIfPresent(members, "ifa", config->ifa);
    insertIfPresent(members, "ifv", env.ifv);
    insertIfPresent(members, "ky", appkey ? appkey : config->appkey);
    encode(members);
    return getJson(members);
}

Text WXMetricsEvent::reportableText() const {
    const QString text = toJsonString();
    // An empty text would leave a hole in its batch, and make the whole of that unreadable.
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > WXMetricsConfig::getInstance()->maxReportEventLength &&
        getType() != EventType::Error) {
        WXMetricsDebugLog("[ERROR]Too large event content length to report:" +
                          QString::number(text.size()));
        return std::nullopt;
    }
    return text;
}

void WXMetricsPageView::encode(QVariantMap &members) const {
    members.insert("pi", page);
    members.insert("du", duration);
    insertIfPresent(members, "rf", refer == page ? Text("-") : refer);
}

void WXMetricsSessionEnv::encode(QVariantMap &members) const {
    QVariantMap device = deviceDescription(*WXMetricsConfig::getInstance());
    device.insert("wf", WXMetricsHelper::fetchSSIDInfo());
    members.insert("ev", device);
    WXMetricsDataConfigHolder::getInstance().encode(members);
}

void WXMetricsErrorEvent::encode(QVariantMap &members) const {
    const auto config = WXMetricsConfig::getInstance();
    QVariantMap details = deviceDescription(*config);
    details.insert("ui", getEnv().deviceid);
    insertIfPresent(details, "cui", config->customerUserID);
    insertIfPresent(details, "qq", config->qq ? config->qq : config->account);
    insertIfPresent(details, "pcn", processName);
    if (availableMemory)
        details.insert("fram", platform::integerValue(*availableMemory));
    if (freeDiskSpace)
        details.insert("from", platform::integerValue(*freeDiskSpace));

    members.insert("er", error.split('\n').mid(0, kMaxErrorLines).join('\n'));
    members.insert("ea", attr);
    members.insert("errkv", getJson(details));
}

void WXMetricsCustomEvent::encode(QVariantMap &members) const {
    members.insert("ei", eventID);
    insertIfPresent(members, "ar", args);
    insertIfPresent(members, "kv", kvs);
    if (duration != 0)
        members.insert("du", duration);
}

void WXMetricsAdditionEvent::encode(QVariantMap &members) const {
    insertIfPresent(members, "qq", WXMetricsConfig::getInstance()->qq);
}

void WXMetricsAccountEvent::encode(QVariantMap &members) const {
    const auto config = WXMetricsConfig::getInstance();
    QVariantMap account{{"t", int(config->accountType)}};
    insertIfPresent(account, "a", config->account);
    insertIfPresent(account, "e", config->accountExt);
    members.insert("acc", account);
    insertIfPresent(members, "qq", config->account);
}

void WXMetricsMonitorStatEvent::encode(QVariantMap &members) const {
    if (!stat.interface)
        return;
    members.insert({{"na", *stat.interface},
                    {"rq", stat.requestPackageSize},
                    {"rp", stat.responsePackageSize},
                    {"tm", stat.consumedMilliseconds},
                    {"rc", stat.returnCode},
                    {"sp", std::max(stat.sampling, 1u)},
                    {"rt", stat.resultType}});
    addNetwork(members);
}

void WXMetricsGameUserEvent::encode(QVariantMap &members) const {
    insertIfPresent(members, "gid", uid);
    insertIfPresent(members, "wod", world);
    insertIfPresent(members, "lev", level);
}

void WXMetricsTestSpeedEvent::encode(QVariantMap &members) const {
    insertIfPresent(members, "sp", sp);
    insertIfPresent(members, "op", op);
    insertIfPresent(members, "cn", cn);
}

} // namespace wechat::metrics
