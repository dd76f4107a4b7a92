#include "weibo/pages/authorize_page.h"

#include "weibo/pages/addresses.h"
#include "weibo/transport/quick_auth.h"

#include <QUrl>

namespace weibo {
namespace {

/// Spelled so that two ways of writing one address compare equal.
QUrl canonical(const QString &address, QUrl::FormattingOptions removed = {}) {
    QUrl url = QUrl(address).adjusted(removed | QUrl::RemoveUserInfo | QUrl::RemoveQuery |
                                      QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    if (url.path() == "/")
        url.setPath({});
    if (url.port() == (url.scheme() == "https" ? 443 : 80))
        url.setPort(-1);
    return url;
}

} // namespace

WBAuthorizeWebViewController::WBAuthorizeWebViewController(
    const std::shared_ptr<WBAuthorizeRequest> &request)
    : WBBasicWebViewController(request), m_request(*request) {}

std::optional<platform::HttpRequest>
WBAuthorizeWebViewController::urlRequestFromWeiboClientRequest(const WBBaseRequest &request,
                                                               const QVariantMap &) const {
    const auto *authorize = dynamic_cast<const WBAuthorizeRequest *>(&request);
    if (!authorize)
        return std::nullopt;
    QVariantMap params = clientParameters(authorize->app, "client_id");
    params.insert("response_type", "code");
    platform::insertIfPresent(params, "redirect_uri", authorize->redirectURI);
    platform::insertIfPresent(params, "scope", authorize->scope);
    return platform::HttpRequest{.url = serializeURLString(authorizeAddress(), params)};
}

void WBAuthorizeWebViewController::startWebViewRequest() {
    // A redirect address of a scheme of its own is one that the page commands through.
    QStringList &schemes = webView()->internalWebView->commandSchemes;
    if (const QString scheme = QUrl(m_request.redirectURI.value_or("")).scheme();
        !schemes.contains(scheme))
        schemes.append(scheme);
    WBBasicWebViewController::startWebViewRequest();
}

void WBAuthorizeWebViewController::authorizeDidFinishWithResponseCode(
    WBStatusCode code, const std::optional<QVariantMap> &info) {
    finishWithResponse(authorizeResponseWithCode(code, info));
}

bool WBAuthorizeWebViewController::shouldStartLoad(const platform::RawUrl &url,
                                                   const views::NavigationSource &source) {
    const auto response = mayCarryResult(url) && views::mayCommandFor(source, authorizeAddress())
                              ? authorizeResponseFromRedirect(url.text())
                              : nullptr;
    if (response)
        finishWithResponse(response);
    return !response;
}

// A link or a frame could otherwise log the user in to somebody else's account.
bool WBAuthorizeWebViewController::mayCarryResult(const platform::RawUrl &url) const {
    const QUrl address = canonical(url.text());
    return (address.isValid() && address == canonical(m_request.redirectURI.value_or(""))) ||
           canonical(url.text(), QUrl::RemovePath) ==
               canonical(authorizeAddress(), QUrl::RemovePath);
}

} // namespace weibo
