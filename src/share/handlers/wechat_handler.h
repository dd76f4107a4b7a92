#pragma once

#include "share/handlers/adapter.h"
#include "wechat/messages.h"

namespace share {

/// Shares to WeChat's chats, timeline and favourites, and logs in through it.
class REZuzoviWechatHandler : public Adapter, private wechat::WeChatClientDelegate {
public:
    static REZuzoviWechatHandler &shareInstance();

    /// Call once, at launch. `url` is the link of the shares that name none; without it that is the
    /// maker's site.
    static void setWXAppId(const Text &appId, const Text &appSecret, const Text &url);

    /// The image as its thumbnail would look.
    static QImage scaleAndComplessImage(const QImage &image, const QSize &size);

    /// Nothing for a name that is not one of the three.
    std::optional<REZuzoviSnsPlatform> getWechatPlatform(const QString &snsName);

    void clickHandlerWithSnsName(const QString &snsName, views::ViewController *controller,
                                 const Service &service) override;
    void loginWithController(views::ViewController *controller, Completion completion,
                             const QString &snsName) override;
    bool isClientInstall(const QString &snsName) const override;
    bool checkUrlSchema() const override;
    bool handleOpenURL(const platform::RawUrl &url) override;
    /// Gives the URL to `delegate` instead, unless that is null.
    bool handleOpenURL(const platform::RawUrl &url, wechat::WeChatClientDelegate *delegate);

    /// What WeChat answers a share or a login with.
    void onResp(const wechat::BaseResp &response) override;
    /// The two steps of a login after WeChat's answer: the token for its code, then the profile.
    /// Each ends `login` when it fails.
    void accessWechatAuthWithCode(const LoginPointer &login, const wechat::SendAuthResp &response);
    static void accessUserProfile(const LoginPointer &login, REZuzoviAccountEntity account,
                                  const wechat::SendAuthResp &response);

private:
    REZuzoviWechatHandler() = default;

    bool giveToClient(const platform::RawUrl &url) override;
    bool isConfigured() const;
    void send(const QString &snsName, const Service &service, const ShareImage &image);
    void finishShare(wechat::SendMessageToWXResp response);
    void continueLogin(const wechat::SendAuthResp &response);

    Text m_wxAppId;
    Text m_wxAppSecrete;
    QString m_wxUrl;
};

} // namespace share
