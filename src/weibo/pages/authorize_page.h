#pragma once

#include "weibo/pages/basic_page.h"

namespace weibo {

/// The OAuth login. It ends when the page goes to the request's redirect address, or anywhere on
/// the login's own host, with a token or an error in the URL.
class WBAuthorizeWebViewController : public WBBasicWebViewController {
public:
    explicit WBAuthorizeWebViewController(const std::shared_ptr<WBAuthorizeRequest> &request);

    /// The open platform's login page, asking for what the request asks.
    std::optional<platform::HttpRequest>
    urlRequestFromWeiboClientRequest(const WBBaseRequest &request,
                                     const QVariantMap &extraParameters) const override;
    void startWebViewRequest() override;
    /// Closes the page, then sends the application the response for `code` and `info`.
    void authorizeDidFinishWithResponseCode(WBStatusCode code,
                                            const std::optional<QVariantMap> &info);

private:
    bool shouldStartLoad(const platform::RawUrl &url,
                         const views::NavigationSource &source) override;
    bool mayCarryResult(const platform::RawUrl &url) const;

    const WBAuthorizeRequest &m_request;
};

} // namespace weibo
