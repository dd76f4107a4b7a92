#include "share/handlers/wechat_handler.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/log.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "share/handlers/wechat_message.h"
#include "share/http/http_request.h"
#include "share/ui_helper.h"
#include "wechat/client.h"

namespace share {
namespace {

namespace WeChatClient = wechat::WeChatClient;

const QStringList kNames = {kWechatSession, kWechatTimeline, kWechatFavorite};

/// Calls `done` with the reply, or with nothing if the request failed or the service reports an
/// error, as it does with status 200.
void callOpenApi(const QString &path, const QList<std::pair<QString, QString>> &query,
                 std::function<void(const std::optional<QVariantMap> &)> done) {
    const QString url =
        platform::serviceAddress("wechat/open_api", path) + '?' + platform::encodeQuery(query);
    sendRequestOperation(requestWithMethod("GET", url), [done](platform::Result<QByteArray> body) {
        const auto reply = body ? platform::valueAs<QVariantMap>(JSONValue(*body)) : std::nullopt;
        done(reply && platform::integerOf(reply->value("errcode")) == 0 ? reply : std::nullopt);
    });
}

QString textIn(const QVariantMap &reply, const QString &key) {
    return platform::textOf(reply.value(key)).value_or("");
}

} // namespace

REZuzoviWechatHandler &REZuzoviWechatHandler::shareInstance() {
    static auto *adapter = new REZuzoviWechatHandler;
    return *adapter;
}

void REZuzoviWechatHandler::setWXAppId(const Text &appId, const Text &appSecret, const Text &url) {
    REZuzoviWechatHandler &self = shareInstance();
    self.m_wxAppId = appId;
    self.m_wxAppSecrete = appSecret;
    self.m_wxUrl = url.value_or(platform::serviceAddress("app/site"));
    if (appId)
        WeChatClient::registerApp(appId);
    else
        platform::log("请传入微信app_Id");

    REZuzoviSnsPlatformManager &platforms = REZuzoviSnsPlatformManager::sharedInstance();
    qsizetype index = platforms.allSnsValuesArray().size() < 3 ? 0 : 2;
    const bool installed = self.isClientInstall({});
    for (const QString &name : kNames) {
        platforms.addSocialSnsPlatform({*self.getWechatPlatform(name)});
        insertName(index++, name);
        if (name != kWechatFavorite)
            self.takeLogins(name);
        if (!installed)
            hideAsNotInstalled(name);
    }
    REZuzoviOpAnalytics::postSocialAnalytics(kWechatSetUpOperation);
}

QImage REZuzoviWechatHandler::scaleAndComplessImage(const QImage &image, const QSize &size) {
    return platform::decodeImage(
        REZuzoviSnsHandler::scaleAndComplessImage(image, size).value_or(""));
}

std::optional<REZuzoviSnsPlatform>
REZuzoviWechatHandler::getWechatPlatform(const QString &snsName) {
    struct Look {
        const char *key, *title, *big, *smallOn, *smallOff;
    };
    constexpr int kFirstType = 14;
    constexpr Look kLooks[] = {{"wechat_session", "微信好友", "VUZ_wechat_session_icon",
                                "VUZ_wechat_on", "VUZ_wechat_off"},
                               {"wechat_timeline", "微信朋友圈", "VUZ_wechat_timeline_icon",
                                "VUZ_wechat_timeline_on", "VUZ_wechat_timeline_off"},
                               {"wechat_favorite", "微信收藏", "VUZ_wechat_favorite_icon",
                                "VUZ_wechat_favorite_icon", nullptr}};

    const qsizetype index = kNames.indexOf(snsName);
    if (index < 0)
        return std::nullopt;
    const Look &look = kLooks[index];
    return REZuzoviSnsPlatform{
        .platformName = snsName,
        .displayName = localized(look.key, look.title),
        .shareToType = kFirstType + int(index),
        .bigImageName = platformPicture(look.big),
        .smallImageName = platformPicture(look.smallOn),
        .smallImageOffName = look.smallOff ? platformPicture(look.smallOff) : QString(),
        .snsClickHandler = clickHandler(snsName),
        .loginClickHandler = snsName == kWechatFavorite ? nullptr : loginHandler(snsName)};
}

bool REZuzoviWechatHandler::isClientInstall(const QString &) const {
    return WeChatClient::isWXAppInstalled() && WeChatClient::isWXAppSupportApi();
}

bool REZuzoviWechatHandler::checkUrlSchema() const {
    return REZuzoviSnsHandler::searchForURLSchemeWithPrefix("wx");
}

bool REZuzoviWechatHandler::isConfigured() const {
    if (!checkUrlSchema())
        return false;
    if (!m_wxAppId || !m_wxAppSecrete)
        platform::log("You must set Wechat Appkey and AppSecret");
    return m_wxAppId && m_wxAppSecrete;
}

bool REZuzoviWechatHandler::handleOpenURL(const platform::RawUrl &url) {
    handler().setCurrentSnsHandler(this);
    return giveToClient(url);
}

bool REZuzoviWechatHandler::handleOpenURL(const platform::RawUrl &url,
                                          wechat::WeChatClientDelegate *delegate) {
    return WeChatClient::handleOpenURL(url, delegate ? delegate : this);
}

bool REZuzoviWechatHandler::giveToClient(const platform::RawUrl &url) {
    return handleOpenURL(url, nullptr);
}

void REZuzoviWechatHandler::clickHandlerWithSnsName(const QString &snsName, views::ViewController *,
                                                    const Service &service) {
    if (!isConfigured())
        return;
    if (!isClientInstall(snsName)) {
        const char *reason =
            WeChatClient::isWXAppInstalled() ? "您的微信版本不支持OpenApi" : "您的设备没有安装微信";
        return showAlert(localized("share_wechat_no_title", "温馨提示"),
                         localized("share_wechat_no_message", reason));
    }
    service->close();
    handler().handleClickHandler(service, snsName);
    handler().getShareImage(
        service->socialData, snsName,
        [this, snsName, service](const ShareImage &image) { send(snsName, service, image); });
}

void REZuzoviWechatHandler::send(const QString &snsName, const Service &service,
                                 const ShareImage &image) {
    const wechat::SendMessageToWXReq request =
        makeWechatRequest(service->socialData, snsName, image, m_wxUrl);
    awaitShare({snsName, service, request.text});
    if (WeChatClient::sendReq(request))
        return;
    takeShare();
    if (request.message && !wechat::fits(request.message->title, 512))
        shareLog().outLog("Message title is too long");
    REZuzoviToast::makeText("发送失败").show();
}

void REZuzoviWechatHandler::loginWithController(views::ViewController *controller,
                                                Completion completion, const QString &snsName) {
    if (!isConfigured())
        return Login(snsName, std::move(completion)).fail();
    REZuzoviOpAnalytics::postSocialAnalytics(kLoginOperation, snsName);
    const LoginPointer login = awaitLogin(snsName, std::move(completion));
    wechat::SendAuthReq request;
    request.scope = "snsapi_message,snsapi_userinfo,snsapi_friend,snsapi_contact";
    if (!WeChatClient::sendAuthReq(request, controller, this))
        abandon(login);
}

void REZuzoviWechatHandler::onResp(const wechat::BaseResp &response) {
    if (const auto *shared = dynamic_cast<const wechat::SendMessageToWXResp *>(&response))
        finishShare(*shared);
    else if (const auto *authorized = dynamic_cast<const wechat::SendAuthResp *>(&response))
        continueLogin(*authorized);
}

void REZuzoviWechatHandler::finishShare(wechat::SendMessageToWXResp response) {
    const std::optional<Share> share = takeShare();
    if (!share)
        return;
    qint64 code = failureCode(response.errCode);
    if (code == wechat::kSuccess) {
        code = kSuccess;
        REZuzoviToast::makeText(localized("shareEdit_post_finish", "发送成功")).show();
    } else if (code == wechat::kErrorUserCancel) {
        code = kCancelled;
        response.errStr = "user cancel the operation";
    }
    share->finish(code, response.errStr, response);
}

void REZuzoviWechatHandler::continueLogin(const wechat::SendAuthResp &response) {
    const LoginPointer login = takeLogin();
    if (!login)
        return;
    if (response.errCode == wechat::kErrorUserCancel)
        login->cancel();
    else if (response.errCode != wechat::kSuccess)
        login->fail();
    else if (!wechat::isFilled(response.code))
        login->finish(loginEntity(kFailure, "post sns info fail!"));
    else if (!m_wxAppSecrete) {
        // The secret was taken away while WeChat asked the user; without it there is no token.
        platform::log("you must set weixin app secrete");
        login->fail();
    } else
        accessWechatAuthWithCode(login, response);
}

void REZuzoviWechatHandler::accessWechatAuthWithCode(const LoginPointer &login,
                                                     const wechat::SendAuthResp &response) {
    const auto received = [login, response](const std::optional<QVariantMap> &reply) {
        const QVariantMap values = reply.value_or(QVariantMap());
        const int lifetime = int(std::clamp<qint64>(platform::integerOf(values.value("expires_in")),
                                                    0, std::numeric_limits<int>::max()));
        const REZuzoviAccountEntity account = {.platformName = login->snsName(),
                                               .usid = textIn(values, "openid"),
                                               .openId = textIn(values, "openid"),
                                               .unionId = textIn(values, "unionid"),
                                               .accessToken = textIn(values, "access_token"),
                                               .refreshToken = textIn(values, "refresh_token"),
                                               .expirationDate =
                                                   platform::currentDateTime().addSecs(lifetime)};
        if (account.accessToken.isEmpty() || account.openId.isEmpty()) {
            hideHUD();
            return login->finish(loginEntity(kFailure, "post sns info fail!"));
        }
        handler().upLoadSnsAccount(account);
        accessUserProfile(login, account, response);
    };
    showHUD();
    callOpenApi("/sns/oauth2/access_token",
                {{"appid", m_wxAppId.value_or("")},
                 {"secret", m_wxAppSecrete.value_or("")},
                 {"code", *response.code},
                 {"grant_type", "authorization_code"}},
                received);
}

void REZuzoviWechatHandler::accessUserProfile(const LoginPointer &login,
                                              REZuzoviAccountEntity account,
                                              const wechat::SendAuthResp &response) {
    const auto received = [login, account,
                           response](const std::optional<QVariantMap> &profile) mutable {
        hideHUD();
        if (!profile)
            return login->finish(loginEntity(kFailure, "get user profile failed."));
        account.userName = textIn(*profile, "nickname");
        account.iconURL = textIn(*profile, "headimgurl");
        REZuzoviAccountManager::setSnsAccount(account);
        login->succeed(account, *profile, response);
    };
    callOpenApi(
        "/sns/userinfo",
        {{"access_token", account.accessToken}, {"openid", account.openId}, {"lang", "zh_CN"}},
        received);
}

} // namespace share
