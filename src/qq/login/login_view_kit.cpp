#include "qq/login/login_view_kit.h"

#include "platform/data/text.h"
#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace qq {
namespace {

using platform::RawUrl;

QString authorizeAddress() {
    return platform::serviceAddress("qq/open_api", "/oauth2.0/m_authorize");
}

/// Whether `address` is `base` or lies under it. "auth://host.evil" does not lie under
/// "auth://host".
bool liesUnder(const QString &address, const QString &base) {
    return address.startsWith(base, Qt::CaseInsensitive) &&
           (address.size() == base.size() || base.endsWith('/') ||
            QStringView(u"/?#").contains(address[base.size()]));
}

bool isDottedIdentifier(const QString &text) {
    const QString name = "[A-Za-z_$][A-Za-z0-9_$]*";
    return text.contains(QRegularExpression("\\A" + name + "(\\." + name + ")*\\z"));
}

} // namespace

TCLoginViewKit::TCLoginViewKit(std::weak_ptr<TCLoginViewDelegate> loginDelegate)
    : m_loginDelegate(std::move(loginDelegate)),
      m_pageDelegate(std::make_shared<TCWebViewKitDelegate>(TCWebViewKitDelegate{
          .didFinishedWithError = [this](const auto &error) { reportEnd(error); },
          .didLoadWithContentError =
              [](const auto &) { QQApiLog("loginKit didLoadWithContentError"); },
          .didLoadWithNetworkError =
              [this](const auto &error) { reportFailure(error, m_request.serial); },
          .shouldStartLoad = [this](const RawUrl &url,
                                    bool mayCommand) { return shouldStartLoad(url, mayCommand); },
          .allowsOrientation =
              [this](platform::Orientation orientation) {
                  return ask(true, m_loginDelegate, &TCLoginViewDelegate::allowsOrientation,
                             orientation);
              }})) {}

bool TCLoginViewKit::open(Request request) {
    if (request.appId.isEmpty())
        return false;
    const Query extraParams = request.extraParams;
    m_request = std::move(request);
    return openWithExtraParams(extraParams);
}

bool TCLoginViewKit::openWithAppId(const QString &appId, const Text &redirectURI,
                                   const QStringList &permissions) {
    setAuthorData(appId, redirectURI, permissions);
    return openWithExtraParams();
}

bool TCLoginViewKit::openWithExtraParams(const Query &extraParams) {
    if (m_request.appId.isEmpty())
        return false;
    m_request.extraParams = extraParams;
    m_result = {};
    m_errorUrl.reset();
    m_isUserCancel = false;
    openPage(false);
    return true;
}

void TCLoginViewKit::setAuthorData(const QString &appId, const Text &redirectURI,
                                   const QStringList &permissions) {
    m_request.appId = appId;
    m_request.redirectURI = redirectURI;
    m_request.permissions = permissions;
}

void TCLoginViewKit::clearData() {
    cleanUp();
    m_errorUrl.reset();
    m_request.permissions.clear();
    m_request.redirectURI.reset();
}

void TCLoginViewKit::cleanUp() {
    m_result.accessToken.reset();
    m_result.openId.reset();
    m_result.expirationDate.reset();
}

bool TCLoginViewKit::canHandleOpenURL(const RawUrl &url) const {
    return liesUnder(url.text(), loginScheme(m_request.appId) + "://" + callbackHost()) ||
           liesUnder(url.text(), getOwnBaseUrl());
}

bool TCLoginViewKit::handleOpenURL(const RawUrl &url) {
    if (!canHandleOpenURL(url))
        return false;
    const Query fields = parseURLParams(url.fragment().value_or(url.query().value_or("")));
    // Any program can open this address, so nothing in it counts before its serial has.
    const QString tokenKey = m_tokenKeys.take(fields.value("serial"));
    if (tokenKey.isEmpty())
        return false;

    if (isDottedIdentifier(fields.value("cb")))
        evaluateJavaScript(fields["cb"] + '(' +
                           QJsonDocument::fromVariant(toVariantMap(fields)).toJson() + ')');
    doClose();
    reportCallback(fields, tokenKey);
    return true;
}

QString TCLoginViewKit::redirectHost() const {
    const QString address = m_request.redirectURI.value_or(portalHost());
    return address.contains("://") ? address.section("://", 1) : address;
}

QString TCLoginViewKit::getOwnBaseUrl() const {
    return loginScheme(m_request.appId) + "://" + redirectHost();
}

Query TCLoginViewKit::parseURLParams(const QString &text) {
    return splitQuery(text, kCallbackQuery);
}

// `fields` are those of the page's mode, and the caller's.
Query TCLoginViewKit::pageQuery(Query fields) const {
    Query query{{"response_type", "token"},
                {"client_id", m_request.appId},
                {"redirect_uri", "auth://" + redirectHost()},
                {"display", "mobile"},
                {"state", "test"},
                {"switch", "1"}};
    query.insert(TcApiTool::SDKInfo());
    query.insert(std::move(fields));
    if (!m_request.permissions.isEmpty())
        query.insert("scope", m_request.permissions.join(','));
    return query;
}

QString TCLoginViewKit::generateUrlString(const QString &base, const std::optional<Query> &params) {
    return params ? base + '?' + joinQuery(*params, Escape::Once) : base;
}

void TCLoginViewKit::openPage(bool afterBrowserError) {
    Query query = pageQuery(m_request.extraParams);
    if (afterBrowserError)
        query.insert("browser_error", "1");
    loadReqURL(generateUrlString(authorizeAddress(), query), "", m_pageDelegate);
}

void TCLoginViewKit::openWithSafari(const Query &extraParams) {
    if (m_request.serial.isEmpty() ||
        !TcApiTool::isRegistSchemeInfoPlistFile(loginScheme(m_request.appId)))
        return;
    const QString tokenKey = TcApiTool::random16Str();
    m_tokenKeys.insert(m_request.serial, tokenKey);
    Query fields{{"response_type", m_request.authMode == AuthMode::ServerSide ? "code" : "token"},
                 {"browser", "1"},
                 {"b_time", QString::number(platform::nowMilliseconds())},
                 {"token_key", tokenKey},
                 {"serial", m_request.serial}};
    fields.insert(extraParams);
    fields.insert("redirect_uri", getOwnBaseUrl());
    m_result = {};
    openWithUrl(authorizeAddress() + '?' + joinQuery(pageQuery(fields), Escape::Strict),
                std::nullopt, m_pageDelegate);
}

bool TCLoginViewKit::shouldStartLoad(const RawUrl &url, bool mayCommand) {
    const QString &address = url.text();
    const QString ownScheme = loginScheme(m_request.appId) + "://";
    if (address.isEmpty())
        return false;
    // Every address below is a command, and the web's own are only pages.
    if (!mayCommand)
        return url.scheme().startsWith("http");
    if (liesUnder(address, "auth://" + redirectHost())) {
        if (address.contains("access_token"))
            readRedirect(address);
        doClose();
        return false;
    }
    if (canHandleOpenURL(url)) {
        handleOpenURL(url);
        return false;
    }
    if (address == ownScheme + "cancel") {
        m_isUserCancel = true;
        doClose();
        return false;
    }
    return !liesUnder(address, "auth://browser") || handOffToBrowser(address);
}

void TCLoginViewKit::readRedirect(const QString &address) {
    Query fields = dictionaryByParseUrlFromSeparator(address, "#");
    if (fields.isEmpty())
        fields = dictionaryByParseUrlFromSeparator(address, "?");
    m_result = {.accessToken = valueIn(fields, "access_token"),
                .openId = valueIn(fields, "openid"),
                .expirationDate = expiryAfter(platform::integerValue(fields.value("expires_in"))),
                .encryToken = valueIn(fields, "encrytoken"),
                .payToken = valueIn(fields, "pay_token")};
    for (const char *key :
         {"access_token", "openid", "expires_in", "encrytoken", "page_type", "auth_time", "state"})
        fields.remove(key);
    m_result.passData = toVariantMap(fields);
}

bool TCLoginViewKit::handOffToBrowser(const QString &address) {
    const Query fields = dictionaryByParseUrlFromSeparator(address, "?");
    if (fields.contains("redir"))
        m_errorUrl = fields["redir"];
    openWithSafari(m_request.extraParams);
    if (fields.value("fall_to_wv") == "1")
        openPage(true);
    else if (m_errorUrl)
        loadReqURL(*m_errorUrl, "错误", m_pageDelegate);
    return false;
}

void TCLoginViewKit::reportCallback(const Query &fields, const QString &tokenKey) {
    const QString serial = fields["serial"];
    if (fields.contains("access_token")) {
        m_result.accessToken = TcApiTool::decodeAccessToken(fields["access_token"], tokenKey);
        m_result.openId = valueIn(fields, "openid");
        if (const qint64 seconds = platform::integerValue(fields.value("expires_in")))
            m_result.expirationDate = expiryAfter(seconds);
    }
    const QString error = fields.value("error", "access_denied");
    if (m_result.isComplete())
        tell(m_loginDelegate, &TCLoginViewDelegate::didSucceedLogin, serial);
    else if (error == "service_disabled_use_browser")
        openWithSafari();
    else if (fields.contains("error_code") || error != "access_denied")
        reportFailure(platform::Error(), serial);
    else
        reportFailure(std::nullopt, serial);
}

void TCLoginViewKit::reportEnd(const std::optional<platform::Error> &error) {
    if (m_result.isComplete())
        tell(m_loginDelegate, &TCLoginViewDelegate::didSucceedLogin, QString(m_request.serial));
    else
        reportFailure(std::exchange(m_isUserCancel, false) ? std::nullopt : error,
                      m_request.serial);
}

void TCLoginViewKit::reportFailure(const std::optional<platform::Error> &error, QString serial) {
    tell(m_loginDelegate, &TCLoginViewDelegate::didFailuredWithError, error, serial);
}

} // namespace qq
