#include "weibo/transport/requests.h"

namespace weibo {

Complaint WBAuthorizeRequest::validate() const {
    constexpr qsizetype kMaxLength = 1024;
    if (isAbsentOrLongerThan(redirectURI, kMaxLength))
        return "认证请求中的redirectURI不能为空且长度不能大于1K";
    if (isLongerThan(scope, kMaxLength))
        return "认证请求中的scope长度不能大于1K";
    return std::nullopt;
}

WBBaseRequest::ResponseClass WBAuthorizeRequest::associateResponseClass() const {
    return responseClass<WBAuthorizeResponse>();
}

void WBAuthorizeRequest::codeFields(const FieldCoder &code) {
    WBBaseRequest::codeFields(code);
    code("redirectURI", redirectURI);
    code("scope", scope);
}

std::shared_ptr<WBSendMessageToWeiboRequest>
WBSendMessageToWeiboRequest::requestWithMessage(WBMessageObject message) {
    const auto request = std::make_shared<WBSendMessageToWeiboRequest>();
    request->message = std::move(message);
    return request;
}

std::shared_ptr<WBSendMessageToWeiboRequest>
WBSendMessageToWeiboRequest::requestWithMessage(WBMessageObject message,
                                                std::shared_ptr<WBAuthorizeRequest> authInfo,
                                                const Text &accessToken) {
    const auto request = requestWithMessage(std::move(message));
    request->shouldShowComposerIfCannotShareInWBApp = true;
    request->authRequest = std::move(authInfo);
    request->access_token = accessToken;
    return request;
}

Complaint WBSendMessageToWeiboRequest::validate() const {
    return message ? message->validate() : "请求中的消息体不能为空";
}

WBBaseRequest::ResponseClass WBSendMessageToWeiboRequest::associateResponseClass() const {
    return responseClass<WBSendMessageToWeiboResponse>();
}

void WBSendMessageToWeiboRequest::codeFields(const FieldCoder &code) {
    WBBaseRequest::codeFields(code);
    codeField(code, message);
}

WBBaseRequest::ResponseClass WBProvideMessageForWeiboRequest::associateResponseClass() const {
    return responseClass<WBProvideMessageForWeiboResponse>();
}

std::shared_ptr<WBPaymentRequest> WBPaymentRequest::requestWithOrder(WBOrderObject order) {
    const auto request = std::make_shared<WBPaymentRequest>();
    request->order = std::move(order);
    return request;
}

Complaint WBPaymentRequest::validate() const {
    return order ? order->validate() : "请求中的订单结构不能为空";
}

WBBaseRequest::ResponseClass WBPaymentRequest::associateResponseClass() const {
    return responseClass<WBPaymentResponse>();
}

void WBPaymentRequest::codeFields(const FieldCoder &code) {
    WBBaseRequest::codeFields(code);
    codeField(code, order);
}

std::shared_ptr<WBAppRecommendRequest>
WBAppRecommendRequest::requestWithUIDs(std::optional<QStringList> uids, const Text &accessToken) {
    const auto request = std::make_shared<WBAppRecommendRequest>();
    request->uids = std::move(uids);
    request->access_token = accessToken;
    return request;
}

} // namespace weibo
