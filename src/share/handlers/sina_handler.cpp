#include "share/handlers/sina_handler.h"

#include "platform/data/text.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/storage/keychain.h"
#include "share/handlers/sina_message.h"
#include "share/ui_helper.h"

namespace share {
namespace {

namespace Accounts = REZuzoviAccountManager;
using weibo::WBHttpRequest;
using weibo::WBStatusCode;
using weibo::WeiboClient;

const QString kRefreshTokenService = "KREZuzoviSinaRefreshToken";

std::optional<REZuzoviAccountEntity> storedAccount() {
    const auto &accounts = Accounts::socialAccountDictionary();
    return accounts.contains(kSina) ? std::optional(accounts.value(kSina)) : std::nullopt;
}

bool hasToken(const weibo::WBCredentials &credentials) {
    return !credentials.accessToken.value_or("").isEmpty();
}

Text readRefreshToken(platform::WhenLocked whenLocked) {
    const auto bytes =
        platform::readSecret(kRefreshTokenService, kSina, whenLocked).value_or(std::nullopt);
    return bytes ? platform::decodeUtf8(*bytes) : std::nullopt;
}

REZuzoviAccountEntity accountOf(const weibo::WBCredentials &credentials) {
    return {.platformName = kSina,
            .usid = credentials.userID.value_or(""),
            .accessToken = credentials.accessToken.value_or(""),
            .refreshToken = credentials.refreshToken.value_or(""),
            .expirationDate = credentials.expirationDate};
}

} // namespace

REZuzoviSinaSSOHandler &REZuzoviSinaSSOHandler::shareInstance() {
    static auto *adapter = new REZuzoviSinaSSOHandler;
    return *adapter;
}

void REZuzoviSinaSSOHandler::openNewSinaSSOWithAppKey(const Text &appKey, const Text &secret,
                                                      const Text &redirectURL) {
    REZuzoviSinaSSOHandler &self = shareInstance();
    handler().sinaType = SinaLogin::SingleSignOn;
    self.m_appkey = appKey.value_or("");
    self.m_appSecret = secret;
    self.m_redirectURL =
        redirectURL.value_or(platform::serviceAddress("weibo/open_api", "/oauth2/default.html"));
    WeiboClient::registerApp(self.m_appkey);

    const QString name = localized("sina", "新浪");
    REZuzoviSnsPlatformManager::sharedInstance().addSocialSnsPlatform(
        {{.platformName = kSina,
          .displayName = name,
          .loginName = name,
          .shareToType = 9,
          .bigImageName = platformPicture("VUZ_sina_icon"),
          .smallImageName = platformPicture("VUZ_sina_on"),
          .smallImageOffName = platformPicture("VUZ_sina_off"),
          .needLogin = true,
          .haveWebViewAuth = true,
          .oauthBaseURLString = "share/auth",
          .oauthCallBackPath = "/sina2/main",
          .snsClickHandler = self.clickHandler(kSina),
          .loginClickHandler = self.loginHandler(kSina)}});
    renewToken();
    self.takeLogins(kSina);
    if (!WeiboClient::isWeiboAppInstalled() || !WeiboClient::isCanShareInWeiboAPP())
        hideAsNotInstalled(kSina);
}

void REZuzoviSinaSSOHandler::openNewSinaSSOWithRedirectURL(const Text &redirectURL) {
    shareInstance().m_redirectURL =
        redirectURL.value_or(platform::serviceAddress("app/site", "/sina2/callback"));
    shareInstance().takeLogins(kSina);
}

void REZuzoviSinaSSOHandler::seveRefreshTopken(const Text &token) {
    const platform::Result<void> saved =
        token ? platform::writeSecret(kRefreshTokenService, kSina, token->toUtf8())
              : platform::removeSecret(kRefreshTokenService, kSina);
    if (!saved)
        platform::log("share: cannot save the sina refresh token: " + saved.error().description());
}

Text REZuzoviSinaSSOHandler::getRefreshTopken() {
    return readRefreshToken(platform::WhenLocked::AskUser);
}

void REZuzoviSinaSSOHandler::renewToken() {
    // Asking to unlock the keyring would hold the launch before there is a window.
    const Text token = readRefreshToken(platform::WhenLocked::Fail);
    if (!token || !storedAccount())
        return;
    WBHttpRequest::requestForRenewAccessTokenWithRefreshToken(
        token, nullptr, [token](WBHttpRequest &, platform::Result<QVariant> reply) {
            // The user may have logged out, or in as someone else, meanwhile.
            std::optional<REZuzoviAccountEntity> account = storedAccount();
            if (!reply || !account || getRefreshTopken() != token)
                return;
            const auto given = [&](const QString &key) {
                return platform::textOf(reply->toMap().value(key)).value_or("");
            };
            if (!given("access_token").isEmpty())
                account->accessToken = given("access_token");
            if (!given("refresh_token").isEmpty()) {
                account->refreshToken = given("refresh_token");
                seveRefreshTopken(account->refreshToken);
            }
            Accounts::setSnsAccount(*account);
        });
}

void REZuzoviSinaSSOHandler::unOauth(const Completion &completion) {
    const std::optional<REZuzoviAccountEntity> account = storedAccount();
    if (account) {
        Accounts::removeSnsAccount(kSina);
        seveRefreshTopken(std::nullopt);
        WeiboClient::logOutWithToken(account->accessToken);
    }
    if (completion)
        completion({.responseCode = account ? kSuccess : kLoginFailed});
}

bool REZuzoviSinaSSOHandler::isClientInstall(const QString &) const {
    return WeiboClient::isWeiboAppInstalled();
}

bool REZuzoviSinaSSOHandler::checkUrlSchema() const {
    return REZuzoviSnsHandler::searchForURLSchemeWithPrefix("wb");
}

bool REZuzoviSinaSSOHandler::giveToClient(const platform::RawUrl &url) {
    return WeiboClient::handleOpenURL(url, this);
}

std::shared_ptr<weibo::WBAuthorizeRequest> REZuzoviSinaSSOHandler::authorizeRequest() const {
    auto request = std::make_shared<weibo::WBAuthorizeRequest>();
    request->redirectURI = m_redirectURL;
    request->scope = "all";
    return request;
}

void REZuzoviSinaSSOHandler::clickHandlerWithSnsName(const QString &, views::ViewController *,
                                                     const Service &service) {
    if (!checkUrlSchema())
        return;
    if (!m_appkey || !m_appSecret)
        return platform::log("You must set weibo Appkey and AppSecret");
    service->close();
    handler().handleClickHandler(service, kSina);
    handler().getShareImage(service->socialData, kSina,
                            [this, service](const ShareImage &image) { send(service, image); });
}

void REZuzoviSinaSSOHandler::send(const Service &service, const ShareImage &image) {
    const std::optional<weibo::WBMessageObject> message =
        makeWeiboMessage(service->socialData, image);
    if (!message)
        return platform::log("Fatal error: Shared Image cannot be nil!");
    WeiboClient::enableDebugMode(true);
    awaitShare({kSina, service, message->text});
    if (!WeiboClient::sendRequest(weibo::WBSendMessageToWeiboRequest::requestWithMessage(
            *message, authorizeRequest(), "")))
        takeShare();
}

void REZuzoviSinaSSOHandler::loginWithController(views::ViewController *, Completion completion,
                                                 const QString &) {
    const LoginPointer login = awaitLogin(kSina, std::move(completion));
    if (!m_appkey) {
        platform::log("weibo loged in failed, appkey nil.");
        return abandon(login);
    }
    WeiboClient::registerApp(m_appkey);
    if (!WeiboClient::sendRequest(authorizeRequest()))
        abandon(login);
}

void REZuzoviSinaSSOHandler::didReceiveWeiboResponse(const Response &response) {
    if (const auto shared =
            std::dynamic_pointer_cast<weibo::WBSendMessageToWeiboResponse>(response))
        return finishShare(shared);
    if (const auto authorized = std::dynamic_pointer_cast<weibo::WBAuthorizeResponse>(response))
        return continueLogin(authorized);
    if (const LoginPointer login = takeLogin()) {
        REZuzoviResponseEntity entity = loginEntity(
            response->statusCode == WBStatusCode::UserCancel ? kCancelled : kLoginFailed);
        entity.error = platform::Error{"oauth error", 202, {{"error", "authorize error"}}};
        entity.data = {{kSina, ""}};
        login->finish(entity);
    }
}

void REZuzoviSinaSSOHandler::finishShare(
    const std::shared_ptr<weibo::WBSendMessageToWeiboResponse> &response) {
    const std::optional<Share> share = takeShare();
    if (!share)
        return;
    std::pair<qint64, QString> outcome = {failureCode(qint64(response->statusCode)), "发送失败"};
    if (response->statusCode == WBStatusCode::Success)
        outcome = {kSuccess, "发送成功"};
    else if (response->statusCode == WBStatusCode::UserCancel)
        outcome = {kCancelled, "取消发送"};
    REZuzoviToast::makeText(outcome.second).show();
    share->finish(outcome.first, outcome.second, Response(response));

    // The request carries an empty token, which must not come back as the user's account.
    if (response->authResponse && hasToken(*response->authResponse))
        getUserInfoWithWeiboAccount(accountOf(*response->authResponse), response, nullptr);
}

void REZuzoviSinaSSOHandler::continueLogin(
    const std::shared_ptr<weibo::WBAuthorizeResponse> &response) {
    const LoginPointer login = takeLogin();
    if (!login)
        return;
    if (response->statusCode == WBStatusCode::Success && hasToken(*response)) {
        getUserInfoWithWeiboAccount(accountOf(*response), response, login);
        REZuzoviToast::makeText("授权成功").show();
    } else if (response->statusCode == WBStatusCode::UserCancel) {
        REZuzoviToast::makeText("取消授权").show();
        login->cancel();
    } else {
        REZuzoviToast::makeText("授权失败").show();
        login->fail();
    }
}

void REZuzoviSinaSSOHandler::getUserInfoWithWeiboAccount(REZuzoviAccountEntity account,
                                                         const Response &response,
                                                         const LoginPointer &login) {
    // The refresh token of an earlier account would renew that one's token into this one.
    seveRefreshTopken(account.refreshToken.isEmpty() ? std::nullopt : Text(account.refreshToken));
    Accounts::setSnsAccount(account);
    handler().upLoadSnsAccount(account);

    showHUD();
    WBHttpRequest::requestForUserProfile(
        account.usid, {.accessToken = account.accessToken},
        [account, response, login](WBHttpRequest &,
                                   platform::Result<std::optional<weibo::WeiboUser>> user) mutable {
            hideHUD();
            if (!user || !*user) {
                if (login)
                    login->finish(loginEntity(kFailure, user ? "get user profile failed"
                                                             : user.error().description()));
                return;
            }
            const weibo::WeiboUser &profile = **user;
            const bool isStillStored = storedAccount() == account;
            account.userName = profile.name.value_or("");
            account.iconURL = profile.avatarLargeUrl.value_or("");
            if (isStillStored)
                Accounts::setSnsAccount(account);
            if (login)
                login->succeed(account, profile, response, {},
                               {{"userProfile", QVariant::fromValue(profile)}});
        });
}

} // namespace share
