#include "qq/login/qq_oauth.h"

#include "platform/application/lifecycle.h"
#include "platform/data/json.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/app_id.h"
#include "qq/core/delegate.h"
#include "qq/core/errors.h"
#include "qq/core/tc_api_tool.h"
#include "qq/login/login_view_kit.h"
#include "qq/login/page_token.h"
#include "qq/net/config_manager.h"
#include "qq/net/data_report.h"
#include "qq/screens/ui_kit.h"
#include "qq/share/qq_api.h"

namespace qq {
namespace {

using Delegate = TencentSessionDelegate;

/// Replaces each "%@" by the next value, and "%%" by a percent sign.
QString filled(const QString &format, QStringList values) {
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QStringView pair = QStringView(format).mid(i, 2);
        const bool takesValue = pair == u"%@" && !values.isEmpty();
        text += takesValue ? values.takeFirst() : QString(format[i]);
        if (takesValue || pair == u"%%")
            ++i;
    }
    return text;
}

bool isOldSystem() {
    return TcApiTool::systemVersion() < 7;
}

} // namespace

QQOAuth::QQOAuth(const QString &appId, const std::weak_ptr<Delegate> &delegate) {
    if (!TXAppidConvert::InitWithAppId(appId))
        return;
    m_appId = TXAppidConvert::GetConnectionAppId();
    setSessionDelegate(delegate);
    redirectURI = portalHost();

    QQApi::registerQQConnectAppId(m_appId);
    QQApi::registerPluginWithId(*TXAppidConvert::GetMQQAppId());

    ConfigManager &config = ConfigManager::GetInstance();
    config.appid = appId;
    config.requestConfig();
    config.requestSDKWebViewConfig();
    TCDataReport::metricsStart(appId);

    OpenApi::setTencentAuthorizeState(AuthorizeState::Idle);
    platform::observe(platform::kDidBecomeActive, this, [](const auto &) {
        // The user has come back from QQ, with a reply or without.
        if (authorizeState() == AuthorizeState::WaitingForQQ)
            OpenApi::setTencentAuthorizeState(AuthorizeState::Idle);
        QQApiLog("retryHandleOpenURL");
    });
}

QQOAuth::~QQOAuth() {
    // Closing the windows must not call back into a session that is half gone.
    m_loginViewDelegate.reset();
    m_dialogDelegate.reset();
    m_headImageDelegate.reset();
    cancelAllAPIRequest();
    if (OpenApi::unRegisterApp(this))
        TCWebViewLoadJs::clear();
}

bool QQOAuth::iphoneQQInstalled() {
    return OpenApi::qqVersion() != 0;
}

bool QQOAuth::iphoneQQSupportSSOLogin() {
    return OpenApi::qqVersion() > (isOldSystem() ? 1 : 2);
}

bool QQOAuth::iphoneQZoneInstalled() {
    return OpenApi::qzoneVersion() != 0;
}

bool QQOAuth::iphoneQZoneSupportSSOLogin() {
    return OpenApi::qzoneVersion() > (isOldSystem() ? 2 : 4);
}

QString QQOAuth::sdkVersion() {
    return kSdkVersion;
}

Text QQOAuth::getLastErrorMsg() {
    return TCOError::getLastOAuthError();
}

bool QQOAuth::CanHandleOpenURL(const platform::RawUrl &url) {
    return OpenApi::canHandleOpenURL(url) || TencentApiInterface::canOpenURL(url);
}

bool QQOAuth::sendRespMessageToTencentApp(const TencentApiResp &response) {
    return TencentApiInterface::sendRespMessageToTencentApp(response) == TencentApiRetCode::Success;
}

void QQOAuth::logout(const std::weak_ptr<Delegate> &fallback) {
    setAccessToken(std::nullopt);
    setOpenId(std::nullopt);
    m_expirationDate.reset();
    permissions.clear();
    // An open id that is still on its way would report a login that has no token.
    m_openIdCall.reset();
    m_dialogLoginDelegate.reset();
    OpenApi::clearParam();
    if (!tell(m_delegate, &Delegate::tencentDidLogout))
        tell(fallback, &Delegate::tencentDidLogout);
}

bool QQOAuth::isSessionValid() const {
    return (m_uin && skey) ||
           (m_accessToken && m_expirationDate && *m_expirationDate > platform::currentDateTime());
}

bool QQOAuth::isOpenIdValid() const {
    return (m_uin && skey) || m_openId;
}

bool QQOAuth::handleOpenURL(const platform::RawUrl &url) {
    const auto delegate = m_delegate;
    if (m_loginViewKit && m_loginViewKit->handleOpenURL(url))
        return false;
    return TencentApiInterface::handleOpenURL(url, delegate);
}

bool QQOAuth::oldCanhandleOpenURL(const platform::RawUrl &url) const {
    return m_loginViewKit && m_loginViewKit->canHandleOpenURL(url);
}

bool QQOAuth::tencentNeedPerformIncrAuth(const QStringList &missing) {
    return missing.isEmpty() || !answers(m_delegate, &Delegate::tencentDidUpdate) ||
           ask(true, m_delegate, &Delegate::tencentNeedPerformIncrAuth, *this, missing);
}

bool QQOAuth::tencentNeedPerformReAuth() {
    return !answers(m_delegate, &Delegate::tencentDidUpdate) ||
           ask(true, m_delegate, &Delegate::tencentNeedPerformReAuth, *this);
}

void QQOAuth::openSDKWebViewQQShareEnable() {
    ConfigManager::GetInstance().sdkWebViewConfigEnable = WebShareAllowance::Allowed;
}

void QQOAuth::setSessionDelegate(const std::weak_ptr<Delegate> &delegate) {
    if (delegate.expired())
        OpenApi::unRegisterAppSessionDelegate(m_delegate);
    else if (m_appId)
        OpenApi::registerApp(*m_appId, delegate, this);
    m_delegate = delegate;
}

// The sender hears of every value, also of one that the session holds already: another session
// may have told it of others since.
void QQOAuth::setAccessToken(const Text &token) {
    m_accessToken = token;
    QQApi::registerAccessToken(token);
}

void QQOAuth::setOpenId(const Text &openId) {
    m_openId = openId;
    QQApi::registerQQConnectOpenId(openId);
}

void QQOAuth::setUin(const Text &uin) {
    m_uin = uin;
    if (uin)
        QQApi::registerQQUin(uin);
}

void QQOAuth::setEncryToken(const Text &token) {
    m_encryToken = token;
    TCWebViewLoadJs::getInstance().loadJS(m_appId, m_openId, token);
}

QString QQOAuth::localEncrytedToken() const {
    const auto text = [](const Text &value) { return value.value_or("(null)"); };
    return TcApiTool::md5(filled(platform::setting("qq/token_salt"),
                                 {text(m_accessToken), text(m_appId), text(m_openId)}));
}

Text QQOAuth::getOwnBaseUrl() const {
    if (!m_appId)
        return std::nullopt;
    return loginScheme(*m_appId) + "://" + redirectURI.value_or("");
}

std::optional<QVariant> QQOAuth::JSONValue(const Text &text) {
    if (!text)
        return std::nullopt;
    const auto parsed = platform::parseJson(text->toUtf8());
    return parsed ? std::optional(*parsed) : std::nullopt;
}

Query QQOAuth::parseURLParams(const QString &query) {
    return TCLoginViewKit::parseURLParams(query);
}

TCUiKit &QQOAuth::uiKit() {
    if (!m_uiKit)
        m_uiKit = std::make_unique<TCUiKit>(m_appId);
    return *m_uiKit;
}

} // namespace qq
