#pragma once

#include "webimage/manager.h"

namespace webimage {

/// Both may be empty.
struct WebImagePrefetcherDelegate {
    std::function<void(const platform::RawUrl &, qsizetype finishedCount, qsizetype totalCount)>
        didPrefetchURL;
    /// Here the total leaves out those that were skipped.
    std::function<void(qsizetype totalCount, qsizetype skippedCount)> didFinishWithTotalCount;
};

/// Loads a batch of URLs into the cache, in order and a few at a time. A load that gives no image
/// counts as finished and as skipped. Main thread. Every callback may start another batch, cancel,
/// or destroy the prefetcher.
class WebImagePrefetcher {
public:
    using Progress = std::function<void(qsizetype finishedCount, qsizetype totalCount)>;
    using Completion = std::function<void(qsizetype finishedCount, qsizetype skippedCount)>;

    static WebImagePrefetcher &sharedImagePrefetcher();
    /// Sets `maxConcurrentDownloads` to 3.
    WebImagePrefetcher();
    ~WebImagePrefetcher();
    Q_DISABLE_COPY_MOVE(WebImagePrefetcher)

    /// Cancels the batch before.
    void prefetchURLs(const QList<platform::RawUrl> &urls, Progress progress = {},
                      Completion completed = {});
    /// Ends the batch without a report.
    void cancelPrefetching();
    /// Loads the batch's URL at `index`, and counts it as requested; nothing past the batch's end.
    void startPrefetchingAtIndex(qsizetype index);
    /// Tells the delegate how the batch stands, as at its end; the batch goes on, and its
    /// completion is called when it ends.
    void reportStatus();

    /// The shared downloader's limit, and so that of every download in the process.
    int maxConcurrentDownloads() const;
    void setMaxConcurrentDownloads(int count);
    /// The prefetcher's own, over the shared cache and downloader.
    WebImageManager &manager() const { return *m_manager; }

    /// These hold from the start of a batch until it is cancelled or replaced.
    struct Status {
        QList<platform::RawUrl> urls;
        qsizetype requestedCount = 0;
        qsizetype finishedCount = 0;
        qsizetype skippedCount = 0;
        double startedTime = 0;
    };
    Status status() const;

    WebImageLoadOptions options = LoadOption::LowPriority;
    std::weak_ptr<WebImagePrefetcherDelegate> delegate;
    /// If set, each further load of a batch waits for its turn on this queue.
    std::weak_ptr<platform::SerialQueue> prefetcherQueue;

private:
    struct Batch;
    using BatchPointer = std::shared_ptr<Batch>;

    void startNext(const BatchPointer &batch);
    void startAt(const BatchPointer &batch, qsizetype index);
    void startNextSoon(const BatchPointer &batch);
    void didLoad(const BatchPointer &batch, const LoadResult &result);
    void finish(Batch &batch);
    void tellDelegate(const Status &status);

    std::shared_ptr<WebImageManager> m_manager = std::make_shared<WebImageManager>();
    BatchPointer m_batch;
};

} // namespace webimage
