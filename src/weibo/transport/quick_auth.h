#pragma once

#include "weibo/api/http_request.h"
#include "weibo/transport/requests.h"

namespace weibo {

/// What follows the last `separator` in `url`, as the query of a placeholder address.
Text fixedUrlStringFromURL(const QString &url, const QString &separator);

/// The outcome of a login that `url` carries in its fragment or else in its query: a denial, or a
/// token. Null if it carries neither.
std::shared_ptr<WBAuthorizeResponse> authorizeResponseFromRedirect(const QString &url);

/// The response for a login that ended with `code`: for a success, with the grant that `info`
/// holds; for any code, with `info` as its user information.
std::shared_ptr<WBAuthorizeResponse>
authorizeResponseWithCode(WBStatusCode code, const std::optional<QVariantMap> &info);

/// Turns the outcome of an HTTP login into one response to the application. It starts no
/// such login itself. Main thread.
class WBQuickAuth : public WBHttpRequestDelegate {
public:
    explicit WBQuickAuth(std::shared_ptr<WBAuthorizeRequest> request);

    const std::shared_ptr<WBAuthorizeRequest> authorizeRequest;
    WBHttpRequest::Pointer realRequest;
    Text token;

    bool load() { return false; }
    Text tokenFromKeyChain() const { return std::nullopt; }
    /// Lists the keychain's items and keeps nothing of what it finds.
    void test() const;

    void didReceiveResponse(WBHttpRequest &request, const platform::HttpResponse &head) override;
    void didFailWithError(WBHttpRequest &request, const platform::Error &error) override;
    void didReciveRedirectResponseWithURI(WBHttpRequest &request,
                                          const platform::RawUrl &uri) override;

    /// Sends the application the response for `code` and `info`; only the first call counts.
    void authorizeDidFinishWithResponseCode(WBStatusCode code,
                                            const std::optional<QVariantMap> &info) {
        authorizeDidFinish(authorizeResponseWithCode(code, info));
    }

private:
    void deny(const std::optional<QVariantMap> &info);
    void authorizeDidFinish(const std::shared_ptr<WBAuthorizeResponse> &response);

    bool m_finished = false;
};

} // namespace weibo
