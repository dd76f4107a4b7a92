#include "qq/net/tencent_request.h"

#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/net/multipart.h"
#include "platform/pictures/picture.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"

#include <QStringDecoder>

namespace qq {
namespace {

using Delegate = TencentRequestDelegate;

constexpr double kTimeoutSeconds = 60;
constexpr double kJpegQuality = 0.4;
constexpr int kUnspecifiedServerError = 10000;
constexpr char kBoundary[] = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";

QString textParameter(const QVariantMap &params, const QString &name) {
    return platform::valueAs<QString>(params.value(name)).value_or(QString());
}

platform::MultipartBody multipartBody(const QVariantMap &params) {
    platform::MultipartBody body(kBoundary);
    Query fields = toQuery(params);
    const QString fileName = fields.take("filename");
    for (const auto &[name, value] : fields.asKeyValueRange())
        body.addField(name, value.toUtf8());
    for (const auto &[name, value] : params.asKeyValueRange()) {
        if (!platform::isFileParameter(value))
            continue;
        const auto image = platform::valueAs<QImage>(value);
        body.addFile(name, fileName.isEmpty() ? "picture" : fileName, "image/jpeg",
                     image ? platform::encodeJpeg(*image, kJpegQuality) : value.toByteArray());
    }
    return body;
}

void addBody(platform::HttpRequest &request, const QVariantMap &params) {
    if (std::ranges::any_of(params, platform::isFileParameter)) {
        const platform::MultipartBody body = multipartBody(params);
        request.headers.set("Content-Type", body.contentType());
        request.body = body.bytes();
        return;
    }
    if (!request.headers.value("Content-Type"))
        request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = joinQuery(toQuery(params), Escape::Strict).toUtf8();
}

tl::unexpected<platform::Error> serverError(qint64 code, const QVariantMap &userInfo) {
    return platform::failure({kTencentErrorDomain, code, userInfo});
}

} // namespace

Text serverText(const QByteArray &bytes) {
    if (Text text = platform::decodeUtf8(bytes))
        return text;
    QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? Text() : text;
}

std::shared_ptr<TencentRequest>
TencentRequest::getRequestWithParams(QVariantMap params, const QString &httpMethod,
                                     std::weak_ptr<Delegate> delegate, const QString &url) {
    auto request = std::make_shared<TencentRequest>();
    request->delegate = std::move(delegate);
    request->url = url;
    request->httpMethod = httpMethod;
    request->params = std::move(params);
    return request;
}

void TencentRequest::sendAndForget(QVariantMap params, const QString &httpMethod,
                                   const QString &url) {
    platform::sendHttp(getRequestWithParams(std::move(params), httpMethod, {}, url)->build(),
                       nullptr, [](const auto &) {});
}

QString TencentRequest::serializeURL(const QString &url, const QVariantMap &params,
                                     const QString &httpMethod) {
    if (httpMethod == "GET" && std::ranges::any_of(params, platform::isFileParameter))
        QQApiLog("can not use GET to upload a file");
    const QChar separator = platform::RawUrl(url).query() ? '&' : '?';
    return url + separator + joinQuery(toQuery(params), Escape::Strict);
}

platform::Result<QVariant> TencentRequest::parseJsonResponse(const QByteArray &body) {
    if (body == "true")
        return QVariantMap{{"result", "true"}};
    if (body == "false")
        return serverError(kUnspecifiedServerError,
                           {{"error_msg", "This operation can not be completed"}});

    const QVariant result = platform::parseJson(body).value_or(QVariant());
    const QVariantMap object = result.toMap();
    if (object.contains("error"))
        return serverError(kUnspecifiedServerError, object);
    if (object.contains("error_code"))
        return serverError(qint32(platform::integerOf(object["error_code"])), object);
    if (object.contains("error_msg") || object.contains("error_reason"))
        return serverError(kUnspecifiedServerError, object);
    return result;
}

TencentRequest::~TencentRequest() {
    cancel();
}

void TencentRequest::connect() {
    const auto self = shared_from_this();
    tell(delegate, &Delegate::requestLoading, *this);
    start(build());
}

void TencentRequest::connectWithRequest(platform::HttpRequest request) {
    const auto self = shared_from_this();
    tell(delegate, &Delegate::requestLoading, *this);
    start(std::move(request));
}

void TencentRequest::cancel() {
    if (!m_connection)
        return;
    m_connection->abandon();
    delegate.reset();
}

platform::HttpRequest TencentRequest::build() const {
    platform::HttpRequest request{.method = httpMethod.toUtf8(),
                                  .url = httpMethod == "GET" ? serializeURL(url, params) : url,
                                  .headers = {{"User-Agent", "TencentConnect"}},
                                  .timeout = kTimeoutSeconds};
    const QString skey = textParameter(params, "skey");
    const QString uin = textParameter(params, "uin");
    if (!skey.isEmpty() && !uin.isEmpty())
        request.headers.set("Cookie",
                            QString("_uin=%1;_oskey=%2;uin=%1;skey=%2;").arg(uin, skey).toUtf8());
    for (const auto &[name, value] : httpHeaders.asKeyValueRange())
        request.headers.set(name.toUtf8(), value.toUtf8());
    if (httpMethod == "POST")
        addBody(request, params);
    return request;
}

platform::HttpProgress TencentRequest::progressRelay() {
    struct Counts {
        qint64 sent = 0;
        qint64 received = 0;
        qint64 expected = -1;
    };
    const auto counts = std::make_shared<Counts>();
    // The exchange ends with this object, so `this` is alive whenever one of these starts.
    return {
        .sent =
            [this, counts](qint64 sent, qint64 total) {
                const qint64 step = sent - std::exchange(counts->sent, sent);
                tell(delegate, &Delegate::didSendBodyData, *shared_from_this(), step, sent, total);
            },
        .responded =
            [this, counts](const platform::HttpResponse &head) {
                counts->expected = head.headers.value("Content-Length").value_or("-1").toLongLong();
                tell(delegate, &Delegate::didReceiveResponse, *shared_from_this(), head);
            },
        .received =
            [this, counts](const QByteArray &body) {
                const qint64 step = body.size() - std::exchange(counts->received, body.size());
                tell(delegate, &Delegate::didWriteData, *shared_from_this(), step, body.size(),
                     counts->expected);
            }};
}

void TencentRequest::start(platform::HttpRequest request) {
    if (m_connection)
        m_connection->abandon();
    m_connection = platform::sendHttp(
        std::move(request), nullptr, [this](const auto &response) { finish(response); },
        progressRelay());
}

void TencentRequest::finish(const platform::Result<platform::HttpResponse> &response) {
    const auto self = shared_from_this();
    m_connection.reset();
    if (!response) {
        tell(delegate, &Delegate::didFailWithError, *this, response.error());
        return;
    }

    // The servers state their errors in the body, so the status is not looked at.
    tell(delegate, &Delegate::didLoadRawResponse, *this, response->body);
    if (!answers(delegate, &Delegate::didLoad) && !answers(delegate, &Delegate::didFailWithError))
        return;
    if (const auto result = parseJsonResponse(response->body))
        tell(delegate, &Delegate::didLoad, *this, *result, response->body);
    else
        tell(delegate, &Delegate::didFailWithError, *this, result.error());
}

} // namespace qq
