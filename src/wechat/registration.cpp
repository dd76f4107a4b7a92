#include "wechat/registration.h"

#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/notifications.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "platform/storage/pasteboard.h"
#include "platform/storage/property_list.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/metrics.h"
#include "wechat/transport/api_util.h"

namespace wechat {

namespace WeChatRegister {
namespace {

constexpr qsizetype kMaxDescription = 1024;

Bytes iconBytes() {
    for (const QString &name : {getIconString(), QString("Icon.png")}) {
        if (const auto icon = platform::Picture::named(name); !icon.isNull())
            return platform::encodePng(icon.toImage());
    }
    return std::nullopt;
}

} // namespace

QVariantMap buildAppDictionary(const QString &appId, const QVariantMap &oldEntry) {
    const QString now = QString::number(quint32(platform::now()));
    // The misspelling is WeChat's.
    QVariantMap entry{{"appID", appId},
                      {"firstLaunchTime", oldEntry.value("firstLaunchTime", now)},
                      {"laststLaunchTime", now}};
    platform::insertIfPresent(entry, "appIcon", iconBytes());
    const platform::Bundle bundle = platform::mainBundle();
    if (!bundle.identifier.isEmpty())
        entry.insert("appIdentifier", bundle.identifier);
    const QString name = bundle.displayName.isEmpty() ? bundle.name : bundle.displayName;
    if (!name.isEmpty())
        entry.insert("appName", name);
    return entry;
}

void startMetrics(const QString &appId) {
    static auto *observer = new QObject;
    MetricsWX::startWithAppkey(appId);
    platform::observe(platform::kDidEnterBackground, observer, DidEnterBackground);
}

void DidEnterBackground(const platform::Notification &) {
    MetricsWX::onBackground();
}

QString getRegisterPasteboardName() {
    return QStringLiteral("wechat_register");
}

std::optional<QVariantMap> getRegisterDictionary(const platform::Pasteboard &board) {
    return dictionaryFromData(board.data(kContentType));
}

bool registerApp(const Text &appId, const Text &description) {
    if (!appId)
        return false;
    startMetrics(*appId);

    const auto board = platform::Pasteboard::named(getRegisterPasteboardName());
    QVariantMap entries = getRegisterDictionary(board).value_or(QVariantMap());
    QVariantMap entry = buildAppDictionary(*appId, entries.value(*appId).toMap());
    if (isFilledUpTo(description, kMaxDescription))
        entry.insert("appDescriptionSDK", *description);
    entries.insert(*appId, entry);
    const Bytes content = platform::serializePropertyList(entries);
    return content && board.setData(kContentType, *content);
}

QString getIconString() {
    const platform::Bundle bundle = platform::mainBundle();
    const bool doubled = WeChatApiUtil::is2xScreen();
    for (const QString &name : bundle.iconFiles) {
        if (name.contains("@2x") == doubled)
            return name;
    }
    if (!bundle.iconFiles.isEmpty())
        return bundle.iconFiles.last();
    return bundle.extras.value("CFBundleIconFile", doubled ? "Icon@2x.png" : "Icon.png").toString();
}

} // namespace WeChatRegister

namespace MetricsWX {
namespace {

using metrics::WXMetricsDebugLog;

Text &appkey() {
    return getInstance().appkey;
}

} // namespace

Instance &getInstance() {
    static auto *instance = new Instance;
    WXMetricsDebugLog(QString("instance obj :<MetricsWX: 0x%1>").arg(quintptr(instance), 0, 16));
    return *instance;
}

Text ConvertWXappkey(const Text &appId) {
    if (!appId) {
        WXMetricsDebugLog("[WARN]appkey is nil");
        return std::nullopt;
    }
    const QString key = platform::setting("wechat/metrics_key_prefix") + *appId;
    WXMetricsDebugLog("WXappkey:" + key);
    return key;
}

void startWithAppkey(const Text &appId) {
    metrics::WXMetricsConfig::update([](auto &config) { config.debugEnable = false; });
    appkey() = ConvertWXappkey(appId);
    WXMetricsDebugLog("MetricsWX appkey :" + orEmpty(appkey()));
    // The statistics refuse an empty key, and say so.
    metrics::WXMetrics::startWithAppkey(orEmpty(appkey()));
}

void onBackground() {
    WXMetricsDebugLog("onBackground appkey :" + orEmpty(appkey()));
    metrics::WXMetrics::trackCustomKeyValueEvent("onBackground_WX", std::nullopt,
                                                 {.appkey = appkey(), .isRealTime = true});
}

} // namespace MetricsWX
} // namespace wechat
