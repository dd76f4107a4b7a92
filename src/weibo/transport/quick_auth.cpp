#include "weibo/transport/quick_auth.h"

#include "platform/storage/keychain.h"
#include "weibo/weibo_client.h"

namespace weibo {
std::shared_ptr<WBAuthorizeResponse>
authorizeResponseWithCode(WBStatusCode code, const std::optional<QVariantMap> &info) {
    if (code == WBStatusCode::Success)
        return WBAuthorizeResponse::responseWithGrant(info.value_or(QVariantMap()));
    const auto response = std::make_shared<WBAuthorizeResponse>();
    response->statusCode = code;
    response->setUserInfo(info);
    return response;
}

Text fixedUrlStringFromURL(const QString &url, const QString &separator) {
    const qsizetype at = url.lastIndexOf(separator);
    if (at < 0)
        return std::nullopt;
    return stringByReplacingRange(url, 0, at + separator.size(), "http://result.invalid?");
}

std::shared_ptr<WBAuthorizeResponse> authorizeResponseFromRedirect(const QString &url) {
    for (const char *separator : {"#", "?"}) {
        const QString fixed = fixedUrlStringFromURL(url, separator).value_or("");
        const auto has = [&](const char *name) { return !!queryValueWithName(name, fixed); };
        const QVariantMap info =
            queryDictionaryOfURLQuery(platform::RawUrl(fixed).query().value_or(""));
        if (has("error") && has("error_code"))
            return authorizeResponseWithCode(WBStatusCode::AuthDeny, info);
        if (has("access_token") && has("expires_in"))
            return authorizeResponseWithCode(WBStatusCode::Success, info);
    }
    return nullptr;
}

WBQuickAuth::WBQuickAuth(std::shared_ptr<WBAuthorizeRequest> request)
    : authorizeRequest(std::move(request)) {}

void WBQuickAuth::didReceiveResponse(WBHttpRequest &, const platform::HttpResponse &head) {
    constexpr int kFound = 302;
    if (head.status != kFound)
        deny(std::nullopt);
}

void WBQuickAuth::didFailWithError(WBHttpRequest &, const platform::Error &error) {
    deny(QVariantMap{{"URL", "didFailWithError :" + error.description()}});
}

void WBQuickAuth::didReciveRedirectResponseWithURI(WBHttpRequest &, const platform::RawUrl &uri) {
    if (const auto response = authorizeResponseFromRedirect(uri.text()))
        authorizeDidFinish(response);
    else
        deny(QVariantMap{{"URL", uri.text()}});
}

void WBQuickAuth::deny(const std::optional<QVariantMap> &info) {
    authorizeDidFinishWithResponseCode(WBStatusCode::AuthDeny, info);
}

void WBQuickAuth::authorizeDidFinish(const std::shared_ptr<WBAuthorizeResponse> &response) {
    if (std::exchange(m_finished, true))
        return;
    response->requestID = authorizeRequest->requestID;
    WeiboClient::directlySendResponseToCurrentApp(response);
    if (realRequest)
        realRequest->delegate = nullptr;
}

void WBQuickAuth::test() const {
    (void)platform::secretNames();
}

} // namespace weibo
