#include "wechat/login/qr_login.h"

#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/log.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "wechat/login/safe_json.h"

#include <QPointer>

namespace wechat {
namespace {

constexpr double kPauseBetweenPolls = 2;

enum PollState : qint64 {
    kWaiting = 401,
    kExpired = 402,
    kRefused = 403,
    kScanned = 404,
    kConfirmed = 405,
    kStillWaiting = 406,
    kPollTimedOut = 408
};

QString inUrl(const QString &text) {
    return platform::percentEncode(text, platform::kLegalInUrl);
}

// The code logs the user in, and whoever has the uuid or its picture can poll for the code.
void logAnswer(QVariantMap answer) {
    for (const char *secret : {"wx_code", "uuid", "qrcode"}) {
        if (answer.contains(secret))
            answer.insert(secret, "***");
    }
    platform::log(QString::fromUtf8(platform::toJson(answer)));
}

Bytes qrCodeData(const QVariantMap &qrcode) {
    const Text text = stringForKey(qrcode, "qrcodebase64");
    return text ? wx_base64DecodeData(text->toUtf8(), integerForKey(qrcode, "qrcodelength"))
                : std::nullopt;
}

} // namespace

Bytes wx_base64DecodeData(const QByteArray &text, qint64 count) {
    const Bytes bytes = wx_base64Decode(text.first(std::clamp<qint64>(count, 0, text.size())));
    if (!bytes)
        platform::log("Base64Utils: error decoding");
    return bytes;
}

Bytes wx_base64Decode(const QByteArray &text) {
    const qsizetype padding = text.indexOf('=');
    QByteArray digits = padding < 0 ? text : text.first(padding);
    digits.removeIf([](char c) { return !platform::isBase64Digit(c); });
    const qsizetype leftOver = digits.size() % 4;
    if (padding < 0) {
        digits.chop(leftOver);
    } else if (leftOver == 1) {
        platform::log("base64Decode: encoding incomplete: at least 2 bits missing");
        return std::nullopt;
    }
    return QByteArray::fromBase64(digits);
}

WeChatQRLogin::WeChatQRLogin(WechatAuthAPIDelegate *delegate) : m_delegate(delegate) {}

bool WeChatQRLogin::Auth(const QString &appId, const QString &nonceStr, const QString &timeStamp,
                         const QString &scope, const QString &signature,
                         const QString &schemeData) {
    if (m_login)
        return false;
    return sendAuthRequest(platform::serviceAddress("wechat/qr_code", "/connect/sdk/qrconnect") +
                           inUrl("?appid=" + appId + "&noncestr=" + nonceStr +
                                 "&timestamp=" + timeStamp + "&scope=" + scope +
                                 "&signature=" + signature + "&scheme_data=" + schemeData));
}

bool WeChatQRLogin::sendAuthRequest(const QString &url) {
    if (url.isEmpty())
        return false;
    resetAll();
    m_login = std::make_unique<Login>();
    request(url);
    return true;
}

void WeChatQRLogin::request(const QString &url) {
    // The transport reports a body that was cut short as a lost connection; the status tells the
    // two apart.
    const auto status = std::make_shared<int>(0);
    const auto done = [this, status](const platform::Result<platform::HttpResponse> &response) {
        if (response)
            *status = response->status;
        if (*status != 200 && *status != 206)
            return handleError(AuthErrCode::NetworkError);
        if (!response) {
            return handleError(
                platform::isUrlError(response.error(), platform::UrlError::ConnectionLost)
                    ? AuthErrCode::NormalError
                    : AuthErrCode::NetworkError);
        }
        resetConnection();
        handleResponse(response->body);
    };
    m_login->request =
        platform::sendHttp({.url = url}, m_login.get(), done,
                           {.responded = [status](const auto &head) { *status = head.status; }});
}

void WeChatQRLogin::resetAll() {
    m_login.reset();
}

void WeChatQRLogin::resetConnection() {
    if (!m_login)
        return;
    m_login->request.abandon();
    stopTimeoutCheck();
}

void WeChatQRLogin::startTimeoutCheck() {
    if (m_login)
        m_login->pause.start(kPauseBetweenPolls, [this] { startPolling(); });
}

void WeChatQRLogin::stopTimeoutCheck() {
    if (m_login)
        m_login->pause.stop();
}

void WeChatQRLogin::handleResponse(const QByteArray &body) {
    if (!m_login)
        return;
    if (!isFilled(platform::decodeUtf8(body)))
        return handleError(AuthErrCode::NormalError);
    const QVariantMap answer = platform::parseJson(body).value_or(QVariant()).toMap();
    logAnswer(answer);
    if (m_login->status != Login::Status::WaitingForCode)
        return handlePollAnswer(answer);
    if (answer.contains("uuid"))
        m_login->uuid = orEmpty(stringForKey(answer, "uuid"));
    m_login->qrCodeData = qrCodeData(dictionaryForKey(answer, "qrcode").value_or(QVariantMap()));
    handleGotQrcode();
}

void WeChatQRLogin::handleGotQrcode() {
    if (!m_login)
        return;
    if (!m_login->qrCodeData || m_login->qrCodeData->isEmpty())
        return handleError(AuthErrCode::GetQrcodeFailed);
    // The uuid alone is what the poll needs, so bytes that make no picture end nothing.
    const QImage picture = platform::decodeImage(*m_login->qrCodeData);
    m_login->status = Login::Status::Shown;
    const QPointer<Login> login = m_login.get();
    if (auto *delegate = m_delegate.get())
        delegate->onAuthGotQrcode(picture);
    if (login)
        startPolling();
}

void WeChatQRLogin::handlePollAnswer(const QVariantMap &answer) {
    if (answer.contains("wx_code"))
        m_login->authCode = stringForKey(answer, "wx_code");
    const qint64 state = integerForKey(answer, "wx_errcode");
    switch (state) {
    case kConfirmed:
        return handleError(AuthErrCode::Ok);
    case kExpired:
        return handleError(AuthErrCode::Timeout);
    case kRefused:
        return handleError(AuthErrCode::Cancelled);
    case kWaiting:
    case kScanned:
    case kStillWaiting:
    case kPollTimedOut:
        break;
    default:
        return handleError(AuthErrCode::NormalError);
    }

    m_login->lastState = state;
    startTimeoutCheck();
    if (state == kScanned && m_login->status != Login::Status::Scanned) {
        m_login->status = Login::Status::Scanned;
        if (auto *delegate = m_delegate.get())
            delegate->onQrcodeScanned();
    }
}

void WeChatQRLogin::startPolling() {
    resetConnection();
    if (!m_login)
        return;
    if (m_login->uuid.isEmpty())
        return handleError(AuthErrCode::NormalError);
    request(platform::serviceAddress("wechat/qr_poll", "/connect/l/qrconnect") + "?uuid=" +
            inUrl(m_login->uuid) + "&last=" + QString::number(m_login->lastState) + "&f=json");
}

void WeChatQRLogin::handleError(AuthErrCode result) {
    if (!m_login)
        return;
    const Text authCode = m_login->authCode;
    m_login.reset();
    if (auto *delegate = m_delegate.get())
        delegate->onAuthFinish(result, authCode);
}

} // namespace wechat
