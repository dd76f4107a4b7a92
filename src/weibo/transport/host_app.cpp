#include "weibo/transport/host_app.h"

#include "platform/application/bundle.h"
#include "platform/data/text.h"
#include "platform/net/url_opening.h"
#include "platform/pictures/picture.h"
#include "weibo/identity/aid_manager.h"
#include "weibo/weibo_client.h"

#include <mutex>

namespace weibo {
namespace {

void codeFields(const FieldCoder &code, WeiboHostApp &app) {
    code("name", app.name);
    code("appKey", app.appKey);
    code("bundleID", app.bundleID);
    code("iconData", app.iconData);
    code("aid", app.aid);
}

// Every message carries the icon, so it is found, drawn and encoded only once.
std::optional<QByteArray> iconData(const QStringList &iconFiles) {
    static std::mutex mutex;
    static auto *found = new QHash<QStringList, std::optional<QByteArray>>;
    const std::lock_guard lock(mutex);
    if (const auto known = found->constFind(iconFiles); known != found->constEnd())
        return *known;
    std::optional<QByteArray> png;
    // The second file is the one for a screen of twice the density.
    const QString declared = iconFiles.value(1, iconFiles.value(0));
    for (const QString &name : {declared, QString("icon@2x.png"), QString("Icon@2x.png"),
                                QString("icon.png"), QString("Icon.png")}) {
        if (const auto picture = platform::Picture::named(name); !picture.isNull()) {
            png = platform::encodePng(picture.toImage());
            break;
        }
    }
    found->insert(iconFiles, png);
    return png;
}

} // namespace

WeiboHostApp WeiboHostApp::currentApp() {
    const platform::Bundle bundle = platform::mainBundle();
    return {.name = platform::nonEmpty(bundle.displayName),
            .appKey = WeiboClient::registeredAppKey(),
            .bundleID = platform::nonEmpty(bundle.identifier),
            .iconData = weibo::iconData(bundle.iconFiles),
            .aid = WBAidManager::aid()};
}

QString WeiboHostApp::callbackSchemeWithAppKey(const QString &appKey) {
    return callbackSchemePrefix() + appKey + "://";
}

QString WeiboHostApp::callbackScheme() const {
    return callbackSchemeWithAppKey(appKey.value_or(""));
}

bool WeiboHostApp::isAppInstalled() const {
    if (!appKey)
        WeiboClient::debugLog("WeiboHostApp isAppInstalled appKey 为空，默认返回未安装！");
    return appKey && platform::canOpenUrl(platform::RawUrl(callbackScheme()));
}

QVariantMap WeiboHostApp::dictionaryWithApp(WeiboHostApp app) {
    QVariantMap dictionary;
    codeFields(FieldCoder::storingTo(dictionary), app);
    return dictionary;
}

WeiboHostApp WeiboHostApp::appWithDictionary(const QVariantMap &dictionary) {
    WeiboHostApp app;
    codeFields(FieldCoder::loadingFrom(dictionary), app);
    return app;
}

bool WeiboHostApp::operator==(const WeiboHostApp &other) const {
    return appKey == other.appKey && bundleID == other.bundleID;
}

} // namespace weibo
