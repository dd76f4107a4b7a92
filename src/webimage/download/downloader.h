#pragma once

#include "platform/data/raw_url.h"
#include "webimage/download/download_queue.h"

namespace webimage {

/// Downloads images, six at a time at first, and each URL once however many ask for it. Any thread.
class WebImageDownloader {
    class Audiences;

public:
    /// What each new download starts from.
    struct Settings {
        bool shouldDecompressImages = true;
        /// The seconds that may pass without a byte moving; 0 also means 15.
        double downloadTimeout = 15;
        DownloadExecutionOrder executionOrder = DownloadExecutionOrder::FIFO;
        /// If both are set, they are tried once when a server asks.
        std::optional<QString> username;
        std::optional<QString> password;
        /// Its result replaces the headers of a request.
        std::function<platform::HttpHeaders(const platform::RawUrl &, platform::HttpHeaders)>
            headersFilter;
        /// Makes the operations, if they are to be of a class of the caller's.
        std::function<DownloadQueue::Operation(platform::HttpRequest, DownloadOptions,
                                               WebImageDownloaderOperation::Callbacks)>
            operationClass;
    };

    /// What one caller waits for of a URL that is loading.
    struct URLCallback {
        ProgressCallback progress;
        DownloadCompletion completed;
    };

    static WebImageDownloader &sharedDownloader();
    WebImageDownloader();
    /// Cancels all downloads.
    ~WebImageDownloader();
    Q_DISABLE_COPY_MOVE(WebImageDownloader)

    /// The callbacks may be empty, and come on the threads that the operation names.
    ///
    /// If the URL is loading already, they join that download and the result is null. Cancelling a
    /// download silences all who joined it. An empty URL is answered at once, with an empty result
    /// that is not finished.
    DownloadQueue::Operation downloadImageWithURL(const platform::RawUrl &url,
                                                  DownloadOptions options,
                                                  ProgressCallback progress,
                                                  DownloadCompletion completed);

    /// Adds the callbacks to those of the URL. For its first, `createCallback` is given the
    /// callbacks that tell them all, and is to start the download; for a later one the callbacks
    /// ride on the download that runs. Without a `createCallback` nothing can start, so they join
    /// only a download that runs, and are otherwise answered at once as for an empty URL, which
    /// stays free for the next caller.
    void addProgressCallback(
        ProgressCallback progress, DownloadCompletion completed, const platform::RawUrl &url,
        const std::function<void(WebImageDownloaderOperation::Callbacks)> &createCallback);
    /// Who waits for each URL that is loading, in the order that they came.
    QHash<QString, QList<URLCallback>> URLCallbacks() const;

    /// The one place where the callbacks of the URLs change; a caller's work there runs alone
    /// with them.
    class BarrierQueue {
    public:
        /// Runs `work` on this thread while the callbacks stand still: no download joins, reports
        /// or ends meanwhile, except by what `work` itself does, for inside it the downloader
        /// serves this thread as it does everywhere. So `work` must not wait for another thread
        /// that reports a download.
        void sync(const std::function<void()> &work) const;

    private:
        friend class WebImageDownloader;
        explicit BarrierQueue(std::shared_ptr<Audiences> audiences)
            : m_audiences(std::move(audiences)) {}

        std::shared_ptr<Audiences> m_audiences;
    };
    const BarrierQueue &barrierQueue() const { return m_barrierQueue; }

    Settings settings() const;
    void setSettings(Settings settings);
    std::optional<QByteArray> valueForHTTPHeaderField(const QByteArray &field) const;
    /// No value removes the header.
    void setValue(const std::optional<QByteArray> &value, const QByteArray &field);

    /// A negative number is no limit.
    int maxConcurrentDownloads() const { return m_queue->limit(); }
    void setMaxConcurrentDownloads(int count) { m_queue->setLimit(count); }
    /// Those that wait and those that run.
    qsizetype currentDownloadCount() const { return m_queue->operationCount(); }
    void setSuspended(bool suspended) { m_queue->setSuspended(suspended); }
    /// Null restores the operations of this library's own class.
    void setOperationClass(decltype(Settings::operationClass) operationClass);
    DownloadQueue &downloadQueue() { return *m_queue; }
    const DownloadQueue &downloadQueue() const { return *m_queue; }
    DownloadQueue::Operation lastAddedOperation() const { return m_queue->lastAddedOperation(); }
    /// The headers of every request, before the filter.
    platform::HttpHeaders HTTPHeaders() const;

    /// Tells `indicator` of each start and stop of any download, for as long as it lives. A second
    /// call for the same one replaces the first. Main thread.
    static void connectActivityIndicator(QObject *indicator, std::function<void()> startActivity,
                                         std::function<void()> stopActivity);

private:
    platform::HttpRequest requestFor(const platform::RawUrl &url, const Settings &settings) const;

    mutable std::mutex m_mutex;
    Settings m_settings;
    platform::HttpHeaders m_headers = {{"Accept", "image/webp,image/*;q=0.8"}};
    std::shared_ptr<Audiences> m_audiences;
    BarrierQueue m_barrierQueue;
    std::shared_ptr<DownloadQueue> m_queue = std::make_shared<DownloadQueue>();
};

} // namespace webimage
