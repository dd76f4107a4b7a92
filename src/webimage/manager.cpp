#include "webimage/manager.h"

#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QUrl>

namespace webimage {
namespace {

using platform::RawUrl;

constexpr qint64 kFileDoesNotExist = -1100;

void callOnMainThreadAndWait(const std::function<void()> &work) {
    if (platform::isMainThread())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

platform::SerialQueue &transformQueue() {
    static auto *queue = new platform::SerialQueue("WebImageTransform");
    return *queue;
}

DownloadOptions downloadOptionsFor(WebImageLoadOptions options, bool hasCachedImage) {
    static constexpr std::pair<LoadOption, DownloadOption> kCounterparts[] = {
        {LoadOption::LowPriority, DownloadOption::LowPriority},
        {LoadOption::Progressive, DownloadOption::Progressive},
        {LoadOption::RefreshCached, DownloadOption::UseURLCache},
        {LoadOption::ContinueInBackground, DownloadOption::ContinueInBackground},
        {LoadOption::HandleCookies, DownloadOption::HandleCookies},
        {LoadOption::AllowInvalidCertificates, DownloadOption::AllowInvalidCertificates},
        {LoadOption::HighPriority, DownloadOption::HighPriority}};
    DownloadOptions result;
    for (const auto &[load, download] : kCounterparts)
        result.setFlag(download, options.testFlag(load));
    if (hasCachedImage)
        result.setFlag(DownloadOption::Progressive, false)
            .setFlag(DownloadOption::IgnoreCachedResponse);
    return result;
}

/// Whether the error says nothing about the URL itself.
bool isPassing(const platform::Error &error) {
    using enum platform::UrlError;
    return platform::isUrlError(error, NotConnectedToInternet) ||
           platform::isUrlError(error, Cancelled) || platform::isUrlError(error, TimedOut);
}

} // namespace

void WebImageCombinedOperation::cancel() {
    std::unique_lock lock(m_mutex);
    m_cancelled = true;
    const auto cacheOperation = std::exchange(m_cacheOperation, nullptr);
    const auto block = std::exchange(m_cancelBlock, nullptr);
    lock.unlock();
    if (cacheOperation)
        cacheOperation->cancel();
    if (block)
        block();
}

void WebImageCombinedOperation::setCacheOperation(std::shared_ptr<WebImageOperation> operation) {
    std::unique_lock lock(m_mutex);
    m_cacheOperation = std::move(operation);
    lock.unlock();
    if (m_cancelled)
        cancel();
}

void WebImageCombinedOperation::setCancelBlock(std::function<void()> block) {
    std::unique_lock lock(m_mutex);
    m_cancelBlock = std::move(block);
    lock.unlock();
    if (m_cancelled)
        cancel();
}

std::shared_ptr<WebImageOperation> WebImageCombinedOperation::cacheOperation() {
    const std::lock_guard lock(m_mutex);
    return m_cacheOperation;
}

std::function<void()> WebImageCombinedOperation::cancelBlock() {
    const std::lock_guard lock(m_mutex);
    return m_cancelBlock;
}

/// The steps of one load. The callbacks that it has handed out keep it alive.
class WebImageManager::Load : public std::enable_shared_from_this<Load> {
public:
    Load(std::shared_ptr<WebImageManager> manager, RawUrl url, WebImageLoadOptions options,
         ProgressCallback progress, LoadCompletion completed)
        : m_manager(std::move(manager)), m_url(std::move(url)), m_options(options),
          m_progress(std::move(progress)), m_completed(std::move(completed)) {}

    Operation start() {
        if (!m_manager->admit(m_operation, m_url, has(LoadOption::RetryFailedURLs))) {
            reportAndWait({.error = platform::Error{platform::kUrlErrorDomain, kFileDoesNotExist}});
            return m_operation;
        }
        cancelWith(nullptr);
        m_key = m_manager->cacheKeyForURL(m_url);
        m_operation->setCacheOperation(m_manager->m_cache.queryDiskCacheForKey(
            m_key, std::bind_front(&Load::didQueryCache, shared_from_this())));
        return m_operation;
    }

private:
    bool has(LoadOption option) const { return m_options.testFlag(option); }

    /// Makes a cancel end `download`, if there is one, and take the load off the running list.
    void cancelWith(const std::shared_ptr<WebImageOperation> &download) {
        m_operation->setCancelBlock([download = std::weak_ptr(download),
                                     manager = std::weak_ptr(m_manager),
                                     operation = std::weak_ptr(m_operation)] {
            if (const auto running = download.lock())
                running->cancel();
            if (const auto owner = manager.lock())
                owner->forget(operation.lock());
        });
    }

    bool mayDownload() const {
        const auto delegate = m_manager->delegate();
        return !delegate || !delegate->shouldDownloadImageForURL ||
               delegate->shouldDownloadImageForURL(m_url);
    }

    void didQueryCache(const Image &image, ImageCacheSource source) {
        if (m_operation->isCancelled())
            return;
        const bool downloads = (!image || has(LoadOption::RefreshCached)) && mayDownload();
        if (image || !downloads)
            reportAndWait({.image = image, .source = image ? source : ImageCacheSource::None});
        if (!downloads || m_operation->isCancelled())
            return m_manager->forget(m_operation);

        m_hasCachedImage = bool(image);
        cancelWith(m_manager->m_downloader.downloadImageWithURL(
            m_url, downloadOptionsFor(m_options, m_hasCachedImage), m_progress,
            std::bind_front(&Load::didDownload, shared_from_this())));
    }

    void didDownload(const DownloadResult &download) {
        if (m_operation->isCancelled())
            return;
        if (download.error) {
            if (!isPassing(*download.error))
                m_manager->setFailed(m_url, true);
            reportSoon({.error = download.error, .finished = download.finished});
        } else {
            if (has(LoadOption::RetryFailedURLs))
                m_manager->setFailed(m_url, false);
            if (download.image || !m_hasCachedImage)
                transformAndKeep(download);
        }
        // Behind the report, so that whoever sees the manager idle has had the result.
        if (download.finished)
            platform::callOnMainThread(
                std::bind_front(&WebImageManager::forget, m_manager, m_operation));
    }

    void transformAndKeep(const DownloadResult &download) {
        const auto delegate = m_manager->delegate();
        if (!download.image || !delegate || !delegate->transformDownloadedImage ||
            (download.image.isAnimated() && !has(LoadOption::TransformAnimated)))
            return keep(download.image, download);
        transformQueue().post([self = shared_from_this(), delegate, download] {
            self->keep(delegate->transformDownloadedImage(download.image, self->m_url), download);
        });
    }

    void keep(const Image &image, const DownloadResult &download) {
        if (download.finished)
            m_manager->m_cache.storeImage(image, image != download.image, download.data, m_key,
                                          !has(LoadOption::MemoryOnly));
        reportSoon({.image = image, .finished = download.finished});
    }

    void reportAndWait(const LoadResult &result) {
        callOnMainThreadAndWait([&] { report(result); });
    }

    void reportSoon(const LoadResult &result) {
        platform::callOnMainThread([self = shared_from_this(), result] {
            // A partial image that was slow to transform must not cover the whole one.
            if (self->m_downloadReported)
                return;
            self->m_downloadReported = result.finished;
            self->report(result);
        });
    }

    void report(LoadResult result) const {
        result.url = m_url;
        if (m_completed && !m_operation->isCancelled())
            m_completed(result);
    }

    const std::shared_ptr<WebImageManager> m_manager;
    const RawUrl m_url;
    const WebImageLoadOptions m_options;
    const ProgressCallback m_progress;
    const LoadCompletion m_completed;
    const Operation m_operation = std::make_shared<WebImageCombinedOperation>();
    QString m_key;
    bool m_hasCachedImage = false;
    bool m_downloadReported = false;
};

WebImageManager &WebImageManager::sharedManager() {
    static const auto *manager = new auto(std::make_shared<WebImageManager>());
    return **manager;
}

WebImageManager::WebImageManager(ImageCache &cache, WebImageDownloader &downloader)
    : m_cache(cache), m_downloader(downloader) {}

WebImageManager::Operation WebImageManager::downloadImageWithURL(const RawUrl &url,
                                                                 WebImageLoadOptions options,
                                                                 ProgressCallback progress,
                                                                 LoadCompletion completed) {
    return std::make_shared<Load>(shared_from_this(), url, options, std::move(progress),
                                  std::move(completed))
        ->start();
}

WebImageManager::Operation WebImageManager::downloadImageWithURL(const QString &url,
                                                                 WebImageLoadOptions options,
                                                                 ProgressCallback progress,
                                                                 LoadCompletion completed) {
    return downloadImageWithURL(QUrl(url, QUrl::StrictMode).isValid() ? RawUrl(url) : RawUrl(),
                                options, std::move(progress), std::move(completed));
}

WebImageManager::Operation WebImageManager::downloadWithURL(
    const RawUrl &url, WebImageLoadOptions options, ProgressCallback progress,
    std::function<void(const Image &, const std::optional<platform::Error> &, ImageCacheSource,
                       bool)>
        completed) {
    return downloadImageWithURL(
        url, options, std::move(progress), [completed](const LoadResult &result) {
            if (completed)
                completed(result.image, result.error, result.source, result.finished);
        });
}

void WebImageManager::cancelAll() {
    std::unique_lock lock(m_mutex);
    const auto operations = std::exchange(m_runningOperations, {});
    lock.unlock();
    for (const Operation &operation : operations)
        operation->cancel();
}

bool WebImageManager::isRunning() const {
    const std::lock_guard lock(m_mutex);
    return !m_runningOperations.empty();
}

void WebImageManager::saveImageToCache(const Image &image, const RawUrl &url) {
    if (!url.isEmpty())
        m_cache.storeImage(image, cacheKeyForURL(url));
}

bool WebImageManager::cachedImageExistsForURL(const RawUrl &url) const {
    return m_cache.imageFromMemoryCacheForKey(cacheKeyForURL(url)) || diskImageExistsForURL(url);
}

void WebImageManager::cachedImageExistsForURL(const RawUrl &url,
                                              std::function<void(bool)> completion) const {
    if (completion && m_cache.imageFromMemoryCacheForKey(cacheKeyForURL(url)))
        platform::callLater(std::bind_front(std::move(completion), true));
    else
        diskImageExistsForURL(url, std::move(completion));
}

bool WebImageManager::diskImageExistsForURL(const RawUrl &url) const {
    return m_cache.diskImageExistsWithKey(cacheKeyForURL(url));
}

void WebImageManager::diskImageExistsForURL(const RawUrl &url,
                                            std::function<void(bool)> completion) const {
    m_cache.diskImageExistsWithKey(cacheKeyForURL(url), std::move(completion));
}

QString WebImageManager::cacheKeyForURL(const RawUrl &url) const {
    std::unique_lock lock(m_mutex);
    const CacheKeyFilter filter = m_cacheKeyFilter;
    lock.unlock();
    return filter ? filter(url) : url.text();
}

WebImageManager::CacheKeyFilter WebImageManager::cacheKeyFilter() const {
    const std::lock_guard lock(m_mutex);
    return m_cacheKeyFilter;
}

QSet<QString> WebImageManager::failedURLs() const {
    const std::lock_guard lock(m_mutex);
    return m_failedURLs;
}

QList<WebImageManager::Operation> WebImageManager::runningOperations() const {
    const std::lock_guard lock(m_mutex);
    return {m_runningOperations.begin(), m_runningOperations.end()};
}

void WebImageManager::setCacheKeyFilter(CacheKeyFilter filter) {
    const std::lock_guard lock(m_mutex);
    m_cacheKeyFilter = std::move(filter);
}

void WebImageManager::setDelegate(std::weak_ptr<WebImageManagerDelegate> delegate) {
    const std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<WebImageManagerDelegate> WebImageManager::delegate() const {
    const std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

bool WebImageManager::admit(const Operation &operation, const RawUrl &url, bool retries) {
    const std::lock_guard lock(m_mutex);
    if (url.isEmpty() || (!retries && m_failedURLs.contains(url.text())))
        return false;
    m_runningOperations.insert(operation);
    return true;
}

void WebImageManager::forget(const Operation &operation) {
    const std::lock_guard lock(m_mutex);
    m_runningOperations.erase(operation);
}

void WebImageManager::setFailed(const RawUrl &url, bool failed) {
    const std::lock_guard lock(m_mutex);
    if (failed)
        m_failedURLs.insert(url.text());
    else
        m_failedURLs.remove(url.text());
}

} // namespace webimage
