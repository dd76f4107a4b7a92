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
    /// Null when the service's bytes are no picture.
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
    void StopAuth() { resetAll(); }

    /// Starts a new login with its first request, abandoning any that runs. False for no address.
    bool sendAuthRequest(const QString &url);

    // The steps of a login. Each acts on the one that runs, and does nothing when none does.

    /// Ends the login silently.
    void resetAll();
    /// Ends the request and the wait before the next poll; the login stays.
    void resetConnection();
    /// Polls again in two seconds.
    void startTimeoutCheck();
    void stopTimeoutCheck();
    void startPolling();
    /// Reads an answer: the code at first, then the state of the poll.
    void handleResponse(const QByteArray &body);
    /// Shows the code that the first answer brought, then polls; without its bytes the login
    /// fails.
    void handleGotQrcode();
    /// Ends the login and tells the delegate `result`, which is `Ok` for one the user confirmed.
    void handleError(AuthErrCode result);

private:
    /// One login. Its request and its timer end with it.
    struct Login : QObject {
        enum class Status { WaitingForCode, Shown, Scanned };

        Status status = Status::WaitingForCode;
        QString uuid;
        Bytes qrCodeData;
        Text authCode;
        qint64 lastState = 0;
        platform::Timer pause;
        platform::HttpTask request;
    };

    void request(const QString &url);
    void handlePollAnswer(const QVariantMap &answer);

    platform::Weak<WechatAuthAPIDelegate> m_delegate;
    std::unique_ptr<Login> m_login;
};

/// Decodes up to the first "=", skipping whatever is outside the alphabet. An unfinished group
/// counts only before a "=", and there a single character is an error, which gives nothing.
Bytes wx_base64Decode(const QByteArray &text);
/// The same for the first `count` characters, and the error logged.
Bytes wx_base64DecodeData(const QByteArray &text, qint64 count);

} // namespace wechat
