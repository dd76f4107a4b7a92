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

/// `value` if it is of exactly the class `T`; else null, and `complaint` is logged.
template <typename T, typename Base>
const T *exactly(const Base &value, const QString &complaint) {
    if (typeid(value) == typeid(T))
        return static_cast<const T *>(&value);
    QQApiLog("QQAliInterface: " + complaint);
    return nullptr;
}

/// Only successes and the caller's own mistakes are of interest to the service.
void reportSDKCheck(QQApiSendResult result, bool isQZone) {
    const bool isMistake = (result >= MessageTypeInvalid && result <= NotRegistered) ||
                           result == QZoneRefusesText || result == QZoneRefusesImage;
    if (result == Sent || isMistake)
        TCDataReport::reportCheck("SHARE_CHECK_SDK", isMistake ? 1 : 0, int(result),
                                  isQZone ? "share_type=4" : "share_type=0");
}

bool goesToChatInstead(const ObjectPointer &object) {
    return object && (object->as<QQApiTextObject>() || object->as<QQApiImageObject>()) &&
           !ConfigManager::GetInstance().isAppWithinWhitelistForH5Share();
}

QQApiSendResult share(const QQBaseReq &request, MessageType type, const QString &step) {
    if (request.type != QQBaseReq::Type::SendMessageToQQ)
        return Failed;
    const auto *share = exactly<SendMessageToQQReq>(
        request, "req is not member of class SendMessageToQQReq at " + step);
    if (!share)
        return Failed;

    const bool isQZone = type == MessageType::ShareToQZone;
    if (isQZone && goesToChatInstead(share->message))
        type = MessageType::ShareToFriend;
    const QQApiSendResult result = send(share->message, type);
    reportSDKCheck(result, isQZone);
    return result;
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

} // namespace

QQApiSendResult sendReq(const QQBaseReq &request) {
    return share(request, MessageType::ShareToFriend, "sendMessageToQQWithReq");
}

QQApiSendResult SendReqToQZone(const QQBaseReq &request) {
    return share(request, MessageType::ShareToQZone, "sendMessageToQQQZoneWithReq");
}

QQApiSendResult SendReqToQQGroupTribe(const QQBaseReq &request) {
    return share(request, MessageType::ShareToGroupTribe, "sendMessageToQQGroupTribeWithReq");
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
    if (message->type == MessageType::ShareResponse) {
        if (const auto onResp = delegate.onResp)
            onResp(SendMessageToQQResp(*message->object->as<QQApiResultObject>()));
    } else if (const auto onReq = delegate.onReq) {
        if (message->type == MessageType::ShowRequest)
            onReq(ShowMessageFromQQReq(message->object));
        else
            onReq(GetMessageFromQQReq());
    }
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
