#include "webimage/prefetcher.h"

#include "platform/clock.h"
#include "platform/main_thread.h"

namespace webimage {

struct WebImagePrefetcher::Batch : Status {
    Progress progress;
    Completion completed;
    /// Once this is set the prefetcher may be gone, so it is checked after every callback.
    bool cancelled = false;
};

WebImagePrefetcher &WebImagePrefetcher::sharedImagePrefetcher() {
    static auto *prefetcher = new WebImagePrefetcher;
    return *prefetcher;
}

WebImagePrefetcher::WebImagePrefetcher() {
    setMaxConcurrentDownloads(3);
}

WebImagePrefetcher::~WebImagePrefetcher() {
    cancelPrefetching();
}

void WebImagePrefetcher::prefetchURLs(const QList<platform::RawUrl> &urls, Progress progress,
                                      Completion completed) {
    cancelPrefetching();
    const auto batch =
        std::make_shared<Batch>(Batch{{.urls = urls, .startedTime = platform::now()}});
    m_batch = batch;
    if (urls.isEmpty()) {
        if (completed)
            completed(0, 0);
        return;
    }
    batch->progress = std::move(progress);
    batch->completed = std::move(completed);
    const int limit = maxConcurrentDownloads();
    const qsizetype window = limit < 0 ? urls.size() : std::min<qsizetype>(limit, urls.size());
    while (!batch->cancelled && batch->requestedCount < window)
        startNext(batch);
}

void WebImagePrefetcher::cancelPrefetching() {
    if (const BatchPointer batch = std::exchange(m_batch, nullptr))
        batch->cancelled = true;
    m_manager->cancelAll();
}

int WebImagePrefetcher::maxConcurrentDownloads() const {
    return m_manager->imageDownloader().maxConcurrentDownloads();
}

void WebImagePrefetcher::setMaxConcurrentDownloads(int count) {
    m_manager->imageDownloader().setMaxConcurrentDownloads(count);
}

WebImagePrefetcher::Status WebImagePrefetcher::status() const {
    return m_batch ? Status(*m_batch) : Status();
}

void WebImagePrefetcher::startPrefetchingAtIndex(qsizetype index) {
    if (m_batch)
        startAt(m_batch, index);
}

void WebImagePrefetcher::reportStatus() {
    tellDelegate(status());
}

void WebImagePrefetcher::tellDelegate(const Status &status) {
    if (const auto told = delegate.lock(); told && told->didFinishWithTotalCount)
        told->didFinishWithTotalCount(status.urls.size() - status.skippedCount,
                                      status.skippedCount);
}

void WebImagePrefetcher::startNext(const BatchPointer &batch) {
    startAt(batch, batch->requestedCount);
}

void WebImagePrefetcher::startAt(const BatchPointer &batch, qsizetype index) {
    if (index < 0 || index >= batch->urls.size())
        return;
    ++batch->requestedCount;
    // A refreshed image is reported twice, and must count once.
    const auto report = [this, batch, counted = false](const LoadResult &result) mutable {
        if (!batch->cancelled && result.finished && !std::exchange(counted, true))
            didLoad(batch, result);
    };
    m_manager->downloadImageWithURL(batch->urls.at(index), options, {}, report);
}

void WebImagePrefetcher::startNextSoon(const BatchPointer &batch) {
    // The start itself is made on the main thread, which owns the counts, and which a queue's job
    // would have to wait for whenever the memory cache answers.
    const auto step = [this, batch] {
        platform::callLater([this, batch] {
            if (!batch->cancelled)
                startNext(batch);
        });
    };
    if (const auto queue = prefetcherQueue.lock())
        queue->post(step);
    else
        step();
}

void WebImagePrefetcher::didLoad(const BatchPointer &batch, const LoadResult &result) {
    const qsizetype total = batch->urls.size();
    ++batch->finishedCount;
    if (batch->progress)
        batch->progress(batch->finishedCount, total);
    if (batch->cancelled)
        return;
    if (!result.image)
        ++batch->skippedCount;
    if (const auto told = delegate.lock(); told && told->didPrefetchURL)
        told->didPrefetchURL(result.url, batch->finishedCount, total);
    if (batch->cancelled)
        return;

    if (batch->requestedCount < total)
        startNextSoon(batch);
    else if (batch->finishedCount == total)
        finish(*batch);
}

void WebImagePrefetcher::finish(Batch &batch) {
    const Completion completed = std::exchange(batch.completed, nullptr);
    batch.progress = nullptr;
    // The delegate may destroy the prefetcher, and with it the batch.
    const Status status = batch;
    tellDelegate(status);
    if (completed)
        completed(status.finishedCount, status.skippedCount);
}

} // namespace webimage
