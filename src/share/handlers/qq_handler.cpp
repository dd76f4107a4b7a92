#include "share/handlers/qq_handler.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "qq/share/qq_share_client.h"
#include "share/handlers/qq_message.h"
#include "share/ui_helper.h"

namespace share {
namespace {

using qq::QQOAuth;
using Platforms = REZuzoviSnsPlatformManager;

const QStringList kPermissions = {"get_user_info",
                                  "get_simple_userinfo",
                                  "add_album",
                                  "add_idol",
                                  "add_one_blog",
                                  "add_pic_t",
                                  "add_share",
                                  "add_topic",
                                  "check_page_fans",
                                  "del_idol",
                                  "del_t",
                                  "get_fanslist",
                                  "get_idollist",
                                  "get_info",
                                  "get_other_info",
                                  "get_repost_list",
                                  "list_album",
                                  "upload_pic",
                                  "get_vip_info",
                                  "get_vip_rich_info",
                                  "get_intimate_friends_weibo",
                                  "match_nick_tips_weibo"};

bool canUseQQ() {
    return QQOAuth::iphoneQQInstalled() && QQOAuth::iphoneQQSupportSSOLogin();
}

bool canUseQzone() {
    return QQOAuth::iphoneQZoneInstalled() && QQOAuth::iphoneQZoneSupportSSOLogin();
}

QString sorry() {
    return localized("shareQQ_error", "抱歉");
}

qint64 responseCode(const Text &result) {
    constexpr qint64 kGaveUp = -4;
    if (result == "0")
        return kSuccess;
    // A result that reads as 0 without being "0" is no success.
    const qint64 code = result.value_or("").toLongLong();
    if (code == 0)
        return kFailure;
    return code == kGaveUp ? kCancelled : failureCode(code);
}

} // namespace

REZuzoviQQHandler::REZuzoviQQHandler()
    : m_sessionDelegate(std::make_shared<qq::TencentSessionDelegate>()) {
    m_sessionDelegate->tencentDidLogin = [this] { tencentDidLogin(); };
    m_sessionDelegate->tencentDidNotLogin = [this](bool cancelled) {
        tencentDidNotLogin(cancelled);
    };
    m_sessionDelegate->tencentDidNotNetWork = [this] { tencentDidNotNetWork(); };
    m_sessionDelegate->getUserInfoResponse = [this](const qq::APIResponse &response) {
        getUserInfoResponse(response);
    };
}

REZuzoviQQHandler &REZuzoviQQHandler::shareInstance() {
    static auto *adapter = new REZuzoviQQHandler;
    return *adapter;
}

void REZuzoviQQHandler::setQQWithAppId(const Text &appId, const Text &appKey, const Text &url) {
    constexpr qsizetype kPlace = 6;
    REZuzoviQQHandler &self = shareInstance();
    self.m_qqAppId = appId;
    self.m_qqAppKey = appKey;
    self.m_qqUrl = url;
    Platforms::sharedInstance().addSocialSnsPlatform({self.getQQPlatform()});
    const qsizetype count = Platforms::sharedInstance().allSnsValuesArray().size();
    insertName(count >= kPlace ? kPlace : count - 1, kQQ);
    self.shareToQzoneWithAppId(appId, url);

    self.takeLogins(kQzone);
    self.takeLogins(kQQ);
    if (canUseQQ())
        return;
    hideAsNotInstalled(kQQ);
    if (!canUseQzone())
        hideAsNotInstalled(kQzone);
}

void REZuzoviQQHandler::shareToQzoneWithAppId(const Text &, const Text &) {
    if (REZuzoviSnsPlatform *qzone = Platforms::getSocialPlatformWithName(kQzone))
        qzone->snsClickHandler = clickHandler(kQzone);
}

void REZuzoviQQHandler::tencentDidNotNetWork() {
    shareLog().outLog("tencentDidNotNetWork!");
    tencentDidNotLogin(false);
}

void REZuzoviQQHandler::setSupportWebView(bool support) {
    shareInstance().m_supportQzoneWebView = support;
}

void REZuzoviQQHandler::setSupportQzoneSSO(bool support) {
    REZuzoviConfig::shareInstance().supportQzoneSSO = support;
}

Text REZuzoviQQHandler::qzoneAppId() {
    return platform::textOf(handler().appInfo().value(kQzone).toMap().value("key"));
}

REZuzoviSnsPlatform REZuzoviQQHandler::getQQPlatform() {
    REZuzoviSnsPlatform platform = {.platformName = kQQ,
                                    .displayName = localized("mobile_qq", "QQ"),
                                    .shareToType = 19,
                                    .bigImageName = platformPicture("VUZ_qq_icon"),
                                    .smallImageName = platformPicture("VUZ_qq_on"),
                                    .smallImageOffName = platformPicture("VUZ_qq_off"),
                                    .snsClickHandler = clickHandler(kQQ)};
    Platforms::makeLoginHandlerWithPlatform(platform);
    return platform;
}

bool REZuzoviQQHandler::isClientInstall(const QString &snsName) const {
    // A login needs neither application: the client has a web page for it.
    const REZuzoviSnsPlatform *platform = Platforms::getSocialPlatformWithName(snsName);
    return (platform && platform->shareStatus == ShareStatus::Login) || canUseQQ() || canUseQzone();
}

bool REZuzoviQQHandler::checkUrlSchema() const {
    return REZuzoviSnsHandler::searchForURLSchemeWithPrefix("tencent");
}

bool REZuzoviQQHandler::giveToClient(const platform::RawUrl &url) {
    // The web share page answers on the login's scheme.
    const bool onLoginScheme = url.text().startsWith("tencent");
    if (onLoginScheme && QQOAuth::HandleOpenURL(url))
        return true;
    if (!onLoginScheme && !url.text().startsWith("QQ"))
        return false;
    return qq::QQShareClient::handleOpenURL(
        url, {.onResp = [this](const qq::QQBaseResp &response) { onResp(response); }});
}

std::unique_ptr<QQOAuth> REZuzoviQQHandler::makeSession() const {
    return std::make_unique<QQOAuth>(m_qqAppId.value_or(""), m_sessionDelegate);
}

bool REZuzoviQQHandler::refusesShare(const QString &snsName, const REZuzoviData &data) const {
    if (!m_qqUrl && data.shareImage) {
        platform::log("使用手机QQ图文分享，请先设置应用url");
        return true;
    }
    if (!REZuzoviSnsHandler::searchForURLSchemeWithPrefix("QQ")) {
        showAlert(sorry(), localized("shareQQ_notInstall", "您的设备没有安装QQ客户端"));
        return true;
    }
    if (!m_qqAppId)
        shareLog().outLog("you must set the qqAppID!");
    if (!data.shareImage && data.textFor(snsName).value_or("").isEmpty()) {
        showAlert(sorry(), localized("shareEdit_error_not_empty", "分享内容不能为空"));
        return true;
    }
    return false;
}

void REZuzoviQQHandler::clickHandlerWithSnsName(const QString &snsName, views::ViewController *,
                                                const Service &service) {
    if (refusesShare(snsName, service->socialData))
        return;
    // Making a session registers the application with QQ, and draws QQ's login replies to it.
    m_shareSession = makeSession();
    if (awaitsLogin())
        m_loginSession->setSessionDelegate(m_sessionDelegate);
    handler().handleClickHandler(service, snsName);

    const Share share = {snsName, service, service->socialData.shareText};
    makeQQObject(
        service->socialData, snsName, m_qqUrl,
        [this, share](const qq::ObjectPointer &object) { handleQQSendObject(object, share); });
}

void REZuzoviQQHandler::handleQQSendObject(const qq::ObjectPointer &object, const Share &share) {
    using enum qq::QQApiSendResult;
    if (share.snsName != kQQ && share.snsName != kQzone)
        return;
    awaitShare(share);
    const auto send =
        share.snsName == kQQ ? qq::QQShareClient::sendReq : qq::QQShareClient::SendReqToQZone;
    const qq::QQApiSendResult result = send(qq::SendMessageToQQReq::reqWithContent(object));
    if (result == Sent || result == SendingInBackground)
        return;
    takeShare();
    platform::log(QString("sent to qq result is %1").arg(int(result)));
    showAlert(sorry(), localized("shareQQ_openFail", "打开QQ客户端失败"));
}

void REZuzoviQQHandler::onResp(const qq::QQBaseResp &response) {
    const std::optional<Share> share = takeShare();
    if (!share)
        return;
    const qint64 code = responseCode(response.result);
    if (code == kSuccess)
        REZuzoviToast::makeText(localized("shareEdit_post_finish", "分享成功")).show();
    share->finish(code, std::nullopt, response);
}

void REZuzoviQQHandler::loginWithController(views::ViewController *, Completion completion,
                                            const QString &snsName) {
    // The new session ends the old one's requests.
    if (m_profileLogin)
        getUserInfoResponse({.retCode = qq::APIResponse::kFailed});
    const LoginPointer login = awaitLogin(snsName, std::move(completion));
    m_loginSession = makeSession();
    if (!m_loginSession->authorize(kPermissions, m_qqAppId))
        abandon(login);
}

void REZuzoviQQHandler::logOut() {
    for (QQOAuth *session : {m_loginSession.get(), m_shareSession.get()}) {
        if (session)
            session->logout(m_sessionDelegate);
    }
}

void REZuzoviQQHandler::tencentDidLogin() {
    const LoginPointer login = takeLogin();
    if (!login)
        return;
    const REZuzoviAccountEntity account = {.platformName = login->snsName(),
                                           .usid = m_loginSession->openId().value_or(""),
                                           .openId = m_loginSession->openId().value_or(""),
                                           .accessToken =
                                               m_loginSession->accessToken().value_or(""),
                                           .expirationDate = m_loginSession->expirationDate()};
    if (account.accessToken.isEmpty() || account.openId.isEmpty())
        return login->fail();
    REZuzoviAccountManager::setSnsAccount(account);
    handler().upLoadSnsAccount(account);
    if (!m_loginSession->getUserInfo())
        return login->fail();
    m_profileLogin = login;
    showHUD();
}

void REZuzoviQQHandler::tencentDidNotLogin(bool cancelled) {
    const LoginPointer login = takeLogin();
    if (!login)
        return;
    REZuzoviResponseEntity entity = cancelled ? loginEntity(kCancelled, "user cancel the operation")
                                              : loginEntity(kLoginFailed, "login failed.");
    entity.data = {{kQzone, ""}};
    login->finish(entity);
}

void REZuzoviQQHandler::getUserInfoResponse(const qq::APIResponse &response) {
    const LoginPointer login = std::exchange(m_profileLogin, nullptr);
    if (!login)
        return;
    hideHUD();
    const QVariantMap &profile = response.jsonResponse;
    if (response.retCode != qq::APIResponse::kAnswered || profile.isEmpty())
        return login->finish(loginEntity(kFailure, "get user profile failed"));
    if (platform::integerOf(profile.value("ret")) != 0)
        return login->finish(loginEntity(kFailure, platform::textOf(profile.value("msg"))));

    REZuzoviAccountEntity account = REZuzoviAccountManager::socialAccountDictionary().value(
        login->snsName(), {login->snsName()});
    account.iconURL = profile.value("figureurl_qq_2").toString();
    account.userName = profile.value("nickname").toString();
    REZuzoviAccountManager::setSnsAccount(account);
    login->succeed(account, profile, QPointer(m_loginSession.get()), "no error");
}

} // namespace share
