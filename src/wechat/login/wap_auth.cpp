#include "wechat/login/wap_auth.h"

#include "platform/clock.h"
#include "platform/net/url_opening.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/web_view.h"

namespace wechat {
namespace {

/// Lets the presentation start before the web engine does.
constexpr double kFirstLoadDelay = 0.1;

QString pageAddress(const QString &path) {
    return platform::serviceAddress("wechat/web", path);
}

} // namespace

void WXUIWebViewControll::viewDidLoad() {
    view()->setBackgroundColor(Qt::white);
    m_webView = views::add<views::WebView>(view(), view()->rect());
    views::fillParent(m_webView);
    m_webView->commandSchemes = {m_appId};
    m_webView->shouldStartLoad = [this](const platform::RawUrl &url, auto,
                                        const views::NavigationSource &source) {
        if (m_appId.isEmpty() || url.scheme().compare(m_appId, Qt::CaseInsensitive) != 0)
            return true;
        // Only the login's own pages may send the application its answer.
        if (!views::mayCommandFor(source, pageAddress("/")))
            return false;
        // The engine has folded the scheme's case.
        platform::openUrl(platform::RawUrl(m_appId + url.text().mid(m_appId.size())));
        return false;
    };
}

void WXUIWebViewControll::refresh(const QString &url) {
    view();
    m_webView->load({.url = url});
}

WapAuthHandler &WapAuthHandler::shareWapAuthHandlerInstance() {
    static auto *handler = new WapAuthHandler;
    return *handler;
}

bool WapAuthHandler::beginWapAuth(const SendAuthReq &request, views::ViewController *currentVC,
                                  const QString &appId, WeChatClientDelegate *delegate) {
    // The caller may well name the screen of the login that this one replaces.
    const bool isOwnScreen =
        (m_page && (currentVC == m_page || currentVC == m_page->navigationController())) ||
        (m_nextPage && currentVC == m_nextPage.get());
    close(false);
    if (!currentVC || isOwnScreen)
        currentVC = views::Window::shared().topViewController();
    if (!currentVC)
        return false;

    m_delegate = delegate;
    m_uid = platform::randomBelow(1u << 31);
    m_request = request;
    m_appId = appId;

    auto page = m_nextPage ? std::move(m_nextPage) : makePage(appId);
    // A page made beforehand may have been made for another app id, or none.
    page->setAppId(appId);
    m_page = page.get();
    currentVC->present(std::make_unique<views::NavigationController>(std::move(page)), true);
    platform::callAfter(kFirstLoadDelay, m_page,
                        [page = m_page, url = getMobileCheckUrl()] { page->refresh(url); });
    return true;
}

std::unique_ptr<WXUIWebViewControll> WapAuthHandler::makePage(const QString &appId) {
    auto page = std::make_unique<WXUIWebViewControll>(appId);
    page->navigationBar()->setTitle("微信登录");
    addCancelButton(page.get());
    return page;
}

WXUIWebViewControll *WapAuthHandler::getWebViewController() {
    if (m_page)
        return m_page;
    if (!m_nextPage)
        m_nextPage = makePage(m_appId);
    return m_nextPage.get();
}

QString WapAuthHandler::getMobileCheckUrl() const {
    return pageAddress("/connect/mobilecheck") + "?appid=" + m_appId +
           "&uid=" + QString::number(m_uid);
}

bool WapAuthHandler::handleWapOAuthOpenUrl(const platform::RawUrl &url) {
    const QString prefix = m_appId + "://wapoauth?";
    if (!m_page || !url.text().startsWith(prefix) || url.text() == prefix)
        return false;
    m_page->refresh(pageAddress("/connect/smsauthorize") + "?appid=" + m_appId +
                    "&redirect_uri=" + m_appId + "%3A%2F%2Foauth&response_type=code&scope=" +
                    orEmpty(m_request.scope) + "&state=" + orEmpty(m_request.state) +
                    "&uid=" + QString::number(m_uid) + "&" + url.text().mid(prefix.size()));
    return true;
}

bool WapAuthHandler::endWapAuth() {
    return close(true);
}

bool WapAuthHandler::close(bool animated) {
    // Left open, the question could cancel a login that has already succeeded.
    if (const auto question = std::exchange(m_question, nullptr))
        question->dismiss(animated);
    const auto page = std::exchange(m_page, nullptr);
    if (!page)
        return false;
    page->dismiss(animated);
    return true;
}

void WapAuthHandler::cancelWapOAuth() {
    if (!m_page)
        return;
    m_question = views::Alert::show(
        {.message = "取消后将退出本次登录",
         .buttons = {{.title = "继续登录", .style = views::AlertButton::Style::Cancel},
                     {.title = "退出登录", .action = [this] { alertView(m_question, 1); }}}},
        m_page);
}

void WapAuthHandler::alertView(views::Alert *, int clickedButtonAtIndex) {
    if (clickedButtonAtIndex == 1)
        giveUp();
}

void WapAuthHandler::onCancelOAuthWebView() {
    close(true);
}

void WapAuthHandler::giveUp() {
    m_question = nullptr;
    endWapAuth();
    SendAuthResp response;
    response.errCode = kErrorUserCancel;
    if (auto *delegate = m_delegate.get())
        delegate->onResp(response);
}

void WapAuthHandler::onShowLeftBar() {
    if (m_page)
        addCancelButton(m_page);
}

void WapAuthHandler::addCancelButton(WXUIWebViewControll *page) {
    views::NavigationBar *bar = page->navigationBar();
    bar->setLeftItem(bar->textItem("取消", page, [this] { cancelWapOAuth(); }));
}

void WapAuthHandler::onHiddenLeftBar() {
    if (m_page)
        m_page->navigationBar()->setLeftItem(nullptr);
}

} // namespace wechat
