#include "qq/share/upload.h"

#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/net/multipart.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/data_report.h"

namespace qq {
namespace {

constexpr double kDefaultQuality = 0.4;
constexpr int kDefaultTimeout = 90;
constexpr int kShortestTimeout = 30;
constexpr int kLongestTimeout = 300;
constexpr int kHttpOk = 200;
const QByteArray kBoundary = "cC1122iAaB0xlJc";

constexpr int kNothingToSend = -8001;
constexpr int kEmptyAnswer = -8002;
constexpr int kAnswerNotJson = -8003;

QString codeAndMessage(const platform::Error &error) {
    return QString::number(error.code) + ", msg = " + error.description();
}

} // namespace

QQOpenUpload &QQOpenUpload::instance() {
    static auto *uploader = new QQOpenUpload;
    return *uploader;
}

void QQOpenUpload::postUploadImage() {
    resetPost();
    uploadImageData = compressImage();
    if (uploadImageData->isEmpty()) {
        QQApiLog("httpPost failed, file data is empty");
        fail(kNothingToSend, "upload data empty");
        return;
    }
    httpPost();
}

void QQOpenUpload::resetPost() {
    m_httpCode = kHttpOk;
}

bool QQOpenUpload::isGif(const QByteArray &bytes) {
    return bytes.size() >= 4 && bytes.startsWith("GIF");
}

void QQOpenUpload::httpPost() {
    m_connection.abandon();
    const QString url = getUploadCGIBaseURL();
    platform::HttpRequest request{
        .method = "POST",
        .url = url,
        .headers = {{"Host", platform::RawUrl(url).host().toUtf8()},
                    {"Content-Type", platform::MultipartBody(kBoundary).contentType()}},
        .body = packPostBody(prePareParams()),
        .timeout = double(getTimeoutValue())};
    const auto noteStatus = [this](const platform::HttpResponse &head) {
        m_httpCode = head.status;
        if (head.status != kHttpOk)
            QQApiLog(QString("httpStatusCode = %1").arg(head.status));
    };
    m_connection = platform::sendHttp(std::move(request), nullptr,
                                      [this](const auto &response) { finish(response); },
                                      {.responded = noteStatus});
}

void QQOpenUpload::cancelUpload() {
    m_connection.abandon();
    uploadDelegate.reset();
    uploadImageData.reset();
    uploadDict.clear();
}

QByteArray QQOpenUpload::compressImage() const {
    const QByteArray bytes = uploadImageData.value_or(QByteArray());
    const QImage image = isGif(bytes) ? QImage() : platform::decodeImage(bytes);
    if (image.isNull())
        return bytes;

    const double quality = platform::doubleValue(uploadDict.value("quality"));
    QByteArray compressed =
        platform::encodeJpeg(image, quality > 0 && quality <= 1 ? quality : kDefaultQuality);
    if (compressed.isEmpty())
        compressed = platform::encodePng(image);
    if (!compressed.isEmpty())
        return compressed;
    QQApiLog("openSDK Upload Fate error: ImageData is nil after compressed in JPEG/PNG format!");
    return bytes;
}

QString QQOpenUpload::getUploadCGIBaseURL() const {
    const QString chosen = platform::percentDecode(uploadDict.value("url")).value_or("");
    return chosen.startsWith("http")
               ? chosen
               : platform::serviceAddress("qq/share_cgi",
                                          "/cgi-bin/qconn_share/upload_share_image");
}

int QQOpenUpload::getTimeoutValue() const {
    const qint64 chosen = platform::integerValue(uploadDict.value("timeout"));
    return chosen >= kShortestTimeout && chosen <= kLongestTimeout ? int(chosen) : kDefaultTimeout;
}

Query QQOpenUpload::prePareParams() const {
    Query fields{{"appid", appId.value_or("")},
                 {"openid", openId.value_or("")},
                 {"accesstoken", accessToken.value_or("")}};
    setIfPresent(fields, "upload_opts", valueIn(uploadDict, "upload_opts"));
    fields.insert(TcApiTool::SDKInfo());
    return fields;
}

QByteArray QQOpenUpload::packPostBody(const Query &fields) const {
    platform::MultipartBody body(kBoundary);
    for (const auto &[name, value] : fields.asKeyValueRange())
        body.addField(name, value.toUtf8());
    // The doubled suffix, the type's spelling and the missing last line break are the server's.
    const QString fileName =
        openId.value_or("") + '_' + QString::number(m_nextUploadId) + "_image.jpg.jpg";
    body.addFile("share_image", fileName, "image/jpg", uploadImageData.value_or(QByteArray()));
    return body.bytes().trimmed();
}

void QQOpenUpload::finish(const platform::Result<platform::HttpResponse> &response) {
    if (!response) {
        QQApiLog("http post image failed, didFailWithError, code = " +
                 codeAndMessage(response.error()));
        fail(response.error().code, response.error().description());
        return;
    }
    if (response->body.isEmpty()) {
        fail(kEmptyAnswer, "upload error response");
        return;
    }
    const auto answer = platform::parseJson(response->body);
    if (!answer) {
        QQApiLog("errcode = " + codeAndMessage(answer.error()));
        fail(kAnswerNotJson, "upload error json");
        return;
    }
    tell(uploadDelegate, &QQOpenUploadDelegate::onQQOpenUploadResult, result(*answer));
    const QVariant code = answer->toMap().value("retcode");
    const bool accepted = code.isValid() && platform::integerOf(code) == 0;
    TCDataReport::cgiStatisticReport(accepted ? 0 : 1, StatisticKind::Upload);
}

QVariantMap QQOpenUpload::getResultDict(qint64 code, const QString &message) const {
    if (code != 0)
        TCDataReport::cgiStatisticReport(1, StatisticKind::Upload);
    return result(QVariantMap{{"retcode", QString::number(code)},
                              {"msg", message},
                              {"httpcode", QString::number(m_httpCode)}});
}

void QQOpenUpload::fail(qint64 code, const QString &message) {
    tell(uploadDelegate, &QQOpenUploadDelegate::onQQOpenUploadResult, getResultDict(code, message));
}

QVariantMap QQOpenUpload::result(const QVariant &data) const {
    QVariantMap result{{"data", data}};
    platform::insertIfPresent(result, "context", valueIn(uploadDict, "context"));
    return result;
}

} // namespace qq
