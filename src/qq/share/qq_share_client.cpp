#include "qq/share/qq_share_client.h"

#include "qq/core/api_log.h"
#include "qq/net/config_manager.h"
#include "qq/net/data_report.h"
#include "qq/share/qq_api.h"
#include "qq/share/tasks.h"
#include "qq/share/url_converter.h"

namespace qq::QQShareClient {
namespace {

using enum QQApiSendResult;

QQApiSendResult send(ObjectPointer object, MessageType type) {
    return QQApi::sendMessage(
        std::make_shared<QQApiMessage>(QQApiMessage{std::move(object), type}));
}

QQApiSendResult send(const QQApiMessage &message) {
    return QQApi::sendMessage(std::make_shared<QQApiMessage>(message));
}

/// `value` if it is of exactly the class `T`; else null, and `complaint` is logged.
template <typename T, typename Base>
const T *exactly(const Base &value, const QString &complaint) {
    if (typeid(value) == typeid(T))
        return static_cast<const T *>(&value);
    QQApiLog("QQAliInterface: " + complaint);
    return nullptr;
}

bool goesToChatInstead(const ObjectPointer &object) {
    return object && (object->as<QQApiTextObject>() || object->as<QQApiImageObject>()) &&
           !ConfigManager::GetInstance().isAppWithinWhitelistForH5Share();
}

const SendMessageToQQReq *shareIn(const QQBaseReq &request, const QString &step) {
    return exactly<SendMessageToQQReq>(request,
                                       "req is not member of class SendMessageToQQReq at " + step);
}

QQApiSendResult share(const QQBaseReq &request, QQApiSendResult (*send)(const QQBaseReq &),
                      bool isQZone) {
    if (request.type != QQBaseReq::Type::SendMessageToQQ)
        return Failed;
    const QQApiSendResult result = send(request);
    reportSDKCheck(result, "SHARE_CHECK_SDK", isQZone);
    return result;
}

} // namespace

void reportSDKCheck(QQApiSendResult result, const QString &command, bool isQzone) {
    // Only successes and the caller's own mistakes are of interest to the service.
    const bool isMistake = (result >= MessageTypeInvalid && result <= NotRegistered) ||
                           result == QZoneRefusesText || result == QZoneRefusesImage;
    if (result == Sent || isMistake)
        TCDataReport::reportCheck(command, isMistake ? 1 : 0, int(result),
                                  isQzone ? "share_type=4" : "share_type=0");
}

QQApiSendResult sendMessageToQQWithReq(const QQBaseReq &request) {
    const auto *share = shareIn(request, "sendMessageToQQWithReq");
    return share ? send(share->message, MessageType::ShareToFriend) : Failed;
}

QQApiSendResult sendMessageToQQQZoneWithReq(const QQBaseReq &request) {
    const auto *share = shareIn(request, "sendMessageToQQQZoneWithReq");
    if (!share)
        return Failed;
    return send(share->message, goesToChatInstead(share->message) ? MessageType::ShareToFriend
                                                                  : MessageType::ShareToQZone);
}

QQApiSendResult sendMessageToQQGroupTribeWithReq(const QQBaseReq &request) {
    const auto *share = shareIn(request, "sendMessageToQQGroupTribeWithReq");
    return share ? send(share->message, MessageType::ShareToGroupTribe) : Failed;
}

QQApiSendResult SendMessageToQQRequest(const QQApiMessage &message) {
    return send(message);
}

QQApiSendResult responseToGetMessageFromQQ(const QQApiMessage &message) {
    return send(message);
}

QQApiSendResult responseToShowMessageFromQQ(const QQApiMessage &message) {
    return send(message);
}

QQApiSendResult sendGetMessageFromQQResp(const QQBaseResp &response) {
    const auto *answer = exactly<GetMessageFromQQResp>(
        response, "resp is not member of class GetMessageFromQQResp at sendGetMessageFromQQResp");
    return answer ? send(answer->message, MessageType::PickResponse) : Failed;
}

QQApiSendResult sendShowMessageFromQQResp(const QQBaseResp &response) {
    if (!exactly<ShowMessageFromQQResp>(
            response,
            "resp is not member of class ShowMessageFromQQResp at sendShowMessageFromQQResp"))
        return Failed;
    auto outcome = std::make_shared<QQApiResultObject>();
    outcome->error = response.result;
    outcome->errorDescription = response.errorDescription;
    return send(outcome, MessageType::ShowResponse);
}

QQApiSendResult sendReq(const QQBaseReq &request) {
    return share(request, sendMessageToQQWithReq, false);
}

QQApiSendResult SendReqToQZone(const QQBaseReq &request) {
    return share(request, sendMessageToQQQZoneWithReq, true);
}

QQApiSendResult SendReqToQQGroupTribe(const QQBaseReq &request) {
    return share(request, sendMessageToQQGroupTribeWithReq, false);
}

QQApiSendResult sendResp(const QQBaseResp &response) {
    switch (response.type) {
    case QQBaseResp::Type::ShowMessageFromQQ:
        return sendShowMessageFromQQResp(response);
    case QQBaseResp::Type::GetMessageFromQQ:
        return sendGetMessageFromQQResp(response);
    default:
        return Failed;
    }
}

bool handleOpenURL(const platform::RawUrl &url, const QQShareClientDelegate &delegate) {
    const auto message = QQApiMessageAndUrlConverter::messageWithUrl(url);
    if (!message)
        return false;
    // A URL holds a request or the answer to a share, never a message that is on its way to QQ.
    if (message->type == MessageType::ShareResponse)
        responseToSendMessageToQQ(message->object, delegate);
    else if (message->type == MessageType::ShowRequest)
        showMessageRequestFromQQ(message->object, delegate);
    else
        getMessageRequestFromQQ(delegate);
    return true;
}

void showMessageRequestFromQQ(const ObjectPointer &object, const QQShareClientDelegate &delegate) {
    if (const auto onReq = delegate.onReq)
        onReq(ShowMessageFromQQReq(object));
}

void getMessageRequestFromQQ(const QQShareClientDelegate &delegate) {
    if (const auto onReq = delegate.onReq)
        onReq(GetMessageFromQQReq());
}

bool responseToSendMessageToQQ(const ObjectPointer &object, const QQShareClientDelegate &delegate) {
    if (!object || typeid(*object) != typeid(QQApiResultObject))
        return false;
    if (const auto onResp = delegate.onResp)
        onResp(SendMessageToQQResp(static_cast<const QQApiResultObject &>(*object)));
    return true;
}

bool isQQInstalled() {
    return QQApi::isQQInstalled();
}

bool isQQSupportApi() {
    return QQApi::isQQSupportApi();
}

bool openQQ() {
    return QQApi::openQQApp();
}

QString getQQInstallUrl() {
    return QQApi::getQQInstallURL();
}

void getQQUinOnlineStatues(const QStringList &uins, std::weak_ptr<QQShareClientDelegate> delegate) {
    QQApi::getQQUinOnlineStatues(uins, std::move(delegate));
    TCDataReport::cgiStatisticReport(0, StatisticKind::OnlineState);
}

} // namespace qq::QQShareClient
