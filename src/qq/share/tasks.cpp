#include "qq/share/tasks.h"

#include "platform/data/text.h"
#include "platform/main_thread.h"
#include "platform/pictures/picture.h"
#include "platform/settings.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"
#include "qq/core/open_api_utility.h"
#include "qq/share/limits.h"
#include "qq/share/qq_api.h"

#include <deque>

namespace qq {
namespace {

constexpr double kPreviewSeconds = 5;
constexpr QSize kThumbnailSize(140, 140);
constexpr double kThumbnailQuality = 0.8;

/// The first is running, or about to.
std::deque<std::unique_ptr<QQApiTask>> &queue() {
    static auto *tasks = new std::deque<std::unique_ptr<QQApiTask>>;
    return *tasks;
}

} // namespace

void QQApiTask::postOnMainThread(std::unique_ptr<QQApiTask> task) {
    queue().push_back(std::move(task));
    if (queue().size() == 1)
        platform::callLater(startFirst);
}

void QQApiTask::startFirst() {
    if (!queue().empty())
        queue().front()->main();
}

void QQApiTask::finish() {
    // Later, because the task's own code is still on the stack.
    platform::callLater(this, [this] {
        if (queue().empty() || queue().front().get() != this)
            return;
        queue().pop_front();
        startFirst();
    });
}

QQApiPreviewTask::QQApiPreviewTask(std::shared_ptr<QQApiMessage> message)
    : m_message(std::move(message)) {}

QQApiURLObject *QQApiPreviewTask::link() const {
    return m_message ? dynamic_cast<QQApiURLObject *>(m_message->object.get()) : nullptr;
}

void QQApiPreviewTask::request(QVariantMap params, const QString &method, const QString &url,
                               TencentRequestDelegate delegate) {
    delegate.didFailWithError = [this](auto &, const auto &) { resendShareMessage(); };
    m_requestDelegate = std::make_shared<TencentRequestDelegate>(std::move(delegate));
    m_request =
        TencentRequest::getRequestWithParams(std::move(params), method, m_requestDelegate, url);
    m_request->connect();
    m_timeout.start(kPreviewSeconds, [this] { onTimeout(); });
}

void QQApiPreviewTask::onTimeout() {
    m_request.reset();
    resendShareMessage();
}

void QQApiPreviewTask::resendShareMessage() {
    const auto message = std::exchange(m_message, nullptr);
    if (!message)
        return;
    m_timeout.stop();
    m_request.reset();
    message->setAssociatedTask(this);
    QQApi::sendMessage(message);
    finish();
}

void QQApiTaskDownloadURLObjectPreviewData::main() {
    if (!link() || !link()->previewImageURL) {
        finish();
        return;
    }
    const auto takePicture = [this](TencentRequest &, const QByteArray &bytes) {
        // A preview over the limit would have the share refused, when it already counts as sent.
        if (bytes.size() <= kMaxPreviewBytes && !platform::decodeImage(bytes).isNull())
            link()->previewImageData = bytes;
        resendShareMessage();
    };
    request({}, "GET", link()->previewImageURL->text(), {.didLoadRawResponse = takePicture});
}

void QQApiTaskUploadURLObjectPreviewData::main() {
    if (!link() || !link()->previewImageData) {
        finish();
        return;
    }
    const QImage picture = platform::decodeImage(*link()->previewImageData);
    if (picture.isNull()) {
        link()->previewImageData.reset();
        resendShareMessage();
        return;
    }
    const auto takeAddress = [this](TencentRequest &, const QVariant &answer, const QByteArray &) {
        const QVariant address = answer.toMap().value("result").toMap().value("url");
        if (const Text text = platform::valueAs<QString>(address))
            link()->previewImageURL = platform::RawUrl(*text);
        resendShareMessage();
    };
    request({{"share_image",
              platform::encodeJpeg(thumbnail(picture, kThumbnailSize), kThumbnailQuality)}},
            "POST", platform::serviceAddress("qq/connect_cgi", "/qqconnectopen/upload_share_image"),
            {.didLoad = takeAddress});
}

QQApiTaskGetQQUinOnlineStatues::QQApiTaskGetQQUinOnlineStatues(
    QStringList uins, std::weak_ptr<QQShareClientDelegate> delegate)
    : m_uins(std::move(uins)), m_delegate(std::move(delegate)) {}

void QQApiTaskGetQQUinOnlineStatues::main() {
    const auto done = [this](const platform::Result<platform::HttpResponse> &response) {
        if (response) {
            const QString answer = platform::decodeUtf8(response->body).value_or("");
            QQApiLog("resultStr:" + answer);
            tell(m_delegate, &QQShareClientDelegate::isOnlineResponse,
                 QQOpenApiUtility::dictionaryWithReturnString(answer, m_uins));
        }
        finish();
    };
    platform::sendHttp({.url = QQOpenApiUtility::urlStringWithQQUinsArray(m_uins)}, this, done);
}

QImage thumbnail(const QImage &image, QSize limit) {
    if (image.isNull() || !limit.isValid())
        return {};
    if (image.width() <= limit.width() && image.height() <= limit.height())
        return image;

    // The hundredths keep rounding from leaving the fitted side a pixel short.
    const double factor = image.width() < image.height()
                              ? (limit.width() + 0.01) / (image.width() + 0.01)
                              : (limit.height() + 0.01) / (image.height() + 0.01);
    const QImage fitted =
        factor < 1 ? image.scaled(int(image.width() * factor), int(image.height() * factor),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   : image;
    const QSize size = fitted.size().boundedTo(limit);
    return fitted.copy((fitted.width() - size.width()) / 2, (fitted.height() - size.height()) / 2,
                       size.width(), size.height());
}

} // namespace qq
