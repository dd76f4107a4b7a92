#include "weibo/transport/responses.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace weibo {

void WBCredentials::readCredentials(const QVariantMap &info, const QString &tokenKey,
                                    const QString &lifetimeKey) {
    // Far beyond any token's life, and well within what a date can hold.
    constexpr double kMaxSeconds = 1e11;
    const double stated = platform::doubleOf(info.value(lifetimeKey));
    const double seconds = std::isnan(stated) ? 0 : std::clamp(stated, -kMaxSeconds, kMaxSeconds);
    userID = stringForKey(info, "uid");
    accessToken = stringForKey(info, tokenKey);
    expirationDate = platform::currentDateTime().addMSecs(qint64(seconds * 1000));
    refreshToken = stringForKey(info, "refresh_token");
}

void WBCredentials::codeCredentials(const FieldCoder &code, const QString &keyPrefix) {
    code(keyPrefix + "userID", userID);
    code(keyPrefix + "accessToken", accessToken);
    code(keyPrefix + "expirationDate", expirationDate);
    code(keyPrefix + "refreshToken", refreshToken);
}

Complaint WBAuthorizeResponse::validate() const {
    if (!userID)
        return "认证响应中的userID不能为空";
    if (!accessToken)
        return "认证响应中的accessToken不能为空";
    if (!expirationDate)
        return "认证响应中的expirationDate不能为空";
    return std::nullopt;
}

std::shared_ptr<WBAuthorizeResponse>
WBAuthorizeResponse::responseWithGrant(const QVariantMap &info, const QString &tokenKey,
                                       const QString &lifetimeKey) {
    auto response = std::make_shared<WBAuthorizeResponse>();
    response->readCredentials(info, tokenKey, lifetimeKey);
    // An incomplete success would be dropped on arrival, and the caller left waiting.
    if (response->validate()) {
        response = std::make_shared<WBAuthorizeResponse>();
        response->statusCode = WBStatusCode::AuthDeny;
    }
    response->setUserInfo(info);
    return response;
}

void WBAuthorizeResponse::codeFields(const FieldCoder &code) {
    WBBaseResponse::codeFields(code);
    codeCredentials(code);
}

void WBSendMessageToWeiboResponse::codeFields(const FieldCoder &code) {
    const QString prefix = "authResponse.";
    WBBaseResponse::codeFields(code);
    if (authResponse && !code.isLoading()) {
        authResponse->codeCredentials(code, prefix);
    } else if (!authResponse && code.isLoading()) {
        WBAuthorizeResponse loaded;
        loaded.codeCredentials(code, prefix);
        if (loaded.userID)
            authResponse = loaded;
    }
}

std::shared_ptr<WBProvideMessageForWeiboResponse>
WBProvideMessageForWeiboResponse::responseWithMessage(WBMessageObject message) {
    const auto response = std::make_shared<WBProvideMessageForWeiboResponse>();
    response->message = std::move(message);
    return response;
}

Complaint WBProvideMessageForWeiboResponse::validate() const {
    return message ? message->validate() : "响应中的消息体不能为空";
}

void WBProvideMessageForWeiboResponse::codeFields(const FieldCoder &code) {
    WBBaseResponse::codeFields(code);
    codeField(code, message);
}

void WBPaymentResponse::codeFields(const FieldCoder &code) {
    WBBaseResponse::codeFields(code);
    code("payStatusCode", payStatusCode);
    code("payStatusMessage", payStatusMessage);
}

bool WBAppRecommendResponse::carriesToken() const {
    const QVariantMap result = userInfo().value_or(QVariantMap());
    return result.contains("access_token") || result.contains("refresh_token");
}

} // namespace weibo
