#include "qq/login/qq_oauth.h"

#include "platform/main_thread.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"
#include "qq/core/errors.h"
#include "qq/net/data_report.h"
#include "qq/screens/ui_kit.h"

namespace qq {
namespace {

using Delegate = TencentSessionDelegate;
using platform::serviceAddress;

constexpr qint64 kMaxHeadPicturePoints = 3264 * 2448;
constexpr qsizetype kMaxHeadPicturePngBytes = 100 << 10;
constexpr double kHeadPictureQuality = 0.5;
constexpr double kCloseDelaySeconds = 0.1;

enum Trait { Counted = 1, ConvertsAnswer = 2, RelaysProgress = 4 };

void convert(APIResponse &response) {
    if (response.retCode == APIResponse::kAnswered)
        TCErrorUtil::apiResponseConvert(response);
}

} // namespace

QString QQOAuth::stringByTCReplacingHtmlEscapes(QString text) {
    constexpr std::pair<const char *, const char *> kEscapes[] = {{"\\n", "\n"},  {"&#92;", "\\"},
                                                                  {"&#39;", "'"}, {"&quot;", "\""},
                                                                  {"&lt;", "<"},  {"&gt;", ">"}};
    for (const auto &[escape, character] : kEscapes)
        text.replace(escape, character);
    return text;
}

struct QQOAuth::Operation {
    const char *method;
    const char *path;
    /// Null for an answer that is not the delegate's business.
    SessionAnswer answer;
    int traits = 0;
};

bool QQOAuth::getUserInfo() {
    return fetchUserInfo(true);
}

bool QQOAuth::getListAlbum() {
    return perform({"GET", "photo/list_album", &Delegate::getListAlbumResponse});
}

bool QQOAuth::getListPhotoWithParams(const QVariantMap &params) {
    return perform({"GET", "photo/list_photo", &Delegate::getListPhotoResponse}, params);
}

bool QQOAuth::addShareWithParams(const QVariantMap &params) {
    return perform({"POST", "share/add_share", &Delegate::addShareResponse, Counted}, params);
}

bool QQOAuth::uploadPicWithParams(const QVariantMap &params) {
    return perform(
        {"POST", "photo/upload_pic", &Delegate::uploadPicResponse, Counted | RelaysProgress},
        params);
}

bool QQOAuth::addAlbumWithParams(const QVariantMap &params) {
    return perform({"POST", "photo/add_album", &Delegate::addAlbumResponse}, params);
}

bool QQOAuth::addOneBlogWithParams(const QVariantMap &params) {
    return perform({"POST", "blog/add_one_blog", &Delegate::addOneBlogResponse}, params);
}

bool QQOAuth::checkPageFansWithParams(const QVariantMap &params) {
    return perform({"GET", "user/check_page_fans", &Delegate::checkPageFansResponse}, params);
}

bool QQOAuth::addTopicWithParams(const QVariantMap &params) {
    return perform({"POST", "shuoshuo/add_topic", &Delegate::addTopicResponse, Counted}, params);
}

bool QQOAuth::getVipInfo() {
    return perform({"GET", "user/get_vip_info", &Delegate::getVipInfoResponse, ConvertsAnswer});
}

bool QQOAuth::getVipRichInfo() {
    return perform(
        {"GET", "user/get_vip_rich_info", &Delegate::getVipRichInfoResponse, ConvertsAnswer});
}

bool QQOAuth::matchNickTips(const QVariantMap &params) {
    return perform(
        {"GET", "friends/match_nick_tips_weibo", &Delegate::matchNickTipsResponse, ConvertsAnswer},
        params);
}

bool QQOAuth::getIntimateFriends(const QVariantMap &params) {
    return perform({"GET", "friends/get_intimate_friends_weibo",
                    &Delegate::getIntimateFriendsResponse, ConvertsAnswer},
                   params);
}

bool QQOAuth::setUserHeadpic(const QVariantMap &params,
                             std::unique_ptr<views::ViewController> *controller) {
    if (!hasCredentials())
        return false;
    const QImage image = params.value("pic").value<QImage>();
    const QSizeF size = image.deviceIndependentSize();
    if (image.isNull() || size.width() * size.height() > kMaxHeadPicturePoints) {
        QQApiLog("Image must be small than (3264 * 2448)");
        APIResponse refusal =
            TCErrorUtil::apiResponseFromErrorCode(OpenSDKError::HeadPictureTooLarge);
        refusal.retCode = APIResponse::kFailed;
        tell(m_delegate, &Delegate::setUserHeadpicResponse, refusal);
        return true;
    }

    if (!hasContent(userNick))
        fetchUserInfo(false);
    if (!m_headImageDelegate)
        m_headImageDelegate = std::make_shared<SetHeadImageDelegate>(
            SetHeadImageDelegate{.didFinishedSetUserLocalPic =
                                     std::bind_front(&QQOAuth::didFinishedSetUserLocalPic, this),
                                 .didCancelled = [this](auto) { closeHeadPictureSoon(); }});
    const HeadPicture picture{image, params.value("filename").toString(), userNick};
    if (!controller)
        return uiKit().popSetHeadImageViewWnd(m_headImageDelegate, picture);
    *controller = uiKit().getHeadImageViewController(m_headImageDelegate, picture);
    return true;
}

std::optional<int> QQOAuth::didFinishedSetUserLocalPic(const QImage &image,
                                                       const QString &fileName) {
    QByteArray bytes = image.isNull() ? QByteArray() : platform::encodePng(image);
    if (bytes.isEmpty())
        return std::nullopt;
    if (bytes.size() > kMaxHeadPicturePngBytes)
        bytes = platform::encodeJpeg(image, kHeadPictureQuality);
    return start({"POST", "user/set_user_face", &Delegate::setUserHeadpicResponse,
                  Counted | ConvertsAnswer | RelaysProgress},
                 {{"picture", bytes}, {"filename", fileName.isEmpty() ? "qqPic" : fileName}},
                 [this](const APIResponse &answer) { uiKit().setViewControllerResponse(answer); });
}

bool QQOAuth::sendAPIRequest(const std::shared_ptr<TCAPIRequest> &request,
                             std::weak_ptr<TCAPIRequestDelegate> callback) {
    if (!request || !hasCredentials() || !request->tryLoad())
        return false;
    const QString method = request->method().toUpper();
    if (request->apiURL().isEmpty() || (method != "GET" && method != "POST"))
        return false;

    APIBase &call = makeCall(method, [request](APIResponse response) {
        convert(response);
        request->didResponse(response);
    });
    call.openUrl(request->apiURL(), m_accessToken, m_openId, m_appId, request->params);
    call.cgiRequest = request;
    const QString key = QString::number(call.seq());
    request->attach(key, platform::guarded(this, [this, key] { cancelWithRequestKey(key); }),
                    std::move(callback));
    return true;
}

std::shared_ptr<TCAPIRequest>
QQOAuth::cgiRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                           std::weak_ptr<TCAPIRequestDelegate> callback) {
    auto request = std::make_shared<TCAPIRequest>(url, method);
    request->params = params;
    return sendAPIRequest(request, std::move(callback)) ? request : nullptr;
}

bool QQOAuth::cancel(const QVariant &userData) {
    for (const auto &[seq, call] : m_apiRequests) {
        if (call->userData() == userData) {
            cancelWithRequestKey(QString::number(seq));
            return true;
        }
    }
    return false;
}

void QQOAuth::cancelAllAPIRequest() {
    for (const auto &[seq, call] : m_apiRequests)
        call->cancel();
}

void QQOAuth::cancelWithRequestKey(const QString &key) {
    if (const auto entry = m_apiRequests.extract(key.toInt()))
        entry.mapped()->cancel();
}

void QQOAuth::deleteAPIRequestBySeq(const QString &key) {
    m_apiRequests.erase(key.toInt());
}

std::shared_ptr<TencentRequest> QQOAuth::requestWithParams(QVariantMap params,
                                                           RequestDelegate delegate) {
    if (!params.contains("method")) {
        QQApiLog("API Method must be specified");
        return nullptr;
    }
    const QString path = params.take("method").toString();
    return requestWithMethodName(path, std::move(params), "GET", std::move(delegate));
}

std::shared_ptr<TencentRequest> QQOAuth::requestWithMethodName(const QString &path,
                                                               QVariantMap params,
                                                               const QString &httpMethod,
                                                               RequestDelegate delegate) {
    return openUrl(serviceAddress("qq/open_api", path), std::move(params), httpMethod,
                   std::move(delegate));
}

std::shared_ptr<TencentRequest> QQOAuth::requestWithGraphPath(const QString &path,
                                                              RequestDelegate delegate,
                                                              QVariantMap params,
                                                              const QString &httpMethod) {
    return requestWithMethodName("oauth2.0/" + path, std::move(params), httpMethod,
                                 std::move(delegate));
}

std::shared_ptr<TencentRequest> QQOAuth::openUrl(const QString &url, QVariantMap params,
                                                 const QString &httpMethod,
                                                 RequestDelegate delegate) {
    params.insert("format", "json");
    platform::insertIfPresent(params, "oauth_consumer_key", m_appId);
    if (isSessionValid())
        platform::insertIfPresent(params, "access_token", m_accessToken);
    platform::insertIfPresent(params, "openid", m_openId);

    const auto request = m_request = TencentRequest::getRequestWithParams(
        std::move(params), httpMethod, std::move(delegate), url);
    request->connect();
    return request;
}

APIBase &QQOAuth::makeCall(const QString &method, Responder respond, bool relaysProgress) {
    // The delegate that is asked about a missing permission may destroy the session.
    APIBase::Target target{
        .respond = platform::guarded(this,
                                     [this, respond](const APIResponse &response) {
                                         if (m_apiRequests.erase(response.seq))
                                             respond(response);
                                     }),
        .mayReportMissingPermission =
            [this](const QString &missing) { return tencentNeedPerformIncrAuth({missing}); },
        .forget = platform::guarded(this, [this](int seq) { m_apiRequests.erase(seq); })};
    if (relaysProgress)
        target.didSendBodyData = [this](APIBase &call, qint64 bytes, qint64 total,
                                        qint64 expected) {
            tell(m_delegate, &Delegate::didSendBodyData, *this, bytes, total, expected,
                 QVariant(call.userData()));
        };
    auto call = std::make_unique<APIBase>(std::move(target), method);
    const int seq = call->seq();
    return *(m_apiRequests[seq] = std::move(call));
}

// `observe` sees the answer before the delegate does, and as the server sent it.
std::optional<int> QQOAuth::start(const Operation &operation, const QVariantMap &params,
                                  Responder observe) {
    if (!hasCredentials())
        return std::nullopt;
    const auto respond = [this, operation, observe](APIResponse response) {
        if (observe)
            observe(response);
        if (operation.traits & ConvertsAnswer)
            convert(response);
        if (operation.answer)
            tell(m_delegate, operation.answer, response);
    };
    APIBase &call = makeCall(operation.method, respond, operation.traits & RelaysProgress);
    const QString path = operation.path;
    if (hasContent(m_uin) && hasContent(skey))
        call.openUrlBySkey(serviceAddress("qq/open_api_plain", "api/" + path), skey, m_uin, m_appId,
                           params);
    else
        call.openUrl(serviceAddress("qq/open_api", path), m_accessToken, m_openId, m_appId, params);
    if (operation.traits & Counted)
        TCDataReport::metricsReportApi(path);
    return call.seq();
}

bool QQOAuth::perform(const Operation &operation, const QVariantMap &params, Responder observe) {
    return start(operation, params, std::move(observe)).has_value();
}

bool QQOAuth::fetchUserInfo(bool forDelegate) {
    const auto takeNick = [this, forDelegate](const APIResponse &response) {
        const Text nick = platform::valueAs<QString>(response.jsonResponse.value("nickname"));
        if (!nick)
            return;
        userNick = stringByTCReplacingHtmlEscapes(*nick);
        if (!forDelegate)
            uiKit().setViewControllerData({{"nick", *userNick}});
    };
    return perform(
        {"GET", "user/get_simple_userinfo", forDelegate ? &Delegate::getUserInfoResponse : nullptr},
        {}, takeNick);
}

void QQOAuth::closeHeadPictureSoon() {
    m_closeTimer.start(kCloseDelaySeconds, [this] {
        const QPointer self(this);
        tell(m_delegate, &Delegate::doCloseViewController, *this,
             uiKit().headImageViewController());
        if (self)
            uiKit().doClose();
    });
}

} // namespace qq
