#include "weibo/weibo_client.h"

#include "platform/log.h"
#include "platform/net/cookie_store.h"
#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "platform/views/window.h"
#include "weibo/identity/aid_manager.h"
#include "weibo/login/message_register_view_controller.h"
#include "weibo/pages/addresses.h"
#include "weibo/pages/presentation.h"
#include "weibo/statistics/record_manager.h"

#include <atomic>
#include <mutex>

namespace weibo {
namespace {

using platform::Pasteboard;
using platform::RawUrl;
using platform::serviceAddress;

const RawUrl kPhoneEdition("sinaweibo://");
const RawUrl kTabletEdition("sinaweibohd://");
const RawUrl kRequestLevel("weibosdk://");
const RawUrl kPaymentLevel("weibosdk2.5://");

std::mutex g_keyMutex;
Text g_appKey;
std::atomic<bool> g_debugMode = false;

void announce(const WeiboHostApp &app) {
    const QString key = app.appKey.value_or("");
    const Pasteboard::Item entry{
        {key, platform::archive(WeiboHostApp::dictionaryWithApp(app)).value_or("")}};
    const Pasteboard board = Pasteboard::named(WeiboClient::registedAppsPasteboardName());
    QList<Pasteboard::Item> items = board.items();
    const auto known = std::find_if(items.rbegin(), items.rend(),
                                    [&](const auto &item) { return item.firstKey() == key; });
    if (known == items.rend())
        items.prepend(entry);
    else
        *known = entry;
    if (const auto written = board.setItems(items); !written)
        platform::log("WeiboClient registerApp error : " + written.error().description());
}

} // namespace

bool WeiboClient::registerAppWithAppKey(const Text &appKey) {
    if (!appKey) {
        debugLog("WeiboClient registerApp error : appKey不能为空");
        return false;
    }
    {
        const std::lock_guard lock(g_keyMutex);
        g_appKey = appKey;
    }
    return registerAppWithApp(WeiboHostApp::currentApp());
}

bool WeiboClient::registerAppWithApp(const WeiboHostApp &app) {
    announce(app);
    WBAidManager::sharedInstance().fetchAidIfNeededWithApp(WeiboHostApp::currentApp());
    if (auto *statistics = WBStatisticsRecordManager::sharedManager())
        statistics->startApp();
    return true;
}

QString WeiboClient::callbackSchemePrefix() {
    const Text key = registeredAppKey();
    return key ? WeiboHostApp::callbackSchemeWithAppKey(*key)
               : WeiboHostApp::callbackSchemePrefix();
}

Text WeiboClient::registeredAppKey() {
    const std::lock_guard lock(g_keyMutex);
    return g_appKey;
}

QString WeiboClient::hashKey() {
    return platform::setting("weibo/key_hash");
}

Text WeiboClient::getWeiboAid() {
    return WBAidManager::sharedInstance().advertisementIdentifier();
}

void WeiboClient::enableDebugMode(bool enabled) {
    g_debugMode = enabled;
}

void WeiboClient::debugLog(const QString &line) {
    if (g_debugMode)
        platform::log(line);
}

void WeiboClient::debugLog(const std::function<QString()> &line) {
    if (g_debugMode)
        platform::log(line());
}

bool WeiboClient::isWeiboAppInstalled() {
    return platform::canOpenUrl(kPhoneEdition) || platform::canOpenUrl(kTabletEdition);
}

bool WeiboClient::isCanSSOAndShareInWeiboApp() {
    return platform::canOpenUrl(kRequestLevel);
}

bool WeiboClient::isCanPayInWeiboApp() {
    return platform::canOpenUrl(kPaymentLevel);
}

Text WeiboClient::getWeiboAppSupportMaxSDKVersion() {
    if (isCanPayInWeiboApp())
        return "2.5";
    if (isCanSSOAndShareInWeiboApp())
        return "2.1";
    return isWeiboAppInstalled() ? Text("1.0") : std::nullopt;
}

bool WeiboClient::openWeiboApp() {
    for (const RawUrl &url : {kRequestLevel, kTabletEdition}) {
        if (platform::canOpenUrl(url))
            return platform::openUrl(url);
    }
    return platform::openUrl(kPhoneEdition);
}

QString WeiboClient::getWeiboAppInstallUrl() {
    return serviceAddress("weibo/store_page");
}

void WeiboClient::logOutWithToken(const Text &token, WBHttpRequestDelegate *delegate,
                                  const QString &tag) {
    auto &store = platform::CookieStore::shared();
    for (const QString &page :
         {authorizeAddress(), commentsAddress(), followAddress(), composerAddress()}) {
        for (const QNetworkCookie &cookie : store.cookiesForUrl(QUrl(page)))
            store.deleteCookie(cookie);
    }
    WBHttpRequest::requestWithAccessToken(
        token, serviceAddress("weibo/open_api", "/oauth2/revokeoauth2"), "GET", {}, delegate, tag);
}

void WeiboClient::inviteFriend(const QString &data, const QString &uid, const Text &token,
                               WBHttpRequestDelegate *delegate, const QString &tag) {
    WBHttpRequest::requestWithAccessToken(
        token, serviceAddress("weibo/mobile_api", "/2/messages/invite.json"), "POST",
        {{"uid", uid}, {"data", data}}, delegate, tag);
}

void WeiboClient::messageRegister(const Text &title) {
    if (views::ViewController *host = activityViewController()) {
        host->present(std::make_unique<WBPortraitOnlyNavigationController>(
                          std::make_unique<WBMessageRegisterViewController>(title)),
                      true);
    }
}

views::ViewController *WeiboClient::activityViewController() {
    return views::Window::shared().topViewController();
}

} // namespace weibo
