#include "qq/share/web_share.h"

#include "platform/data/json.h"
#include "platform/data/text.h"
#include "qq/core/api_log.h"
#include "qq/core/open_api_utility.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/config_manager.h"
#include "qq/share/datastore.h"
#include "qq/share/web_share_address.h"

namespace qq {
namespace {

using platform::integerValue;

const QQApiDatastore &store() {
    return QQApiDatastore::instance();
}

PageAddress ifCallbackCanArrive(PageAddress address) {
    if (address && !TcApiTool::isRegistSchemeInfoPlistFile(loginScheme(*store().appId)))
        return tl::unexpected(QQApiSendResult::ApiUnsupported);
    return address;
}

/// A page may end on either of the application's schemes.
bool isCallback(const platform::RawUrl &url) {
    return canHanleOpenUrlFromSafari(url) ||
           (store().scheme && sameIgnoringCase(url.scheme(), *store().scheme) &&
            sameIgnoringCase(url.host(), callbackHost()));
}

} // namespace

QQWebViewKit &QQWebViewKit::instance() {
    static auto *kit = new QQWebViewKit;
    return *kit;
}

QQWebViewKit::QQWebViewKit()
    : m_plainPageDelegate(std::make_shared<TCWebViewKitDelegate>(
          TCWebViewKitDelegate{.shouldStartLoad =
                                   [this](const auto &url, bool mayCommand) {
                                       return !letCallbackOut(url, mayCommand);
                                   }})),
      m_pageDelegate(std::make_shared<TCWebViewKitDelegate>(
          TCWebViewKitDelegate{.didFinishedWithError = [this](const auto &) { didFinish(); },
                               .shouldStartLoad =
                                   [this](const auto &url, bool mayCommand) {
                                       return shouldStartLoad(url, mayCommand);
                                   }})),
      m_uploadDelegate(std::make_shared<QQOpenUploadDelegate>()) {
    m_uploadDelegate->onQQOpenUploadResult = [this](const QVariantMap &result) {
        onQQOpenUploadResult(result);
    };
}

QQApiSendResult QQWebViewKit::openWebQQShare(const QQApiMessage &message) {
    const PageAddress address = ifCallbackCanArrive(webShareAddress(message));
    if (!address)
        return address.error();
    reset();
    m_webViewKit.openWithUrl(*address, std::nullopt, m_plainPageDelegate);
    return QQApiSendResult::Sent;
}

QQApiSendResult QQWebViewKit::openSDKWebQQShare(const QQApiMessage &message) {
    const PageAddress address = ifCallbackCanArrive(sdkWebShareAddress(message));
    if (!address)
        return address.error();
    reset();
    setUploadImageData(message);
    m_webViewKit.openWithUrl(*address, "分享", m_pageDelegate);
    return QQApiSendResult::Sent;
}

void QQWebViewKit::openWebKit() {
    m_timer.stop();
    m_webViewKit.open();
}

std::optional<QVariant> QQWebViewKit::JSONValue(const Text &text) {
    if (!text)
        return std::nullopt;
    const auto parsed = platform::parseJson(text->toUtf8());
    if (!parsed) {
        QQApiLog(QString("JSONValue errcode = %1, msg = ").arg(parsed.error().code) +
                 parsed.error().description());
        return std::nullopt;
    }
    return *parsed;
}

void QQWebViewKit::reset() {
    // A page that is replaced reports no close, and its upload must not answer the next one.
    QQOpenUpload::instance().cancelUpload();
    m_pictureFetch.abandon();
    m_isComplete = false;
    m_ret = 0;
    m_isClosed = false;
}

bool QQWebViewKit::shouldStartLoad(const platform::RawUrl &url, bool mayCommand) {
    if (sameIgnoringCase(url.scheme(), "openjsbridge")) {
        if (mayCommand)
            handleOpenJSBridge(url);
        return false;
    }
    return !letCallbackOut(url, mayCommand);
}

// A web view keeps a page from calling any application, this one included.
bool QQWebViewKit::letCallbackOut(const platform::RawUrl &url, bool mayCommand) {
    if (!isCallback(url) || !WebShareResult::inCallback(url))
        return false;
    if (!mayCommand)
        return true;
    m_webViewKit.doClose();
    if (!std::exchange(m_isClosed, true))
        QQOpenApiUtility::openURL(url);
    return true;
}

void QQWebViewKit::didFinish() {
    m_pictureFetch.abandon();
    QQOpenUpload::instance().cancelUpload();
    if (!std::exchange(m_isClosed, true))
        QQOpenApiUtility::openURL(
            webShareCallback(m_isComplete ? std::optional(m_ret) : std::nullopt));
}

void QQWebViewKit::setUploadImageData(const QQApiMessage &message) {
    QQOpenUpload &uploader = QQOpenUpload::instance();
    uploader.appId = store().appId;
    // The picture of an earlier share must not go out with this one.
    uploader.uploadImageData.reset();
    uploader.uploadImageUrl.reset();
    if (!message.object)
        return;
    const QQApiObject &object = *message.object;
    if (const auto *link = object.as<QQApiURLObject>(); link && !hasContent(link->previewImageURL))
        uploader.uploadImageData = link->previewImageData;
    else if (object.isExactly<QQApiImageObject>())
        uploader.uploadImageData = object.as<QQApiImageObject>()->data;
    else if (object.isExactly<QQApiWebImageObject>())
        uploader.uploadImageUrl = object.as<QQApiWebImageObject>()->previewImageURL;
}

void QQWebViewKit::handleOpenJSBridge(const platform::RawUrl &url) {
    if (sameIgnoringCase(url.host(), "uploadImage"))
        doUploadImage(url);
    else if (sameIgnoringCase(url.host(), "updateSDKWebShare"))
        doUpdateSDKsWebShareEnableConfig(url);
    else if (sameIgnoringCase(url.host(), "updateShareResult"))
        doUpdateShareResult(url);
}

Query QQWebViewKit::parseJSURLParamter(const platform::RawUrl &url) {
    return splitQuery(url.query().value_or(""), kBridgeQuery);
}

void QQWebViewKit::doUploadImage(const platform::RawUrl &url) {
    const Query options = parseJSURLParamter(url);
    QQOpenUpload &uploader = QQOpenUpload::instance();
    uploader.openId = valueIn(options, "openid");
    uploader.accessToken = valueIn(options, "access_token");
    uploader.uploadDelegate = m_uploadDelegate;
    uploader.uploadDict = options;
    if (hasContent(uploader.uploadImageData)) {
        uploader.postUploadImage();
    } else if (!uploader.uploadImageData && uploader.uploadImageUrl) {
        m_pictureFetch.abandon();
        m_pictureFetch = platform::sendHttp(
            {.url = uploader.uploadImageUrl->text()}, nullptr, [&uploader](const auto &response) {
                uploader.uploadImageData = response ? response->body : Bytes();
                uploader.postUploadImage();
            });
    }
}

void QQWebViewKit::doUpdateSDKsWebShareEnableConfig(const platform::RawUrl &url) {
    const Query fields = parseJSURLParamter(url);
    if (valueIn(fields, "appid") != store().appId || fields.value("sdkWebShare").isEmpty())
        return;
    const qint64 allowed = integerValue(fields["sdkWebShare"]);
    if (allowed == 0 || allowed == 1)
        ConfigManager::GetInstance().updateServerSDKWebQQShare(
            allowed ? WebShareAllowance::Allowed : WebShareAllowance::Refused);
}

void QQWebViewKit::doUpdateShareResult(const platform::RawUrl &url) {
    const Query fields = parseJSURLParamter(url);
    if (!fields.contains("ret"))
        return;
    m_ret = int(integerValue(fields["ret"]));
    m_isComplete = m_isComplete || m_ret == 0;
}

void QQWebViewKit::onQQOpenUploadResult(const QVariantMap &result) {
    returnResultToJs(result);
}

void QQWebViewKit::returnResultToJs(const std::optional<QVariantMap> &result) {
    if (result)
        executeJsScript("uploadImageCallback(" + platform::toJson(*result) + ')');
}

void QQWebViewKit::executeJsScript(const QString &script) {
    m_webViewKit.evaluateJavaScript(script);
}

} // namespace qq
