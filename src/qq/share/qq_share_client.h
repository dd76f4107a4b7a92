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

/// Tells the delegate, before it returns, of the request or the answer in the URL. False for a URL
/// that holds neither. QQ calls on the "QQ…" scheme, and the web share page on the "tencent…" one.
bool handleOpenURL(const platform::RawUrl &url, const QQShareClientDelegate &delegate);

bool isQQInstalled();
bool isQQSupportApi();
bool openQQ();
QString getQQInstallUrl();

/// The answer comes later, to `isOnlineResponse`.
void getQQUinOnlineStatues(const QStringList &uins, std::weak_ptr<QQShareClientDelegate> delegate);

} // namespace qq::QQShareClient
