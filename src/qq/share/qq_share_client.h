#pragma once

#include "qq/share/message.h"
#include "qq/share/requests.h"

/// Sharing through the QQ application. Make a `QQOAuth` first: that registers the application.
///
/// A share ends in two steps: the code that the sending function returns, and, once QQ has opened
/// the application again, one `onResp` from `handleOpenURL`. Main thread.
namespace qq::QQShareClient {

/// Each takes a `SendMessageToQQReq`, and fails for any other request.
QQApiSendResult sendReq(const QQBaseReq &request);
/// A text or an image goes to a chat instead, unless the application may use the web share.
QQApiSendResult SendReqToQZone(const QQBaseReq &request);
QQApiSendResult SendReqToQQGroupTribe(const QQBaseReq &request);

/// Answers a request that came from QQ.
QQApiSendResult sendResp(const QQBaseResp &response);

/// The steps beneath those: each checks the request's class and sends, and reports nothing.
QQApiSendResult sendMessageToQQWithReq(const QQBaseReq &request);
QQApiSendResult sendMessageToQQQZoneWithReq(const QQBaseReq &request);
QQApiSendResult sendMessageToQQGroupTribeWithReq(const QQBaseReq &request);
QQApiSendResult sendGetMessageFromQQResp(const QQBaseResp &response);
QQApiSendResult sendShowMessageFromQQResp(const QQBaseResp &response);
/// A message as it is, by the way its type says.
QQApiSendResult SendMessageToQQRequest(const QQApiMessage &message);
QQApiSendResult responseToGetMessageFromQQ(const QQApiMessage &message);
QQApiSendResult responseToShowMessageFromQQ(const QQApiMessage &message);
/// Tells the service of a successful share, and of one that the caller got wrong.
void reportSDKCheck(QQApiSendResult result, const QString &command, bool isQzone);

/// Tells the delegate, before it returns, of the request or the answer in the URL. False for a URL
/// that holds neither. QQ calls on the "QQ…" scheme, and the web share page on the "tencent…" one.
bool handleOpenURL(const platform::RawUrl &url, const QQShareClientDelegate &delegate);
/// What `handleOpenURL` tells the delegate, by the message's type.
void showMessageRequestFromQQ(const ObjectPointer &object, const QQShareClientDelegate &delegate);
void getMessageRequestFromQQ(const QQShareClientDelegate &delegate);
/// False, telling nobody, unless the object is the result of a share.
bool responseToSendMessageToQQ(const ObjectPointer &object, const QQShareClientDelegate &delegate);

bool isQQInstalled();
bool isQQSupportApi();
bool openQQ();
QString getQQInstallUrl();

/// The answer comes later, to `isOnlineResponse`.
void getQQUinOnlineStatues(const QStringList &uins, std::weak_ptr<QQShareClientDelegate> delegate);

} // namespace qq::QQShareClient
