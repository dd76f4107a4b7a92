#include "qq/login/qq_oauth.h"

#include "platform/settings.h"
#include "platform/views/alert.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"
#include "qq/login/login_view_kit.h"
#include "qq/net/config_manager.h"
#include "qq/net/data_report.h"

namespace qq {
namespace {

using Delegate = TencentSessionDelegate;
using Login = TencentLoginDelegate;

void becomeIdle() {
    OpenApi::setTencentAuthorizeState(AuthorizeState::Idle);
}

/// The open id in an answer of "m_me", which comes as JSON or as `callback( JSON );` and a newline.
Text openIdInAnswer(const QString &answer) {
    const QString json =
        answer.startsWith("callback") ? answer.mid(10, std::max(answer.size() - 13, 0LL)) : answer;
    const QVariantMap fields = QQOAuth::JSONValue(json).value_or(QVariant()).toMap();
    const Text openId = platform::valueAs<QString>(fields.value("openid"));
    return hasContent(openId) ? openId : std::nullopt;
}

} // namespace

bool QQOAuth::authorize(const QStringList &wanted, const Text &localId, bool) {
    requireMainThread();
    localAppId = localId;
    permissions = wanted;
    userNick.reset();
    return authorizeWithPermissions(wanted, {}, ordinaryLoginDelegate());
}

bool QQOAuth::incrAuthWithPermissions(const QStringList &added) {
    if (added.isEmpty() || !hasContent(m_accessToken))
        return false;
    auto logic = std::make_shared<TencentIncrAuthLogic>(this);
    logic->reportAction = ReportAction::PermissionsAdded;
    return authorizeWithPermissions(added, {{"isadd", "1"}, {"access_token", *m_accessToken}},
                                    logic);
}

bool QQOAuth::reauthorizeWithPermissions(const QStringList &wanted) {
    permissions = wanted;
    userNick.reset();
    return authorizeWithPermissions(wanted, {}, std::make_shared<TencentIncrAuthLogic>(this));
}

bool QQOAuth::authorizeWithPermissions(QStringList wanted, const QVariantMap &extraParams,
                                       const LoginDelegate &loginDelegate) {
    if (!m_appId)
        return false;
    wanted = ask(std::optional<QStringList>(), std::weak_ptr(loginDelegate),
                 &Login::getAuthorizedPermissions, wanted, extraParams)
                 .value_or(wanted);
    if (authMode == AuthMode::ServerSide)
        wanted.append("server_side");
    // The servers may name a QZone scheme to be asked about before each login. The answer does
    // not choose the route: that is the QQ application's, or the page's.
    const QVariant schema = ConfigManager::GetInstance().config().value("CommonSSOQZoneSchema");
    if (schema.typeId() == QMetaType::QString)
        OpenApi::canParseURL(schema.toString() + "://sdk");

    bool started = true;
    if (OpenApi::authorizeWithPermission(wanted, loginDelegate)) {
        m_handedOffLogin = loginDelegate;
        TCDataReport::reportData(0, ReportAction::LoginHandedOff, m_appId);
        TCDataReport::cgiLoginReport(0, LoginRoute::QQApplication);
        OpenApi::setTencentAuthorizeState(AuthorizeState::WaitingForQQ);
    } else {
        // Only what the QQ application grants is reported.
        if (const auto logic = std::dynamic_pointer_cast<TencentIncrAuthLogic>(loginDelegate))
            logic->reportAction.reset();
        started = startWebLogin(wanted, extraParams, loginDelegate);
        if (started) {
            m_handedOffLogin.reset();
            TCDataReport::cgiLoginReport(0, LoginRoute::WebPage);
            OpenApi::setTencentAuthorizeState(AuthorizeState::WebLogin);
        }
    }
    TCDataReport::reportCheck("LOGIN_CHECK_SDK", 0, 0);
    return started;
}

void QQOAuth::tencentDialogLogin(const QString &token, const QDateTime &expiry) {
    setAccessToken(token);
    m_expirationDate = expiry;
    const auto finish = [this](const Text &openId) {
        if (!openId) {
            tell(m_delegate, &Login::tencentDidNotLogin, false);
            return;
        }
        m_openId = openId;
        tell(m_delegate, &Login::tencentDidLogin);
    };
    m_dialogLoginDelegate = std::make_shared<TencentRequestDelegate>(
        TencentRequestDelegate{.didLoad =
                                   [finish](auto &, const auto &, const QByteArray &body) {
                                       const Text openId = openIdInAnswer(QString::fromUtf8(body));
                                       if (!openId)
                                           QQApiLog("received didLoad error");
                                       finish(openId);
                                   },
                               .didFailWithError =
                                   [finish](auto &, const auto &) {
                                       QQApiLog("Failed to expire the session");
                                       finish(std::nullopt);
                                   }});
    requestWithGraphPath("m_me", m_dialogLoginDelegate, {{"access_token", token}});
}

QQOAuth::LoginDelegate QQOAuth::ordinaryLoginDelegate() {
    auto login = std::make_shared<Login>();
    login->tencentDidLogin = [this] { tencentDidLogin(); };
    login->tencentDidNotLogin = [this](bool cancelled) { tencentDidNotLogin(cancelled); };
    login->tencentDidNotNetWork = [this] { tencentDidNotNetWork(); };
    return login;
}

void QQOAuth::tencentDidLogin() {
    becomeIdle();
    QQApiLog("login success");
    if (hasContent(m_openId))
        TCDataReport::metricsSetAccount(*m_openId);
    if (tell(m_delegate, &Login::tencentDidLogin))
        QQApiLog("login success:tencentDidLogin");
}

void QQOAuth::tencentDidNotLogin(bool cancelled) {
    becomeIdle();
    QQApiLog(QString("login failed usercancell = %1").arg(int(cancelled)));
    tell(m_delegate, &Login::tencentDidNotLogin, cancelled);
}

void QQOAuth::tencentDidNotNetWork() {
    becomeIdle();
    QQApiLog("login failed netWork");
    tell(m_delegate, &Login::tencentDidNotNetWork);
}

void QQOAuth::tencentDidUpdate() {
    becomeIdle();
    QQApiLog("Tencent Did Update Token");
    tell(m_delegate, &Delegate::tencentDidUpdate, *this);
}

void QQOAuth::tencentFailedUpdate(UpdateFailure reason) {
    // A login that was to update the session ends here too, and no longer waits.
    becomeIdle();
    QQApiLog(QString("Tencent Failed Update For Reason:%1").arg(int(reason)));
    tell(m_delegate, &Delegate::tencentFailedUpdate, reason);
}

TencentIncrAuthLogic::TencentIncrAuthLogic(QQOAuth *session) : qqOAuth(session) {
    tencentDidLogin = [this] {
        if (!qqOAuth)
            return;
        if (reportAction)
            TCDataReport::reportData(0, *reportAction, qqOAuth->appId());
        qqOAuth->tencentDidUpdate();
    };
    tencentDidNotLogin = [this](bool cancelled) {
        if (qqOAuth)
            qqOAuth->tencentFailedUpdate(cancelled ? UpdateFailure::Cancelled
                                                   : UpdateFailure::NotLoggedIn);
    };
    tencentDidNotNetWork = [this] {
        if (qqOAuth)
            qqOAuth->tencentFailedUpdate(UpdateFailure::NoNetwork);
    };
}

bool QQOAuth::startWebLogin(const QStringList &wanted, const QVariantMap &extraParams,
                            const LoginDelegate &loginDelegate) {
    const QString scheme = loginScheme(*m_appId);
    if (!TcApiTool::isRegistSchemeInfoPlistFile(scheme)) {
        views::showNotice("配置错误",
                          "应用工程配置错误，scheme(" + scheme +
                              ")没有配置，请检查appid并参考SDK使用文档",
                          "我知道啦");
        return false;
    }
    if (!m_networkWatch.start()) {
        tell(std::weak_ptr(loginDelegate), &Login::tencentDidNotNetWork);
        return false;
    }

    if (!m_loginViewKit) {
        m_loginViewDelegate = std::make_shared<TCLoginViewDelegate>(TCLoginViewDelegate{
            .didSucceedLogin = [this](const QString &serial) { webLoginDidSucceed(serial); },
            .didFailuredWithError =
                [this](const auto &error, const QString &serial) {
                    webLoginDidFail(error, serial);
                },
            .allowsOrientation =
                [this](platform::Orientation orientation) {
                    const auto delegate = m_delegate.lock();
                    return !delegate || delegate->tencentWebViewRotation.allows(orientation);
                }});
        m_loginViewKit = std::make_unique<TCLoginViewKit>(m_loginViewDelegate);
    }
    const QString serial = QString::number(APIBase::getApiBaseSeq());
    m_webLogins[serial] = loginDelegate;
    return m_loginViewKit->open({.appId = *m_appId,
                                 .redirectURI = redirectURI,
                                 .permissions = wanted,
                                 .extraParams = toQuery(extraParams),
                                 .serial = serial,
                                 .authMode = authMode});
}

// The page may report one login several times; only the first report finds its delegate.
QQOAuth::LoginDelegate QQOAuth::endWebLogin(const QString &serial) {
    m_networkWatch.stop();
    const auto entry = m_webLogins.extract(serial);
    return entry ? entry.mapped() : nullptr;
}

void QQOAuth::webLoginDidSucceed(const QString &serial) {
    const LoginDelegate loginDelegate = endWebLogin(serial);
    if (!loginDelegate)
        return;
    const LoginResult result = m_loginViewKit->result();
    setAccessToken(result.accessToken);
    m_expirationDate = result.expirationDate;
    passData = result.passData;
    if (!hasContent(result.openId) && authMode != AuthMode::ServerSide) {
        fetchOpenId(serial.toInt(), result.encryToken, loginDelegate);
        return;
    }
    setOpenId(result.openId);
    setEncryToken(result.encryToken);
    tell(std::weak_ptr(loginDelegate), &Login::tencentDidLogin);
}

void QQOAuth::webLoginDidFail(const std::optional<platform::Error> &error, const QString &serial) {
    const LoginDelegate held = endWebLogin(serial);
    if (!held)
        return;
    QQApiLog(error ? error->description() : "(null)");
    const std::weak_ptr loginDelegate = held;
    if (!error || error->code != qint64(platform::UrlError::NotConnectedToInternet))
        tell(loginDelegate, &Login::tencentDidNotLogin, !error);
    else if (tell(loginDelegate, &Login::tencentDidNotNetWork))
        showNoNetworkAlert();
}

void QQOAuth::fetchOpenId(int seq, const Text &token, const LoginDelegate &held) {
    const auto finish = [this, token, held](const APIResponse &response) {
        const Text openId = openIdInAnswer(response.message.value_or(""));
        if (!openId) {
            tell(std::weak_ptr(held), &Login::tencentDidNotLogin, false);
            return;
        }
        m_openId = openId;
        // Only now, because the pages look for the token under the open id.
        setEncryToken(token);
        tell(std::weak_ptr(held), &Login::tencentDidLogin);
    };
    if (!isSessionValid()) {
        finish({});
        return;
    }
    QVariantMap params;
    platform::insertIfPresent(params, "openid", m_openId);
    m_openIdCall =
        std::make_unique<APIBase>(APIBase::Target{.respond = finish}, "GET", QVariant(), seq);
    m_openIdCall->openUrl(platform::serviceAddress("qq/open_api", "/oauth2.0/m_me"), m_accessToken,
                          std::nullopt, m_appId, params);
}

} // namespace qq
