#include "weibo/identity/aid_manager.h"

#include "platform/device.h"
#include "platform/main_thread.h"
#include "platform/net/reachability.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "platform/storage/user_defaults.h"
#include "weibo/identity/keychain_utils.h"
#include "weibo/identity/mfp_rsa.h"
#include "weibo/json/codec.h"
#include "weibo/weibo_client.h"

namespace weibo {
namespace {

using platform::UserDefaults;

const QString kAidKey = "WEIBOAID";
const QString kSubKey = "WEIBOSUB";
const QString kRetryTag = "WBAidFetchRequestIfErrorWillRetry";
const QString kNoRetryTag = "WBAidFetchRequestNoRetry";
constexpr int kMaxRetries = 3;
constexpr qint64 kRefusedCode = 10008;

void store(const QString &key, const Text &value) {
    if (value && value != UserDefaults::standard().text(key))
        UserDefaults::standard().set(key, *value);
}

/// The service numbers the facts.
QVariantMap deviceFacts() {
    const QSize screen = platform::screenSize();
    const bool onWifi = platform::currentNetworkStatus() == platform::NetworkStatus::Wifi;
    QVariantMap facts{{"1", "iOS," + platform::systemVersion()},
                      {"14", platform::deviceModel()},
                      {"16", QString("%1*%2").arg(screen.width()).arg(screen.height())},
                      {"18", platform::deviceName()},
                      {"19", onWifi ? "wifi" : "mobile"}};
    const qint64 majorVersion = platform::integerValue(platform::systemVersion());
    if (majorVersion < 7)
        facts.insert("8", openUniqueIdentifier());
    if (majorVersion >= 6)
        facts.insert("12", platform::vendorIdentifier());
    return facts;
}

} // namespace

WBAidManager::WBAidManager() : m_status(aid() ? Status::Known : Status::Unknown) {}

WBAidManager &WBAidManager::sharedInstance() {
    static auto *manager = new WBAidManager;
    return *manager;
}

Text WBAidManager::aid() {
    return UserDefaults::standard().text(kAidKey);
}

Text WBAidManager::sub() {
    return UserDefaults::standard().text(kSubKey);
}

void WBAidManager::setAid(const Text &aid) {
    store(kAidKey, aid);
}

void WBAidManager::setSub(const Text &sub) {
    store(kSubKey, sub);
}

Text WBAidManager::advertisementIdentifier() {
    const Text known = aid();
    if (!known)
        platform::callOnMainThread([this] { fetchAid(false); });
    return known;
}

void WBAidManager::fetchAidIfNeededWithApp(const std::optional<WeiboHostApp> &app) {
    if (app)
        m_app = app;
    if (const Text known = advertisementIdentifier(); known && m_app)
        m_app->aid = known;
}

void WBAidManager::fetchAid(bool retry) {
    if (m_status != Status::Unknown || aid())
        return;
    m_status = Status::Fetching;
    QVariantMap params{{"key_hash", WeiboClient::hashKey()}};
    platform::insertIfPresent(params, "mfp", generateMFPString());
    if (m_app) {
        platform::insertIfPresent(params, "appkey", m_app->appKey);
        platform::insertIfPresent(params, "packagename", m_app->bundleID);
    }
    platform::callLater([this, params, retry] {
        WBHttpRequest::requestWithURL(
            platform::serviceAddress("weibo/open_api", "/oauth2/getaid.json"), "GET", params, this,
            retry ? kRetryTag : kNoRetryTag);
    });
}

Text WBAidManager::generateMFPString() {
    const WBMFPRSA rsa;
    if (!rsa.getPublicKey())
        return std::nullopt;
    const Text encrypted = rsa.encrypt(JSONStringFromVariant(deviceFacts()).value_or(""));
    return encrypted ? "01" + *encrypted : Text();
}

void WBAidManager::didFinishLoadingWithResult(WBHttpRequest &request, const QString &result) {
    const QVariantMap reply = variantFromJSONData(result.toUtf8()).toMap();
    setSub(stringForKey(reply, "sub"));
    if (const Text fetched = stringForKey(reply, "aid")) {
        setAid(fetched);
        if (m_app)
            m_app->aid = fetched;
        m_status = Status::Known;
        platform::postNotification(kGetAidSucessNotification, this, {{"aid", *fetched}});
    } else if (reply.contains("error")) {
        didFailWithError(request, {parameterText(reply.value("error")), kRefusedCode, reply});
    } else {
        endWithoutAid(platform::urlError(platform::UrlError::BadServerResponse));
    }
}

void WBAidManager::didFailWithError(WBHttpRequest &request, const platform::Error &error) {
    endWithoutAid(error);
    if (request.tag == kRetryTag)
        retryFetchAidSinceErrorHappened();
}

void WBAidManager::endWithoutAid(const platform::Error &error) {
    m_status = aid() ? Status::Known : Status::Unknown;
    platform::postNotification(kGetAidFailNotification, this,
                               {{"error", QVariant::fromValue(error)}});
}

void WBAidManager::retryFetchAidSinceErrorHappened() {
    if (m_retries++ < kMaxRetries)
        fetchAid(true);
    else
        m_retries = 0;
}

} // namespace weibo
