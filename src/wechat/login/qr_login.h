#pragma once

#include "platform/clock.h"
#include "platform/net/http.h"
#include "platform/weak.h"
#include "wechat/text.h"

#include <QImage>

namespace wechat {

enum class AuthErrCode {
    Ok = 0,
    /// An answer that was empty, cut short or not understood.
    NormalError = -1,
    NetworkError = -2,
    GetQrcodeFailed = -3,
    Cancelled = -4,
    Timeout = -5
};

/// Each call may stop, restart or destroy the login.
class WechatAuthAPIDelegate : public platform::WeaklyHeld {
public:
    virtual void onAuthGotQrcode(const QImage &) {}
    virtual void onQrcodeScanned() {}
    /// Once for each login that is not stopped. A failure may bring a code too.
    virtual void onAuthFinish(AuthErrCode, const Text & /*authCode*/) {}
};

/// Logs a user in who scans a QR code with WeChat on another device. Main thread.
class WeChatQRLogin : public QObject {
public:
    static inline const QString kSdkVersion = QStringLiteral("2.0");

    explicit WeChatQRLogin(WechatAuthAPIDelegate *delegate = nullptr);

    void setDelegate(WechatAuthAPIDelegate *delegate) { m_delegate = delegate; }
    bool isAuthing() const { return m_login != nullptr; }

    /// Fetches the code, then polls until the user has decided. False while a login runs.
    bool Auth(const QString &appId, const QString &nonceStr, const QString &timeStamp,
              const QString &scope, const QString &signature, const QString &schemeData);
    /// Abandons the login without telling the delegate.
    void StopAuth();

private:
    /// One login. Its request and its timer end with it.
    struct Login : QObject {
        enum class Status { WaitingForCode, Shown, Scanned };

        Status status = Status::WaitingForCode;
        QString uuid;
        Text authCode;
        qint64 lastState = 0;
        platform::Timer pause;
    };

    void sendAuthRequest(const QString &url);
    void handleResponse(const QByteArray &body);
    void handleGotQrcode(const QVariantMap &answer);
    void handlePollAnswer(const QVariantMap &answer);
    void startPolling();
    /// Ends the login and tells the delegate `result`, which is `Ok` for one the user confirmed.
    void handleError(AuthErrCode result);

    platform::Weak<WechatAuthAPIDelegate> m_delegate;
    std::unique_ptr<Login> m_login;
};

/// Decodes up to the first "=", skipping whatever is outside the alphabet. An unfinished group
/// counts only before a "=", and there a single character is an error, which gives nothing.
Bytes wx_base64Decode(const QByteArray &text);
/// The same for the first `count` characters, and the error logged.
Bytes wx_base64DecodeData(const QByteArray &text, qint64 count);

} // namespace wechat
