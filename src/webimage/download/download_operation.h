#pragma once

#include "platform/net/http.h"
#include "platform/serial_queue.h"
#include "webimage/image/decoding.h"
#include "webimage/image/image.h"
#include "webimage/operation.h"

#include <atomic>
#include <mutex>

namespace webimage {

/// Posted on the main thread with the operation as sender. Each start is followed by a stop, and
/// that by a finish if the whole body came.
inline const QString kDownloadStartNotification =
    QStringLiteral("WebImageDownloadStartNotification");
inline const QString kDownloadReceiveResponseNotification =
    QStringLiteral("WebImageDownloadReceiveResponseNotification");
inline const QString kDownloadStopNotification = QStringLiteral("WebImageDownloadStopNotification");
inline const QString kDownloadFinishNotification =
    QStringLiteral("WebImageDownloadFinishNotification");

enum class DownloadOption {
    LowPriority = 1,
    /// Reports partial images while the body arrives, if its length is known.
    Progressive = 2,
    UseURLCache = 4,
    /// A response from the URL cache ends with neither image nor error.
    IgnoreCachedResponse = 8,
    /// Changes nothing on a desktop, which does not suspend a process in the background.
    ContinueInBackground = 16,
    HandleCookies = 32,
    AllowInvalidCertificates = 64,
    /// Wins over `LowPriority`.
    HighPriority = 128
};
Q_DECLARE_FLAGS(DownloadOptions, DownloadOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(DownloadOptions)

struct DownloadResult {
    Image image;
    /// The bytes of a finished image.
    std::optional<QByteArray> data;
    std::optional<platform::Error> error;
    /// False for a partial image.
    bool finished = true;
};

using DownloadCompletion = std::function<void(const DownloadResult &)>;

/// Downloads and decodes one image from an HTTP, HTTPS or file URL. Own it through a
/// `std::shared_ptr`. Any thread.
///
/// Progress and the final result come in order on a worker thread that the operation has to itself
/// from its start to its end, so a callback that takes its time holds up no other download. The
/// callbacks must not wait for the main thread, which drains the workers at quit. Partial images
/// come on the main thread, before the final result.
/// A cancel, and a response of status 304, end with `cancelled` instead of a result.
class WebImageDownloaderOperation
    : public WebImageOperation,
      public std::enable_shared_from_this<WebImageDownloaderOperation> {
public:
    /// Each may be empty.
    struct Callbacks {
        ProgressCallback progress;
        DownloadCompletion completed;
        std::function<void()> cancelled;
    };

    /// The options decide on the request's cookies, cache and certificate check.
    WebImageDownloaderOperation(platform::HttpRequest request, DownloadOptions options,
                                Callbacks callbacks);

    virtual void start();
    /// An operation that is cancelled before its start finishes when it is started.
    void cancel() override;
    /// Finishes the operation and then `reset`s it. Once only.
    void done();
    /// Drops the callbacks, none of which is called after, and closes the connection. A running
    /// operation is then done; one that has not started ends when its download does.
    void reset();

    bool isExecuting() const { return m_state == State::Executing; }
    bool isFinished() const { return m_state == State::Finished; }
    bool isCancelled() const { return m_cancelled; }
    /// Whether it holds a place among the downloads that may run at once: until its body has come
    /// or it has finished, even before its start.
    bool holdsConnection() const { return !m_connectionClosed && !isFinished(); }

    const platform::HttpRequest &request() const { return m_request; }
    DownloadOptions options() const { return m_options; }
    /// 0 while it is not known.
    qint64 expectedSize() const { return m_expectedSize; }
    /// The head of the response, once one has been accepted.
    std::optional<platform::HttpResponse> response() const;
    /// Whether the options ask for the download to go on in the background.
    bool shouldContinueWhenAppEntersBackground() const {
        return m_options.testFlag(DownloadOption::ContinueInBackground);
    }

    /// The image at the scale that the cache key names.
    static Image scaledImageForKey(const QString &key, const Image &image) {
        return scaledImageForCacheKey(key, image);
    }
    /// The orientation of an EXIF value.
    static ImageOrientation orientationFromPropertyValue(int value) {
        return orientationFromExif(value);
    }

    /// Set these before the start. `didEnd` is called after a cancel and after the finish;
    /// `didCloseConnection` once the body has come or the connection failed, while the image may
    /// still be decoding.
    bool shouldDecompressImages = true;
    std::function<void()> didEnd;
    std::function<void()> didCloseConnection;

private:
    enum class State { Created, Executing, Finished };

    void connect();
    void readFile(const QString &path);
    void didReceiveResponse(const platform::HttpResponse &head);
    void didReceiveData(const QByteArray &body);
    void decodePartialImage(const QByteArray &body);
    void didDecodePartialImage(const Image &image);
    void decodeNext(std::function<void()> job);
    void didEndLoading(platform::Result<platform::HttpResponse> result);
    DownloadResult resultOf(const platform::Result<platform::HttpResponse> &result) const;
    Image prepared(const Image &image) const;
    void reportProgress(qint64 received, qint64 expected);
    void complete(const DownloadResult &result);
    /// False if the connection was closed already.
    bool disconnect();
    void announce(const QString &notification);
    Callbacks callbacks() const;

    platform::HttpRequest m_request;
    const DownloadOptions m_options;
    std::atomic<State> m_state = State::Created;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_connectionClosed = false;
    std::atomic<qint64> m_expectedSize = 0;

    mutable std::mutex m_mutex;
    /// Taken by the result or by a cancel, whichever is first.
    std::optional<Callbacks> m_callbacks;
    std::optional<platform::HttpTask> m_connection;
    std::optional<platform::HttpResponse> m_response;

    // These two belong to the main thread.
    bool m_decoding = false;
    std::function<void()> m_nextDecode;

    /// Set at the start, and kept after the end for the jobs that are still on their way.
    std::shared_ptr<platform::SerialQueue> m_worker;
};

} // namespace webimage
