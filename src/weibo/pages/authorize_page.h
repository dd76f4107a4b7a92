#pragma once

#include "weibo/pages/basic_page.h"

namespace weibo {

/// The OAuth login. It ends when the page goes to the request's redirect address, or anywhere on
/// the login's own host, with a token or an error in the URL.
class WBAuthorizeWebViewController : public WBBasicWebViewController {
public:
    explicit WBAuthorizeWebViewController(const std::shared_ptr<WBAuthorizeRequest> &request);

private:
    void startWebViewRequest() override;
    bool shouldStartLoad(const platform::RawUrl &url,
                         const views::NavigationSource &source) override;
    bool mayCarryResult(const platform::RawUrl &url) const;

    const WBAuthorizeRequest &m_request;
};

} // namespace weibo
