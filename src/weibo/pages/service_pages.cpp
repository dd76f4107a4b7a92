#include "weibo/pages/service_pages.h"

#include "platform/client/utilities.h"
#include "platform/main_thread.h"
#include "weibo/json/codec.h"
#include "weibo/pages/addresses.h"

namespace weibo {
namespace {

using platform::insertIfPresent;
using platform::RawUrl;
using platform::serviceAddress;

WBStatusCode statusOf(const QVariantMap &info) {
    // A text that is no number would read as 0 too.
    const QString code = info.value("code").toString();
    return platform::Utilities::isPureInt(code) && platform::integerValue(code) == 0
               ? WBStatusCode::Success
               : WBStatusCode::PageFailed;
}

template <typename Response>
std::shared_ptr<Response> responseWithInfo(const QVariantMap &info) {
    const auto response = std::make_shared<Response>();
    response->setUserInfo(info);
    response->statusCode = statusOf(info);
    response->authResponse.emplace().readCredentials(info);
    return response;
}

} // namespace

void WBServicePageController::viewDidLoad() {
    WBBasicWebViewController::viewDidLoad();
    webView()->internalWebView->extraHeaders.set("X-User-Agent", sdkUserAgent());
}

std::optional<QVariantMap> WBServicePageController::command(const RawUrl &url,
                                                            const views::NavigationSource &source,
                                                            const QString &name) const {
    if (!url.text().startsWith("sinaweibo://browser/" + name, Qt::CaseInsensitive) ||
        !views::mayCommandFor(source, commandingSite()))
        return std::nullopt;
    return queryDictionaryOfURLQuery(url.query().value_or(""));
}

// A command from elsewhere is refused like any other address that is not the web's.
bool WBServicePageController::shouldStartLoad(const RawUrl &url,
                                              const views::NavigationSource &source) {
    const auto info = command(url, source, "close");
    if (info)
        didFinishWithResponseInfo(*info);
    return !info;
}

WBNormalWebViewController::WBNormalWebViewController(
    const std::shared_ptr<WBNormalWebRequest> &request)
    : WBServicePageController(request), m_request(*request) {}

void WBNormalWebViewController::startWebViewRequest() {
    QVariantMap params = m_request.userInfo().value_or(QVariantMap());
    params.insert(clientParameters(m_request.app, "source"));
    load(m_request.url, params);
}

bool WBNormalWebViewController::shouldStartLoad(const RawUrl &url,
                                                const views::NavigationSource &source) {
    const auto info = command(url, source, "datatransfer");
    if (info)
        didReceiveWithResponseInfo(*info);
    return !info && WBServicePageController::shouldStartLoad(url, source);
}

void WBNormalWebViewController::didFinishWithResponseInfo(const QVariantMap &info) {
    didReceiveWithResponseInfo(info);
    didFinishAndPassDataToUser();
}

void WBNormalWebViewController::setResultResponseInfo(const QVariantMap &info) {
    (m_result ? *m_result : m_result.emplace()).insert(info);
}

void WBNormalWebViewController::didFinishAndPassDataToUser() {
    WBNormalWebResponse response;
    response.setUserInfo(m_result);
    response.requestID = m_request.requestID;
    response.statusCode = statusOf(m_result.value_or(QVariantMap()));
    finish([response, tell = didFinishBrowsingWithResultResponse] {
        if (tell)
            tell(response);
    });
}

WBAppRecommendWebViewController::WBAppRecommendWebViewController(
    const std::shared_ptr<WBAppRecommendRequest> &request)
    : WBServicePageController(request), m_request(*request) {}

void WBAppRecommendWebViewController::closeBtnClicked() {
    finishWithCancellation(std::make_shared<WBAppRecommendResponse>());
}

QVariantMap WBAppRecommendWebViewController::defaultParaDictsForRequest() const {
    QVariantMap params = clientParameters(WeiboHostApp::currentApp(), "source");
    insertIfPresent(params, "access_token", m_request.access_token);
    if (m_request.uids && !m_request.uids->isEmpty())
        params.insert("uids", m_request.uids->join(','));
    return params;
}

void WBAppRecommendWebViewController::startWebViewRequest() {
    const bool namesFriends = m_request.uids && !m_request.uids->isEmpty();
    setNavigationBarTitle(namesFriends ? "邀请好友" : "应用请求");
    load(serviceAddress("weibo/widgets",
                        namesFriends ? "/invitation/appinfo.php?" : "/invitation/app.php?"),
         defaultParaDictsForRequest());
}

QString WBAppRecommendWebViewController::commandingSite() const {
    return serviceAddress("weibo/widgets", "/");
}

void WBAppRecommendWebViewController::didFinishWithResponseInfo(const QVariantMap &info) {
    finishWithResponse(responseWithInfo<WBAppRecommendResponse>(info));
}

WBComposerWebViewController::WBComposerWebViewController(
    const std::shared_ptr<WBSendMessageToWeiboRequest> &request)
    : WBServicePageController(request), m_request(*request) {
    setNavigationBarTitle("微博分享");
}

WBComposerWebViewController::~WBComposerWebViewController() {
    if (m_upload)
        m_upload->disconnect();
}

void WBComposerWebViewController::closeBtnClicked() {
    finishWithCancellation(std::make_shared<WBSendMessageToWeiboResponse>());
}

QByteArray WBComposerWebViewController::compressImage(const QImage &image) {
    return platform::encodeJpeg(resizedImageWithCompressionLevelHighResolution(image), 0.9);
}

void WBComposerWebViewController::startWebViewRequest() {
    if (m_request.message && m_request.message->imageObject)
        postImageToServer(m_request.message->imageObject->image());
    else
        load(composerAddress(), defaultParaDictsForRequest());
}

QVariantMap WBComposerWebViewController::defaultParaDictsForRequest() const {
    const bool ownApp = m_request.app || !m_request.authRequest;
    QVariantMap params =
        clientParameters(ownApp ? m_request.app : m_request.authRequest->app, "source");
    insertIfPresent(params, "access_token", m_request.access_token);
    if (m_request.message)
        insertIfPresent(params, "title", m_request.message->text);
    return params;
}

void WBComposerWebViewController::postImageToServer(const QImage &image) {
    // Later, because the page is still being presented.
    if (image.isNull())
        return platform::callLater(this, [this] { fail(); });
    webView()->startProgress();
    QVariantMap params = defaultParaDictsForRequest();
    params.insert("img", base64EncodedString(compressImage(image)));
    m_upload = WBComposerHttpRequest::requestWithURL(
        serviceAddress("weibo/share_service", "/share/mobilesdk_uppic.php"), "POST", params, this,
        "WB_TAG_SDK_SHARE_UPLOAD_IMAGE");
}

void WBComposerWebViewController::didFinishLoadingWithResult(WBHttpRequest &,
                                                             const QString &result) {
    const Text picture =
        platform::valueAs<QString>(variantFromJSONData(result.toUtf8()).toMap().value("data"));
    if (!picture)
        return fail();
    QVariantMap params = defaultParaDictsForRequest();
    params.insert("picinfo", *picture);
    if (!isFinished())
        load(composerAddress(), params);
}

void WBComposerWebViewController::didFailWithError(WBHttpRequest &, const platform::Error &error) {
    fail(error.userInfo);
}

void WBComposerWebViewController::fail(const std::optional<QVariantMap> &info) {
    const auto response = m_request.makeResponse(WBStatusCode::PageFailed);
    response->setUserInfo(info);
    finishWithResponse(response);
}

void WBComposerWebViewController::didFinishWithResponseInfo(const QVariantMap &info) {
    finishWithResponse(responseWithInfo<WBSendMessageToWeiboResponse>(info));
}

} // namespace weibo
