#include "weibo/pages/basic_page.h"

#include "platform/views/navigation_bar.h"
#include "weibo/pages/presentation.h"
#include "weibo/weibo_client.h"

namespace weibo {

WBBasicWebViewController::WBBasicWebViewController(std::shared_ptr<WBBaseRequest> request)
    : WBBasicWebViewController(std::move(request), std::nullopt, "微博登录") {}

WBBasicWebViewController::WBBasicWebViewController(const QString &url, const QString &title)
    : WBBasicWebViewController(nullptr, url, title) {}

WBBasicWebViewController::WBBasicWebViewController(std::shared_ptr<WBBaseRequest> request, Text url,
                                                   const QString &title)
    : weiboRequest(std::move(request)), loadUrl(std::move(url)),
      m_closeButton(navigationBar()->textItem("关闭", this, [this] { closeBtnClicked(); })) {
    m_closeButton->setFont(views::boldFont(16));
    navigationBar()->setLeftItem(m_closeButton);
    setNavigationBarTitle(title);
    setNavigationBarTintColor(Qt::white);
    setNavigationBarTitleColor(QColor(82, 82, 82));
    setNavigationBarButtonColor(QColor(250, 130, 0));
}

WBWebView *WBBasicWebViewController::webView() {
    view();
    return m_webView;
}

void WBBasicWebViewController::setNavigationBarTitle(const QString &title) {
    navigationBar()->setTitle(title);
}

void WBBasicWebViewController::setNavigationBarTintColor(const QColor &color) {
    navigationBar()->setBackgroundColor(color);
}

void WBBasicWebViewController::setNavigationBarTitleColor(const QColor &color) {
    navigationBar()->titleLabel()->setTextColor(color);
}

void WBBasicWebViewController::setNavigationBarButtonColor(const QColor &color) {
    m_closeButton->setTitleColor(color);
}

void WBBasicWebViewController::viewDidLoad() {
    m_webView = views::add<WBWebView>(view(), view()->rect());
    views::fillParent(m_webView);
    m_webView->delegate = {
        .shouldStartLoad =
            [this](const platform::RawUrl &url, auto, const views::NavigationSource &source) {
                return !m_finished && shouldStartLoad(url, source);
            },
        .didPressErrorViewReloadButton = [this] { reload(); }};
    start();
}

void WBBasicWebViewController::start() {
    if (loadUrl)
        loadWebViewUrl();
    else
        startWebViewRequest();
}

std::optional<platform::HttpRequest>
WBBasicWebViewController::urlRequestFromWeiboClientRequest(const WBBaseRequest &,
                                                           const QVariantMap &) const {
    return std::nullopt;
}

void WBBasicWebViewController::startWebViewRequest() {
    if (!weiboRequest)
        return;
    if (const auto request = urlRequestFromWeiboClientRequest(*weiboRequest, {}))
        webView()->loadRequest(*request);
}

void WBBasicWebViewController::loadWebViewUrl() {
    if (loadUrl)
        webView()->loadRequest({.url = *loadUrl});
}

void WBBasicWebViewController::reload() {
    // A page that failed is loaded again as it was asked for: starting over would repeat what
    // came before it, such as the composer's upload.
    if (!webView()->request().isEmpty())
        m_webView->reload();
    else
        start();
}

void WBBasicWebViewController::closeBtnClicked() {
    if (needResponse())
        finishWithCancellation(std::make_shared<WBAuthorizeResponse>());
    else
        finish({});
}

void WBBasicWebViewController::load(const QString &address, const QVariantMap &params) {
    m_webView->loadRequest({.url = serializeURLString(address, params)});
}

QVariantMap WBBasicWebViewController::clientParameters(const std::optional<WeiboHostApp> &app,
                                                       const QString &appKeyName) {
    QVariantMap params{{"version", WeiboClient::getSDKVersion()},
                       {"key_hash", WeiboClient::hashKey()}};
    platform::insertIfPresent(params, "aid", WeiboClient::getWeiboAid());
    if (app) {
        platform::insertIfPresent(params, appKeyName, app->appKey);
        platform::insertIfPresent(params, "packagename", app->bundleID);
    }
    return params;
}

void WBBasicWebViewController::finish(Completion done) {
    if (!std::exchange(m_finished, true))
        dismissScreen(*this, std::move(done));
}

void WBBasicWebViewController::finishWithResponse(const std::shared_ptr<WBBaseResponse> &response) {
    response->requestID = weiboRequest->requestID;
    finish([response] { WeiboClient::directlySendResponseToCurrentApp(response); });
}

void WBBasicWebViewController::finishWithCancellation(
    const std::shared_ptr<WBBaseResponse> &response) {
    response->statusCode = WBStatusCode::UserCancel;
    finish([response] { WeiboClient::directlySendResponseToCurrentApp(response); });
}

} // namespace weibo
