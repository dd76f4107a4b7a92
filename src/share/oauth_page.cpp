#include "share/oauth_page.h"

#include "platform/clock.h"
#include "platform/data/url_coding.h"
#include "platform/settings.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/web_view.h"
#include "platform/views/window.h"
#include "share/accounts.h"
#include "share/ui_helper.h"

namespace share {
namespace {

QString serviceAddress(const QString &path) {
    return platform::serviceAddress("share/service", path);
}

QString withSlash(const QString &path) {
    return path.startsWith('/') ? path : '/' + path;
}

} // namespace

bool REZuzoviOauthController::presentFor(const REZuzoviSnsPlatform &platform,
                                         views::ViewController *presenter,
                                         share::Completion completion) {
    if (!presenter)
        presenter = views::Window::shared().topViewController();
    if (!presenter)
        return false;
    auto page = std::make_unique<REZuzoviOauthController>(platform, std::move(completion));
    presenter->present(std::make_unique<views::NavigationController>(std::move(page)), true);
    return true;
}

REZuzoviOauthController::REZuzoviOauthController(const REZuzoviSnsPlatform &platform,
                                                 share::Completion completion)
    : m_platformName(platform.platformName), m_oauthPath(withSlash(platform.oauthBaseURLString)),
      m_callbackPath(withSlash(platform.oauthCallBackPath)), m_completion(std::move(completion)) {
    navigationBar()->setTitle(platform.loginName.isEmpty() ? platform.displayName
                                                           : platform.loginName);
    navigationBar()->setLeftItem(navigationBar()->textItem("取消", this, [this] { cancel(); }));
}

REZuzoviOauthController::~REZuzoviOauthController() {
    if (const share::Completion completion = std::exchange(m_completion, {}))
        completion(loginEntity(kCancelled, "user cancel the operation"));
}

QString REZuzoviOauthController::authorizeAddress() const {
    return serviceAddress(m_oauthPath) + "?" +
           platform::encodeQuery(
               {{"platform", m_platformName}, {"redirect_uri", callbackAddress()}});
}

QString REZuzoviOauthController::callbackAddress() const {
    return serviceAddress(m_callbackPath);
}

void REZuzoviOauthController::viewDidLoad() {
    view()->setBackgroundColor(Qt::white);
    m_webView = views::add<views::WebView>(view(), view()->rect());
    views::fillParent(m_webView);
    m_webView->shouldStartLoad = [this](const platform::RawUrl &url, auto,
                                        const views::NavigationSource &source) {
        return shouldStartLoad(url, source);
    };
    m_webView->load({.url = authorizeAddress()});
}

bool REZuzoviOauthController::shouldStartLoad(const platform::RawUrl &url,
                                              const views::NavigationSource &source) {
    if (!isCallback(url))
        return true;
    // Anyone else who sends the page there would log the user in to an account of their choice.
    if (views::mayCommandFor(source, serviceAddress("/")))
        takeAccount(url);
    return false;
}

bool REZuzoviOauthController::isCallback(const platform::RawUrl &url) const {
    // The engine folds the case of the scheme and the host.
    const QString callback = callbackAddress();
    if (!url.text().startsWith(callback, Qt::CaseInsensitive))
        return false;
    const QString rest = url.text().mid(callback.size());
    return rest.isEmpty() || rest.startsWith('?') || rest.startsWith('#');
}

void REZuzoviOauthController::takeAccount(const platform::RawUrl &url) {
    QMap<QString, QString> fields = platform::decodeQuery(url.fragment().value_or(""));
    fields.insert(platform::decodeQuery(url.query().value_or("")));
    const QString usid = fields.value("usid", fields.value("uid"));
    if (usid.isEmpty())
        return finish(loginEntity(kNoUserId, "no usid after web login"));

    REZuzoviAccountEntity account{.platformName = m_platformName,
                                  .userName = fields.value("screen_name"),
                                  .usid = usid,
                                  .accessToken = fields.value("access_token"),
                                  .refreshToken = fields.value("refresh_token")};
    if (const qint64 seconds = fields.value("expires_in").toLongLong(); seconds > 0)
        account.expirationDate = platform::currentDateTime().addSecs(seconds);
    REZuzoviAccountManager::setSnsAccount(account);
    REZuzoviResponseEntity entity = loginEntity(kSuccess);
    entity.data = {{m_platformName, QVariantMap{{"usid", account.usid},
                                                {"accessToken", account.accessToken},
                                                {"username", account.userName}}}};
    finish(entity);
}

void REZuzoviOauthController::cancel() {
    finish(loginEntity(kCancelled, "user cancel the operation"));
}

void REZuzoviOauthController::finish(const REZuzoviResponseEntity &entity) {
    const share::Completion completion = std::exchange(m_completion, {});
    if (!completion)
        return;
    dismiss(true);
    completion(entity);
}

} // namespace share
