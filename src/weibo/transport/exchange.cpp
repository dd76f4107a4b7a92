#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/net/url_opening.h"
#include "weibo/pages/authorize_page.h"
#include "weibo/pages/presentation.h"
#include "weibo/pages/service_pages.h"
#include "weibo/transport/install_alert.h"
#include "weibo/weibo_client.h"

#include <QSet>

// The part of WeiboClient that sends and receives objects.
namespace weibo {
namespace {

using platform::RawUrl;
using std::dynamic_pointer_cast;

constexpr double kUnsupportedAnswerDelay = 0.5;

/// Any program can open our URLs and write the pasteboard, so a token is believed only when its
/// response has one of these ids.
struct Expected {
    QSet<QString> requests;
    QSet<QString> localResponses;
};

Expected &expected() {
    static auto *ids = new Expected;
    return *ids;
}

void logEvent(const QString &event) {
    WeiboClient::debugLog("WeiboClient " + event);
}

bool publish(const WBDataTransferObject &object) {
    const auto written = WeiboClient::pasteboardWithName(object.pasteboardName())
                             .setItems(object.transferObjectsForPasteboard());
    if (!written)
        platform::log("WeiboClient cannot write the pasteboard: " + written.error().description());
    return written.has_value();
}

Complaint refusalToSend(const WBDataTransferObject &object) {
    if (!WeiboClient::registeredAppKey())
        return "尚未注册第三方应用，请先调用 [WeiboClient registerApp:] 方法注册";
    if (const Complaint complaint = object.validateBeforeSend())
        return complaint;
    return object.app ? Complaint() : "object.app 不能为空";
}

bool offerInstallation(const std::shared_ptr<WBBaseRequest> &request) {
    if (!request->shouldOpenWeiboAppInstallPageIfNotInstalled)
        return false;
    logEvent("将询问是否打开微博客户端程序的安装页面");
    InstallWeiboAppAlert::alertWithTransferObject(request);
    return true;
}

/// Whether the request was taken care of without the Weibo application; nothing for a kind of
/// request that has no other way.
std::optional<bool> fallBack(const std::shared_ptr<WBBaseRequest> &request) {
    if (const auto login = dynamic_pointer_cast<WBAuthorizeRequest>(request)) {
        logEvent(" CanNotAuthInWeiboApp " + request->className());
        if (login->shouldShowWebViewForAuthIfCannotSSO)
            return presentPage(std::make_unique<WBAuthorizeWebViewController>(login));
        logEvent("Don't use Weibo Auth Webview");
        return offerInstallation(request);
    }
    if (const auto share = dynamic_pointer_cast<WBSendMessageToWeiboRequest>(request)) {
        logEvent(" CanNotShareInWeiboApp " + request->className());
        if (share->shouldShowComposerIfCannotShareInWBApp)
            return presentPage(std::make_unique<WBComposerWebViewController>(share));
        logEvent("Don't use Weibo client Composer");
        return offerInstallation(request);
    }
    if (const auto invitation = dynamic_pointer_cast<WBAppRecommendRequest>(request)) {
        logEvent(" CanNotShareInWeiboApp " + request->className());
        return presentPage(std::make_unique<WBAppRecommendWebViewController>(invitation));
    }
    return std::nullopt;
}

/// As above; nothing for a request that the Weibo application should get.
std::optional<bool> serveLocally(const std::shared_ptr<WBBaseRequest> &request) {
    if (!request->canHandleByWeiboClientApp() || !WeiboClient::isCanSSOAndShareInWeiboApp()) {
        if (const std::optional<bool> served = fallBack(request))
            return served;
    }
    if (dynamic_pointer_cast<WBAuthorizeRequest>(request) ||
        dynamic_pointer_cast<WBSendMessageToWeiboRequest>(request) ||
        WeiboClient::isCanPayInWeiboApp())
        return std::nullopt;
    WeiboClient::directlySendResponseToCurrentApp(request->makeResponse(WBStatusCode::Unsupported));
    return true;
}

void receiveRequest(const QString &id, WeiboClientDelegate *delegate) {
    const auto request = WBBaseRequest::objectFromPasteboardWithID(id);
    if (!request)
        return;
    if (const Complaint complaint = request->validateAfterReceive()) {
        logEvent(QString("didReceiveUnSupportedRequest error : %1 (%2)")
                     .arg(*complaint, request->className()));
        return WeiboClient::didReceiveUnSupportedRequest(*request);
    }
    logEvent("didReceiveWeiboRequest " + request->className());
    if (delegate)
        delegate->didReceiveWeiboRequest(request);
}

Complaint refusalToReceive(const WBBaseResponse &response) {
    if (const Complaint complaint = response.validateAfterReceive())
        return complaint;
    const bool isLocal = expected().localResponses.remove(response.responseID.value_or(""));
    const bool wasAskedFor = response.requestID && expected().requests.remove(*response.requestID);
    if (response.carriesToken() && !isLocal && !wasAskedFor)
        return "the response answers no request of this application";
    return std::nullopt;
}

void receiveResponse(const QString &id, WeiboClientDelegate *delegate) {
    const auto response = WBBaseResponse::objectFromPasteboardWithID(id);
    if (!response)
        return;
    if (const Complaint complaint = refusalToReceive(*response)) {
        logEvent(QString("didReceiveUnSupportedResponse error : %1 (%2)")
                     .arg(*complaint, response->className()));
        return response->removeFromPasteboard();
    }
    logEvent("didReceiveWeiboResponse " + response->className());
    if (response->statusCode == WBStatusCode::Unsupported) {
        logEvent("将询问是否打开微博客户端程序更新");
        return InstallWeiboAppAlert::alertWithTransferObject(response, true);
    }
    if (delegate)
        delegate->didReceiveWeiboResponse(response);
    response->removeFromPasteboard();
}

} // namespace

bool WeiboClient::sendRequest(const std::shared_ptr<WBBaseRequest> &request) {
    if (!canAccessPrivatePasteboard() && request->requestID && request->userInfo())
        requestUserInfoCache().insert(*request->requestID, *request->userInfo());
    request->app = WeiboHostApp::currentApp();
    return openAppWithTransferObject(request);
}

bool WeiboClient::sendResponse(const std::shared_ptr<WBBaseResponse> &response) {
    response->app = WeiboHostApp::currentApp();
    return openAppWithTransferObject(response);
}

bool WeiboClient::openAppWithTransferObject(const std::shared_ptr<WBDataTransferObject> &object) {
    debugLog("WeiboClient openAppWithTransferObject");
    if (const Complaint refusal = refusalToSend(*object)) {
        debugLog(QString("WeiboClient send %1 error : %2").arg(object->className(), *refusal));
        return false;
    }
    if (!publish(*object))
        return false;
    // Asking the desktop for the Weibo application's level is not free, and only the log needs it.
    debugLog([] {
        return "WeiboAppSupportSDKVersion " + getWeiboAppSupportMaxSDKVersion().value_or("(null)");
    });

    if (const auto request = dynamic_pointer_cast<WBBaseRequest>(object)) {
        if (request->requestID)
            expected().requests.insert(*request->requestID);
        if (const std::optional<bool> served = serveLocally(request))
            return *served;
    }
    debugLog(QString("WeiboClient sending %1 bundleID=(%2)")
                 .arg(object->className(), object->app->bundleID.value_or("(null)")));
    return platform::openUrl(object->openWeiboAppScheme());
}

bool WeiboClient::handleOpenURL(const RawUrl &url, WeiboClientDelegate *delegate) {
    // The URL may be another client's, with a token in its query.
    debugLog("WeiboClient handleOpenURL " + url.withoutSecrets());
    if (!url.text().startsWith(callbackSchemePrefix()))
        return false;
    const Text id = queryValueWithName("id", url.text());
    const PasteboardReading reading;
    if (id && url.host() == "request")
        receiveRequest(*id, delegate);
    else if (id && url.host() == "response")
        receiveResponse(*id, delegate);
    return true;
}

void WeiboClient::directlySendResponseToCurrentApp(
    const std::shared_ptr<WBBaseResponse> &response) {
    response->app = WeiboHostApp::currentApp();
    if (!publish(*response))
        return;
    expected().localResponses.insert(response->responseID.value_or(""));
    const RawUrl url = response->open3rdAppSchemeWithAppKey(response->app->appKey.value_or(""));
    platform::callLater([url] { platform::deliverUrl(url, "com.sina.weibo"); });
}

void WeiboClient::didReceiveUnSupportedRequest(const WBBaseRequest &request) {
    const auto response = std::make_shared<WBBaseResponse>();
    response->app = request.app;
    response->statusCode = WBStatusCode::Unsupported;
    response->requestID = request.requestID;
    platform::callAfter(kUnsupportedAnswerDelay,
                        [response] { WeiboClient::openAppWithTransferObject(response); });
}

bool WeiboClient::canAccessPrivatePasteboard() {
    return platform::integerValue(platform::systemVersion()) < 7;
}

platform::Pasteboard WeiboClient::pasteboardWithName(const QString &name) {
    return canAccessPrivatePasteboard() ? platform::Pasteboard::named(name)
                                        : platform::Pasteboard::general();
}

void WeiboClient::removePasteboardWithName(const QString &name) {
    if (canAccessPrivatePasteboard())
        pasteboardWithName(name).remove();
    else
        pasteboardWithName(name).clear();
}

QHash<QString, QVariantMap> &WeiboClient::requestUserInfoCache() {
    static auto *cache = new QHash<QString, QVariantMap>;
    return *cache;
}

} // namespace weibo
