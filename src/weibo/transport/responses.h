#pragma once

#include "weibo/transport/message.h"
#include "weibo/transport/transfer_object.h"

#include <QDateTime>

namespace weibo {

/// What a login yields.
struct WBCredentials {
    Text userID;
    Text accessToken;
    std::optional<QDateTime> expirationDate;
    Text refreshToken;

    /// Takes "uid", "refresh_token", and the token and its lifetime in seconds under these keys.
    void readCredentials(const QVariantMap &info, const QString &tokenKey = "access_token",
                         const QString &lifetimeKey = "expires_in");
    void codeCredentials(const FieldCoder &code, const QString &keyPrefix = {});
};

class WBAuthorizeResponse : public WBBaseResponse, public WBCredentials {
public:
    QString className() const override { return "WBAuthorizeResponse"; }
    bool canBeReceived() const override { return true; }
    bool carriesToken() const override { return accessToken || refreshToken; }
    Complaint validate() const override;

    /// The answer to a login that a service has reported as a success. It is a denial if the report
    /// lacks the user or the token.
    static std::shared_ptr<WBAuthorizeResponse>
    responseWithGrant(const QVariantMap &info, const QString &tokenKey = "access_token",
                      const QString &lifetimeKey = "expires_in");

protected:
    void codeFields(const FieldCoder &code) override;
};

class WBSendMessageToWeiboResponse : public WBBaseResponse {
public:
    /// There if the user logged in on the way.
    std::optional<WBAuthorizeResponse> authResponse;

    QString className() const override { return "WBSendMessageToWeiboResponse"; }
    bool canBeReceived() const override { return true; }
    bool carriesToken() const override { return authResponse && authResponse->carriesToken(); }

protected:
    void codeFields(const FieldCoder &code) override;
};

/// The application's answer when the Weibo application asks it for something to post.
class WBProvideMessageForWeiboResponse : public WBBaseResponse {
public:
    std::optional<WBMessageObject> message;

    static std::shared_ptr<WBProvideMessageForWeiboResponse>
    responseWithMessage(WBMessageObject message);

    QString className() const override { return "WBProvideMessageForWeiboResponse"; }
    bool canBeSent() const override { return true; }
    Complaint validate() const override;

protected:
    void codeFields(const FieldCoder &code) override;
};

class WBPaymentResponse : public WBBaseResponse {
public:
    Text payStatusCode;
    Text payStatusMessage;

    QString className() const override { return "WBPaymentResponse"; }
    bool canBeReceived() const override { return true; }

protected:
    void codeFields(const FieldCoder &code) override;
};

/// Its own fields do not cross a pasteboard; a delegate finds the page's result in `userInfo`.
class WBAppRecommendResponse : public WBBaseResponse, public WBCredentials {
public:
    std::optional<WBAuthorizeResponse> authResponse;

    QString className() const override { return "WBAppRecommendResponse"; }
    bool canBeReceived() const override { return true; }
    bool carriesToken() const override;
};

class WBNormalWebResponse : public WBBaseResponse {
public:
    QString className() const override { return "WBNormalWebResponse"; }
};

} // namespace weibo
