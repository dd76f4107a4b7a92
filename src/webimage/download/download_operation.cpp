#include "webimage/download/download_operation.h"

#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "webimage/image/decoding.h"
#include "webimage/manager.h"

#include <QThread>
#include <QUrl>

namespace webimage {
namespace {

using platform::HttpResponse;
using platform::Result;
using Self = WebImageDownloaderOperation;

constexpr int kNotModified = 304;
constexpr int kFirstFailureStatus = 400;

DownloadResult failed(const QString &domain, const QString &description) {
    return {.error = platform::makeError(domain, 0, description)};
}

// Each running download has a worker to itself, so that nothing one download's callbacks do can
// hold up another. Starting a thread costs more than a small image takes to decode, so a download
// that has finished hands its worker on instead of ending it; a few are kept for the next burst.
class Workers {
public:
    static Workers &shared() {
        static auto *workers = new Workers;
        return *workers;
    }

    std::shared_ptr<platform::SerialQueue> lease() {
        const std::lock_guard lock(m_mutex);
        if (m_idle.empty())
            return std::make_shared<platform::SerialQueue>("WebImageDownload");
        auto worker = std::move(m_idle.back());
        m_idle.pop_back();
        return worker;
    }

    /// Queued behind the download's own jobs, so that they have all run when the next one starts.
    void giveBack(const std::shared_ptr<platform::SerialQueue> &worker) {
        worker->post([this, worker] {
            const std::lock_guard lock(m_mutex);
            if (m_idle.size() < m_kept)
                m_idle.push_back(worker);
        });
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<platform::SerialQueue>> m_idle;
    const size_t m_kept = size_t(std::max(8, 2 * QThread::idealThreadCount()));
};

} // namespace

WebImageDownloaderOperation::WebImageDownloaderOperation(platform::HttpRequest request,
                                                         DownloadOptions options,
                                                         Callbacks callbacks)
    : m_request(std::move(request)), m_options(options), m_callbacks(std::move(callbacks)) {
    m_request.usesCache = options.testFlag(DownloadOption::UseURLCache);
    m_request.handlesCookies = options.testFlag(DownloadOption::HandleCookies);
    m_request.allowsInvalidCertificates =
        options.testFlag(DownloadOption::AllowInvalidCertificates);
}

void WebImageDownloaderOperation::start() {
    std::unique_lock lock(m_mutex);
    if (m_state != State::Created)
        return;
    if (m_cancelled) {
        lock.unlock();
        return done();
    }
    m_state = State::Executing;
    m_worker = Workers::shared().lease();
    connect();
}

void WebImageDownloaderOperation::cancel() {
    const auto self = shared_from_this();
    std::unique_lock lock(m_mutex);
    const auto taken = std::exchange(m_callbacks, std::nullopt);
    if (!taken)
        return;
    m_cancelled = true;
    const bool wasExecuting = isExecuting();
    lock.unlock();

    if (taken->cancelled)
        taken->cancelled();
    disconnect();
    if (wasExecuting)
        done();
    else if (didEnd)
        didEnd();
}

std::optional<HttpResponse> WebImageDownloaderOperation::response() const {
    const std::lock_guard lock(m_mutex);
    return m_response;
}

// Runs under the lock, so it only queues things.
void WebImageDownloaderOperation::connect() {
    const auto self = shared_from_this();
    const QUrl url(m_request.url);
    if (!url.isValid()) {
        return m_worker->post([self] {
            self->complete(failed(platform::kUrlErrorDomain, "Connection can't be initialized"));
        });
    }
    reportProgress(0, -1);
    announce(kDownloadStartNotification);
    if (url.isLocalFile()) {
        m_connection.emplace();
        return m_worker->post(std::bind_front(&Self::readFile, self, url.toLocalFile()));
    }
    m_connection =
        platform::sendHttp(m_request, nullptr, std::bind_front(&Self::didEndLoading, self),
                           {.responded = std::bind_front(&Self::didReceiveResponse, self),
                            .received = std::bind_front(&Self::didReceiveData, self)});
}

void WebImageDownloaderOperation::readFile(const QString &path) {
    const Result<QByteArray> body = platform::readFile(path, m_request.maxReplyBytes);
    platform::callLater([self = shared_from_this(), body] {
        if (!body)
            return self->didEndLoading(platform::failure(body.error()));
        self->didReceiveResponse({.headers = {{"Content-Length", QByteArray::number(body->size())}},
                                  .url = self->m_request.url});
        self->didReceiveData(*body);
        self->didEndLoading(HttpResponse{.body = *body});
    });
}

void WebImageDownloaderOperation::didReceiveResponse(const HttpResponse &head) {
    if (m_cancelled)
        return;
    if (head.status == kNotModified) {
        cancel();
        return announce(kDownloadStopNotification);
    }
    if (head.status >= kFirstFailureStatus)
        return didEndLoading(platform::failure({platform::kUrlErrorDomain, head.status}));

    // The length is the server's word, so it sizes nothing.
    m_expectedSize =
        std::max<qint64>(0, head.headers.value("Content-Length").value_or("").toLongLong());
    reportProgress(0, m_expectedSize);
    announce(kDownloadReceiveResponseNotification);
    const std::lock_guard lock(m_mutex);
    m_response = head;
}

void WebImageDownloaderOperation::didReceiveData(const QByteArray &body) {
    if (m_options.testFlag(DownloadOption::Progressive) && body.size() < m_expectedSize &&
        callbacks().completed)
        decodePartialImage(body);
    reportProgress(body.size(), m_expectedSize);
}

void WebImageDownloaderOperation::decodePartialImage(const QByteArray &body) {
    decodeNext([self = shared_from_this(), body] {
        // After a cancel the worker may serve another download already.
        const Image image =
            self->callbacks().completed ? self->prepared(partialImageWithData(body)) : Image();
        platform::callLater(std::bind_front(&Self::didDecodePartialImage, self, image));
    });
}

void WebImageDownloaderOperation::didDecodePartialImage(const Image &image) {
    if (const DownloadCompletion completed = callbacks().completed; completed && image)
        completed({.image = image, .finished = false});
    m_decoding = false;
    if (m_nextDecode)
        decodeNext(std::exchange(m_nextDecode, nullptr));
}

// Only the newest job waits behind a partial image, so decodes never pile up.
void WebImageDownloaderOperation::decodeNext(std::function<void()> job) {
    if (std::exchange(m_decoding, true))
        m_nextDecode = std::move(job);
    else
        m_worker->post(std::move(job));
}

void WebImageDownloaderOperation::didEndLoading(Result<HttpResponse> result) {
    if (!disconnect())
        return;
    if (result)
        announce(kDownloadFinishNotification);
    decodeNext([self = shared_from_this(), result = std::move(result)] {
        self->complete(self->callbacks().completed ? self->resultOf(result) : DownloadResult());
    });
}

DownloadResult WebImageDownloaderOperation::resultOf(const Result<HttpResponse> &result) const {
    if (!result)
        return {.error = result.error()};
    if (result->isFromCache && m_options.testFlag(DownloadOption::IgnoreCachedResponse))
        return {};
    if (!response())
        return failed(kWebImageErrorDomain, "Image data is nil");
    const Image image = prepared(imageWithData(result->body));
    if (!image)
        return failed(kWebImageErrorDomain, "Downloaded image has 0 pixels");
    return {.image = image, .data = result->body};
}

Image WebImageDownloaderOperation::prepared(const Image &image) const {
    const QString key =
        WebImageManager::sharedManager().cacheKeyForURL(platform::RawUrl(m_request.url));
    return preparedImage(image, key, shouldDecompressImages);
}

void WebImageDownloaderOperation::reportProgress(qint64 received, qint64 expected) {
    m_worker->post([self = shared_from_this(), received, expected] {
        if (const ProgressCallback progress = self->callbacks().progress)
            progress(received, expected);
    });
}

void WebImageDownloaderOperation::complete(const DownloadResult &result) {
    std::unique_lock lock(m_mutex);
    const auto taken = std::exchange(m_callbacks, std::nullopt);
    lock.unlock();
    // One that was reset is told nothing, but still ends and frees its place.
    if (taken && taken->completed)
        taken->completed(result);
    done();
}

void WebImageDownloaderOperation::done() {
    if (m_state.exchange(State::Finished) == State::Finished)
        return;
    reset();
    if (m_worker)
        Workers::shared().giveBack(m_worker);
    if (didEnd)
        didEnd();
}

void WebImageDownloaderOperation::reset() {
    std::unique_lock lock(m_mutex);
    m_callbacks.reset();
    lock.unlock();
    // Without its connection a running download cannot go on, so it ends here.
    if (disconnect() && isExecuting())
        done();
}

bool WebImageDownloaderOperation::disconnect() {
    std::unique_lock lock(m_mutex);
    const auto connection = std::exchange(m_connection, std::nullopt);
    lock.unlock();
    if (!connection)
        return false;
    connection->cancel();
    announce(kDownloadStopNotification);
    m_connectionClosed = true;
    if (didCloseConnection)
        didCloseConnection();
    return true;
}

void WebImageDownloaderOperation::announce(const QString &notification) {
    platform::callLater([self = shared_from_this(), notification] {
        platform::postNotification(notification, self.get());
    });
}

WebImageDownloaderOperation::Callbacks WebImageDownloaderOperation::callbacks() const {
    const std::lock_guard lock(m_mutex);
    return m_callbacks.value_or(Callbacks());
}

} // namespace webimage
