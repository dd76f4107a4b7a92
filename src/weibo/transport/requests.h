#pragma once

#include "weibo/transport/responses.h"

namespace weibo {

class WBAuthorizeRequest : public WBBaseRequest {
public:
    bool shouldShowWebViewForAuthIfCannotSSO = true;
    Text redirectURI;
    Text scope;

    QString className() const override { return "WBAuthorizeRequest"; }
    bool canBeSent() const override { return true; }
    Complaint validate() const override;

    ResponseClass associateResponseClass() const override;

protected:
    void codeFields(const FieldCoder &code) override;
};

class WBSendMessageToWeiboRequest : public WBBaseRequest {
public:
    std::optional<WBMessageObject> message;
    /// These three are for the composer page, and never reach the Weibo application.
    bool shouldShowComposerIfCannotShareInWBApp = false;
    std::shared_ptr<WBAuthorizeRequest> authRequest;
    Text access_token;

    /// Without the Weibo application, this one offers to install it.
    static std::shared_ptr<WBSendMessageToWeiboRequest> requestWithMessage(WBMessageObject message);
    /// This one shows the composer page instead.
    static std::shared_ptr<WBSendMessageToWeiboRequest>
    requestWithMessage(WBMessageObject message, std::shared_ptr<WBAuthorizeRequest> authInfo,
                       const Text &accessToken);

    QString className() const override { return "WBSendMessageToWeiboRequest"; }
    bool canBeSent() const override { return true; }
    Complaint validate() const override;

    ResponseClass associateResponseClass() const override;

protected:
    void codeFields(const FieldCoder &code) override;
};

/// The Weibo application asks for something to post.
class WBProvideMessageForWeiboRequest : public WBBaseRequest {
public:
    QString className() const override { return "WBProvideMessageForWeiboRequest"; }
    bool canBeReceived() const override { return true; }

    ResponseClass associateResponseClass() const override;
};

class WBPaymentRequest : public WBBaseRequest {
public:
    std::optional<WBOrderObject> order;

    static std::shared_ptr<WBPaymentRequest> requestWithOrder(WBOrderObject order);

    QString className() const override { return "WBPaymentRequest"; }
    bool canBeSent() const override { return true; }
    Complaint validate() const override;

    ResponseClass associateResponseClass() const override;

protected:
    void codeFields(const FieldCoder &code) override;
};

/// Invites friends to the application, always through a page of the client's own.
class WBAppRecommendRequest : public WBBaseRequest {
public:
    WBAppRecommendRequest() { app = WeiboHostApp::currentApp(); }

    std::optional<QStringList> uids;
    Text access_token;

    static std::shared_ptr<WBAppRecommendRequest> requestWithUIDs(std::optional<QStringList> uids,
                                                                  const Text &accessToken);

    QString className() const override { return "WBAppRecommendRequest"; }
    bool canBeSent() const override { return true; }
    bool canHandleByWeiboClientApp() const override { return false; }
};

/// A widget page, with its parameters in `userInfo`.
class WBNormalWebRequest : public WBBaseRequest {
public:
    WBNormalWebRequest() { app = WeiboHostApp::currentApp(); }

    QString url;

    QString className() const override { return "WBNormalWebRequest"; }
};

} // namespace weibo
