#pragma once

#include "qq/login/qq_oauth.h"
#include "qq/share/requests.h"
#include "share/handlers/adapter.h"

namespace share {

/// Shares to QQ's chats and to Qzone, and logs in through either.
class REZuzoviQQHandler : public Adapter {
public:
    static REZuzoviQQHandler &shareInstance();

    /// Call once, at launch. `url` is the link of the shares that name none.
    static void setQQWithAppId(const Text &appId, const Text &appKey, const Text &url);
    /// Only kept: the QQ client decides by itself whether to use its web page.
    static void setSupportWebView(bool support);
    static void setSupportQzoneSSO(bool support);

    const Text &qqAppKey() const { return m_qqAppKey; }
    bool supportQzoneWebView() const { return m_supportQzoneWebView; }
    /// The id that the share service has for Qzone.
    static Text qzoneAppId();
    REZuzoviSnsPlatform getQQPlatform();

    void clickHandlerWithSnsName(const QString &snsName, views::ViewController *controller,
                                 const Service &service) override;
    void loginWithController(views::ViewController *controller, Completion completion,
                             const QString &snsName) override;
    bool isClientInstall(const QString &snsName) const override;
    bool checkUrlSchema() const override;
    /// Ends the sessions at QQ; the stored accounts stay.
    void logOut();
    /// Lets the Qzone tile share through this adapter. Both arguments are ignored.
    void shareToQzoneWithAppId(const Text &appId, const Text &url);

    // What the QQ client tells the adapter.
    void onReq(const qq::QQBaseReq &) {}
    void onResp(const qq::QQBaseResp &response);
    void tencentDidLogin();
    void tencentDidNotLogin(bool cancelled);
    /// A login that cannot reach the network ends as a failure.
    void tencentDidNotNetWork();
    void getUserInfoResponse(const qq::APIResponse &response);

private:
    REZuzoviQQHandler();

    bool giveToClient(const platform::RawUrl &url) override;
    bool refusesShare(const QString &snsName, const REZuzoviData &data) const;
    std::unique_ptr<qq::QQOAuth> makeSession() const;
    void handleQQSendObject(const qq::ObjectPointer &object, const Share &share);

    Text m_qqAppId;
    Text m_qqAppKey;
    Text m_qqUrl;
    bool m_supportQzoneWebView = false;

    const std::shared_ptr<qq::TencentSessionDelegate> m_sessionDelegate;
    /// Each share and each login has a new session, so that a share does not end a login.
    std::unique_ptr<qq::QQOAuth> m_shareSession;
    std::unique_ptr<qq::QQOAuth> m_loginSession;
    /// The login whose profile is being fetched.
    LoginPointer m_profileLogin;
};

} // namespace share
