#include "share/platforms.h"

#include "share/oauth_page.h"
#include "share/sns_handler.h"
#include "share/ui_helper.h"

namespace share {
namespace {

// The platforms that no adapter serves are shared to through the share service, which nothing here
// speaks to but the framework's web login.
void refuseShare(const QString &name, const Service &service) {
    REZuzoviSnsPlatformManager::getSocialPlatformWithName(name)->shareStatus = ShareStatus::Share;
    REZuzoviSnsHandler &handler = REZuzoviSnsHandler::shareInstance();
    handler.postOpWithSnsName(name);
    handler.handleClickHandler(service, name);
    const QString message = localized("platform_unavailable", "该平台暂不可用");
    REZuzoviToast::makeText(message).show();
    handler.handleUIDelegate(service->socialUIDelegate, name, kFailure, message,
                             serviceUnavailable());
}

void login(const QString &name, views::ViewController *controller, const Completion &completion) {
    REZuzoviSnsPlatform &platform = *REZuzoviSnsPlatformManager::getSocialPlatformWithName(name);
    REZuzoviSnsHandler &handler = REZuzoviSnsHandler::shareInstance();
    platform.shareStatus = ShareStatus::Login;
    REZuzoviOpAnalytics::postSocialAnalytics(kLoginOperation, name);

    REZuzoviSnsHandlerDelegate *adapter = platform.socialLoginDelegate;
    const bool alwaysAdapter = name == kSina && handler.sinaType == SinaLogin::SingleSignOn;
    if (adapter &&
        (alwaysAdapter || (adapter->isClientInstall(name) && adapter->checkUrlSchema()))) {
        handler.setCurrentSnsHandler(adapter);
        adapter->loginWithController(controller, completion, name);
    } else if (platform.haveWebViewAuth &&
               REZuzoviOauthController::presentFor(platform, controller, completion)) {
    } else if (completion) {
        completion(loginEntity(kLoginFailed, "login failed."));
    }
}

REZuzoviSnsPlatform builtIn(const QString &name, const QString &displayName) {
    REZuzoviSnsPlatform platform = {
        .platformName = name,
        .displayName = displayName,
        .loginName = displayName,
        .bigImageName = platformPicture("VUZ_" + name + "_icon"),
        .snsClickHandler = [name](views::ViewController *, const Service &service) {
            refuseShare(name, service);
        }};
    REZuzoviSnsPlatformManager::makeLoginHandlerWithPlatform(platform);
    return platform;
}

} // namespace

REZuzoviSnsPlatformManager::REZuzoviSnsPlatformManager() : m_names{kQzone, kTencent} {
    addSocialSnsPlatform({builtIn(kQzone, localized("qzone", "QQ空间")),
                          builtIn(kTencent, localized("tencent", "腾讯微博"))});
}

REZuzoviSnsPlatformManager &REZuzoviSnsPlatformManager::sharedInstance() {
    static auto *manager = new REZuzoviSnsPlatformManager;
    return *manager;
}

REZuzoviSnsPlatform *REZuzoviSnsPlatformManager::getSocialPlatformWithName(const QString &name) {
    auto &platforms = sharedInstance().m_platforms;
    const auto found = platforms.find(name);
    return found == platforms.end() ? nullptr : &found->second;
}

void REZuzoviSnsPlatformManager::addSocialSnsPlatform(const QList<REZuzoviSnsPlatform> &platforms) {
    for (const REZuzoviSnsPlatform &platform : platforms) {
        const auto [entry, isNew] = m_platforms.emplace(platform.platformName, platform);
        if (isNew && platform.shareToType == 0)
            entry->second.shareToType = m_nextType++;
    }
}

void REZuzoviSnsPlatformManager::makeLoginHandlerWithPlatform(REZuzoviSnsPlatform &platform) {
    platform.loginClickHandler = std::bind_front(login, platform.platformName);
}

REZuzoviConfig &REZuzoviConfig::shareInstance() {
    static auto *config = new REZuzoviConfig;
    return *config;
}

bool REZuzoviConfig::hiddenTheNotInstalledPlatform(const QString &name) const {
    return !hiddenWhenNotInstalled || hiddenWhenNotInstalled->contains(name);
}

QString platformPicture(const QString &name) {
    return "share/" + name;
}

} // namespace share
