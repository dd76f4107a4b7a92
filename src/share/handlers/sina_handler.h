#pragma once

#include "share/handlers/adapter.h"
#include "weibo/weibo_client.h"

namespace share {

/// Shares to Weibo and logs in through it, or through the Weibo client's pages without it.
class REZuzoviSinaSSOHandler : public Adapter, private weibo::WeiboClientDelegate {
public:
    static REZuzoviSinaSSOHandler &shareInstance();

    /// Call once, at launch. It also renews the token of a stored account, in the background.
    /// Without `redirectURL` the open API's own page is used.
    static void openNewSinaSSOWithAppKey(const Text &appKey, const Text &secret,
                                         const Text &redirectURL);
    /// For a "sina" platform that is registered already.
    static void openNewSinaSSOWithRedirectURL(const Text &redirectURL);

    /// The last refresh token, which is kept in the keychain.
    static void seveRefreshTopken(const Text &token);
    static Text getRefreshTopken();

    /// Forgets the account and revokes its token. Without an account the code is `kLoginFailed`.
    void unOauth(const Completion &completion);

    void clickHandlerWithSnsName(const QString &snsName, views::ViewController *controller,
                                 const Service &service) override;
    void loginWithController(views::ViewController *controller, Completion completion,
                             const QString &snsName) override;
    bool isClientInstall(const QString &snsName) const override;
    bool checkUrlSchema() const override;

    /// What the Weibo client hands on. Requests are not taken.
    void didReceiveWeiboRequest(const std::shared_ptr<weibo::WBBaseRequest> &) override {}
    void didReceiveWeiboResponse(const std::shared_ptr<weibo::WBBaseResponse> &response) override;
    /// Ends `login` with the account and the profile that the open API gives for it.
    static void getUserInfoWithWeiboAccount(REZuzoviAccountEntity account,
                                            const std::shared_ptr<weibo::WBBaseResponse> &response,
                                            const LoginPointer &login);

private:
    using Response = std::shared_ptr<weibo::WBBaseResponse>;

    REZuzoviSinaSSOHandler() = default;

    bool giveToClient(const platform::RawUrl &url) override;
    static void renewToken();
    std::shared_ptr<weibo::WBAuthorizeRequest> authorizeRequest() const;
    void send(const Service &service, const ShareImage &image);

    void finishShare(const std::shared_ptr<weibo::WBSendMessageToWeiboResponse> &response);
    void continueLogin(const std::shared_ptr<weibo::WBAuthorizeResponse> &response);
    /// `login` is null for an account that came back with a share.

    Text m_appkey;
    Text m_appSecret;
    Text m_redirectURL;
};

} // namespace share
