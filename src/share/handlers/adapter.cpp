#include "share/handlers/adapter.h"

#include "platform/views/alert.h"
#include "share/ui_helper.h"

namespace share {

using Platforms = REZuzoviSnsPlatformManager;

Login::Login(QString snsName, Completion completion)
    : m_snsName(std::move(snsName)), m_completion(std::move(completion)) {}

void Login::finish(const REZuzoviResponseEntity &entity) {
    if (const Completion completion = std::exchange(m_completion, {}))
        completion(entity);
}

void Login::fail() {
    finish(loginEntity(kLoginFailed, "login failed."));
}

void Login::cancel() {
    finish(loginEntity(kCancelled, "user cancel the operation"));
}

void Login::succeed(const REZuzoviAccountEntity &account, std::any profile, std::any response,
                    const Text &message, QVariantMap extra) {
    extra.insert({{"usid", account.usid},
                  {"accessToken", account.accessToken},
                  {"username", account.userName}});
    REZuzoviResponseEntity entity = loginEntity(kSuccess, message);
    entity.data = {{account.platformName, extra}};
    entity.thirdPlatformUserProfile = std::move(profile);
    entity.thirdPlatformResponse = std::move(response);
    finish(entity);
}

void Adapter::Share::finish(qint64 code, const Text &message, const std::any &response) const {
    if (code == kSuccess)
        handler().postOpWithText(text, snsName);
    handler().handleUIDelegate(service->socialUIDelegate, snsName, code, message, {}, response);
}

bool Adapter::handleOpenURL(const platform::RawUrl &url) {
    const bool consumed = giveToClient(url);
    // A stray URL must not use up the turn of the answer that is still to come.
    if (m_share || m_login)
        handler().keepCurrentSnsHandler(this);
    return consumed;
}

decltype(REZuzoviSnsPlatform::snsClickHandler) Adapter::clickHandler(const QString &snsName) {
    return [this, snsName](views::ViewController *controller, const Service &service) {
        handler().postOpWithSnsName(snsName);
        clickHandlerWithSnsName(snsName, controller, service);
    };
}

decltype(REZuzoviSnsPlatform::loginClickHandler) Adapter::loginHandler(const QString &snsName) {
    return [this, snsName](views::ViewController *controller, Completion completion) {
        loginWithController(controller, std::move(completion), snsName);
    };
}

void Adapter::takeLogins(const QString &snsName) {
    if (REZuzoviSnsPlatform *platform = Platforms::getSocialPlatformWithName(snsName))
        platform->socialLoginDelegate = this;
}

void Adapter::hideAsNotInstalled(const QString &snsName) {
    if (REZuzoviConfig::shareInstance().hiddenTheNotInstalledPlatform(snsName))
        Platforms::getSocialPlatformWithName(snsName)->isHidden = true;
}

void Adapter::insertName(qsizetype index, const QString &snsName) {
    QStringList names = Platforms::sharedInstance().allSnsValuesArray();
    if (!names.contains(snsName))
        names.insert(std::clamp<qsizetype>(index, 0, names.size()), snsName);
    Platforms::sharedInstance().setSnsPlatformNames(names);
}

void Adapter::showAlert(const QString &title, const QString &message) {
    views::showNotice(title, message, localized("button_ok", "好"));
}

void Adapter::awaitShare(Share share) {
    m_share = std::move(share);
    handler().setCurrentSnsHandler(this);
}

Adapter::LoginPointer Adapter::awaitLogin(const QString &snsName, Completion completion) {
    // Its completion may start yet another.
    while (const LoginPointer older = takeLogin())
        older->cancel();
    m_login = std::make_shared<Login>(snsName, std::move(completion));
    handler().setCurrentSnsHandler(this);
    return m_login;
}

std::optional<Adapter::Share> Adapter::takeShare() {
    return std::exchange(m_share, std::nullopt);
}

Adapter::LoginPointer Adapter::takeLogin() {
    return std::exchange(m_login, nullptr);
}

void Adapter::abandon(const LoginPointer &login) {
    if (m_login == login)
        m_login = nullptr;
    login->fail();
}

} // namespace share
