#include "weibo/api/http_request.h"

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/net/cookie_store.h"
#include "platform/net/multipart.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "weibo/json/codec.h"
#include "weibo/weibo_client.h"

namespace weibo {
namespace {

using platform::HttpResponse;
using platform::Result;

constexpr double kTimeout = 180;
const QByteArray kBoundary = "642afbefcfmmwunizoxe95eehylb136l83mhzuoqqqly9ir";
const QByteArray kMultipartType = "multipart/form-data; boundary=" + kBoundary;
const QByteArray kGuestCookie = "SUB";

QVariantMap withSignature(QVariantMap params) {
    const Text aid = WeiboClient::getWeiboAid();
    const Text appKey = WeiboClient::registeredAppKey();
    const QString timestamp = QString::number(qint64(platform::now()));
    platform::insertIfPresent(params, "aid", aid);
    params.insert("oauth_timestamp", timestamp);
    for (const char *token : {"refresh_token", "phone", "access_token"}) {
        if (!appKey || !params.contains(token))
            continue;
        params.insert("oauth_sign",
                      shortSignature(aid.value_or("") + parameterText(params.value(token)) +
                                     *appKey + platform::setting("weibo/api_salt") + timestamp));
        break;
    }
    return params;
}

QVariantMap withToken(QVariantMap params, const Text &token, bool isGuest) {
    if (isGuest) {
        QNetworkCookie cookie(kGuestCookie, token.value_or("").toUtf8());
        cookie.setDomain(platform::setting("weibo/cookie_domain"));
        cookie.setPath("/");
        platform::CookieStore::shared().insertCookie(cookie);
    } else {
        WBHttpRequest::cleanSubCookies();
        params.insert("access_token", token.value_or(""));
    }
    return params;
}

} // namespace

// The service takes a body of texts that ends in a delimiter, not in the closing one.
QByteArray WBHttpRequest::postBodyHasRawData(const QVariantMap &params, bool &hasRawData) {
    const QByteArray delimiter = "--" + kBoundary + "\r\n";
    QByteArray body = delimiter;
    QByteArrayList files;
    for (const auto &[name, value] : params.asKeyValueRange()) {
        const QByteArray disposition =
            "Content-Disposition: form-data; name=\"" + platform::multipartHeaderText(name) + '"';
        if (!platform::isFileParameter(value)) {
            body += disposition + "\r\n\r\n";
            appendUTF8Body(body, parameterText(value));
            body += "\r\n" + delimiter;
            continue;
        }
        const auto image = platform::valueAs<QImage>(value);
        files.append(disposition + "; filename=\"file\"\r\nContent-Type: " +
                     (image ? "image/png" : "content/unknown") +
                     "\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                     (image ? platform::encodePng(*image) : value.toByteArray()));
    }
    hasRawData = !files.isEmpty();
    if (hasRawData)
        body += files.join("\r\n" + delimiter) + "\r\n--" + kBoundary + "--\r\n";
    return body;
}

namespace {

Result<QVariant> decodeReply(const HttpResponse &response) {
    const QVariant reply = variantFromJSONData(response.body);
    if (!reply.isValid())
        return platform::failure(platform::urlError(platform::UrlError::BadServerResponse));
    const QVariantMap fields = reply.toMap();
    if (!fields.contains("error"))
        return reply;
    return platform::failure({parameterText(fields.value("error")),
                              platform::integerOf(fields.value("error_code")), fields});
}

} // namespace

WBHttpRequest::WBHttpRequest(QString url, const QString &httpMethod, QVariantMap params)
    : url(std::move(url)),
      httpMethod(httpMethod == "get" || httpMethod == "post" ? httpMethod.toUpper() : httpMethod),
      params(std::move(params)) {}

WBHttpRequest::Pointer WBHttpRequest::requestWithURL(const QString &url, const QString &httpMethod,
                                                     const QVariantMap &params,
                                                     WBHttpRequestDelegate *delegate,
                                                     const QString &tag) {
    const Pointer request(new WBHttpRequest(url, httpMethod, withSignature(params)));
    request->connect(delegate, tag);
    return request;
}

WBHttpRequest::Pointer WBHttpRequest::requestWithURL(const QString &url, const QString &httpMethod,
                                                     const QVariantMap &params,
                                                     platform::SerialQueue *queue, Handler done) {
    const Pointer request(new WBHttpRequest(url, httpMethod, withSignature(params)));
    request->connectOnQueue(queue, std::move(done));
    return request;
}

WBHttpRequest::Pointer WBHttpRequest::requestWithAccessToken(const Text &token, const QString &url,
                                                             const QString &httpMethod,
                                                             const QVariantMap &params,
                                                             WBHttpRequestDelegate *delegate,
                                                             const QString &tag, bool isGuest) {
    return requestWithURL(url, httpMethod, withToken(params, token, isGuest), delegate, tag);
}

WBHttpRequest::Pointer WBHttpRequest::requestWithAccessToken(const Text &token, const QString &url,
                                                             const QString &httpMethod,
                                                             const QVariantMap &params,
                                                             platform::SerialQueue *queue,
                                                             Handler done, bool isGuest) {
    return requestWithURL(url, httpMethod, withToken(params, token, isGuest), queue, done);
}

QString WBHttpRequest::serializeURL(const QString &base, const QVariantMap &params,
                                    const QString &httpMethod) {
    QVariantMap texts;
    for (const auto &[name, value] : params.asKeyValueRange()) {
        if (!platform::isFileParameter(value))
            texts.insert(name, value);
        else if (httpMethod == "GET")
            platform::log("can not use GET to upload a file");
    }
    return serializeURLString(base, texts);
}

void WBHttpRequest::cleanSubCookies() {
    auto &store = platform::CookieStore::shared();
    for (const QNetworkCookie &cookie : store.allCookies()) {
        if (cookie.name() == kGuestCookie &&
            cookie.domain() == platform::setting("weibo/cookie_domain"))
            store.deleteCookie(cookie);
    }
}

void WBHttpRequest::disconnect() {
    delegate = nullptr;
    m_task.abandon();
}

platform::HttpRequest WBHttpRequest::prepare() const {
    platform::HttpRequest request{.method = httpMethod.toUtf8(),
                                  .url = serializeURL(url, params, httpMethod),
                                  .timeout = kTimeout};
    if (httpMethod == "POST") {
        bool hasRawData = false;
        request.body = postBodyHasRawData(params, hasRawData);
        if (hasRawData)
            request.headers.set("Content-Type", kMultipartType);
    }
    setHttpHeaderForRequest(request);
    return request;
}

void WBHttpRequest::send(platform::HttpCompletion done) {
    const auto responded = [self = shared_from_this()](const HttpResponse &head) {
        cleanSubCookies();
        if (WBHttpRequestDelegate *receiver = self->delegate.get())
            receiver->didReceiveResponse(*self, head);
    };
    const auto ended = [done](Result<HttpResponse> response) {
        if (!response)
            cleanSubCookies();
        done(std::move(response));
    };
    m_task = platform::sendHttp(prepare(), nullptr, ended, {.responded = responded});
}

void WBHttpRequest::connect(WBHttpRequestDelegate *receiver, const QString &label) {
    delegate = receiver;
    tag = label;
    send([self = shared_from_this()](const Result<HttpResponse> &response) {
        if (!response)
            return self->failedWithError(response.error());
        self->handleResponseData(response->body);
    });
}

void WBHttpRequest::failedWithError(const platform::Error &error) {
    if (WBHttpRequestDelegate *receiver = delegate.get())
        receiver->didFailWithError(*this, error);
}

void WBHttpRequest::handleResponseData(const QByteArray &data) {
    if (WBHttpRequestDelegate *receiver = delegate.get())
        receiver->didFinishLoadingWithDataResult(*this, data);
    // The first may have let go of the delegate.
    if (WBHttpRequestDelegate *remaining = delegate.get())
        remaining->didFinishLoadingWithResult(*this, QString::fromUtf8(data));
}

void WBHttpRequest::connectOnQueue(platform::SerialQueue *queue, Handler done) {
    send([self = shared_from_this(), queue, done](const Result<HttpResponse> &response) {
        if (!done)
            return;
        const auto finish = [=] { done(*self, response.and_then(decodeReply)); };
        if (queue)
            queue->post(finish);
        else
            finish();
    });
}

WBHttpRequest::Pointer WBComposerHttpRequest::requestWithURL(const QString &url,
                                                             const QString &httpMethod,
                                                             const QVariantMap &params,
                                                             WBHttpRequestDelegate *delegate,
                                                             const QString &tag) {
    const std::shared_ptr<WBComposerHttpRequest> request(
        new WBComposerHttpRequest(url, httpMethod, params));
    request->connect(delegate, tag);
    return request;
}

void WBComposerHttpRequest::setHttpHeaderForRequest(platform::HttpRequest &request) const {
    request.headers.set("User-Agent", sdkUserAgent());
    request.headers.set("X-User-Agent", sdkUserAgent());
}

platform::HttpRequest WBComposerHttpRequest::prepare() const {
    platform::HttpRequest request{.method = httpMethod.toUtf8(), .url = url, .timeout = kTimeout};
    if (httpMethod == "POST") {
        bool hasRawData = false;
        request.body = postBodyHasRawData(params, hasRawData);
        request.headers.set("Content-Type", kMultipartType);
    }
    setHttpHeaderForRequest(request);
    return request;
}

QByteArray sdkUserAgent() {
    const QString model = platform::deviceModel();
    return QString("WeiboClient/%1 (%2; iOS %3; Scale/%4)")
        .arg(WeiboClient::getSDKVersion(), model.isEmpty() ? "null" : model,
             platform::systemVersion(), QString::number(double(platform::screenScale()), 'f', 2))
        .toUtf8();
}

} // namespace weibo
