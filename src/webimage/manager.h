#pragma once

#include "webimage/cache/image_cache.h"
#include "webimage/download/downloader.h"

#include <QSet>

#include <unordered_set>

namespace webimage {

/// Most stand for the `DownloadOption` of the same name, but with other bits.
enum class LoadOption {
    /// Loads a URL even though it has failed before.
    RetryFailedURLs = 1,
    LowPriority = 2,
    /// Keeps a downloaded image off the disk.
    MemoryOnly = 4,
    Progressive = 8,
    /// Reports a cached image, and then the downloaded one unless the URL cache answers.
    RefreshCached = 16,
    ContinueInBackground = 32,
    HandleCookies = 64,
    AllowInvalidCertificates = 128,
    HighPriority = 256,
    /// An image view shows its placeholder only after a load that gave no image.
    DelayPlaceholder = 512,
    /// Offers animated images to the delegate's transform too.
    TransformAnimated = 1024
};
Q_DECLARE_FLAGS(WebImageLoadOptions, LoadOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(WebImageLoadOptions)

struct LoadResult {
    Image image;
    std::optional<platform::Error> error;
    ImageCacheSource source = ImageCacheSource::None;
    /// False for a partial image.
    bool finished = true;
    platform::RawUrl url;
};

using LoadCompletion = std::function<void(const LoadResult &)>;

/// Both may be empty.
struct WebImageManagerDelegate {
    /// Asked on the thread of the cache's answer. A load that is refused ends without an error.
    std::function<bool(const platform::RawUrl &)> shouldDownloadImageForURL;
    /// Gives the image to keep and report instead. It runs off the main thread, and must not wait
    /// for it.
    std::function<Image(const Image &, const platform::RawUrl &)> transformDownloadedImage;
};

/// One load: its cache query and its download. Any thread.
class WebImageCombinedOperation : public WebImageOperation {
public:
    void cancel() override;
    bool isCancelled() const { return m_cancelled; }
    /// Marks the load cancelled without stopping its parts, which end at their next step. A cancel
    /// is not undone: a replaced load that went on would show its image over the newer one.
    void setCancelled(bool cancelled) {
        if (cancelled)
            m_cancelled = true;
    }

    /// Each replaces the one before, and is cancelled or run at once if the load is cancelled.
    void setCacheOperation(std::shared_ptr<WebImageOperation> operation);
    void setCancelBlock(std::function<void()> block);
    std::shared_ptr<WebImageOperation> cacheOperation();
    std::function<void()> cancelBlock();

private:
    std::mutex m_mutex;
    std::atomic<bool> m_cancelled = false;
    std::shared_ptr<WebImageOperation> m_cacheOperation;
    std::function<void()> m_cancelBlock;
};

/// Loads images from the shared cache or else through the shared downloader, and remembers the URLs
/// that failed. Own it through a `std::shared_ptr`; its loads keep it alive. Any thread.
class WebImageManager : public std::enable_shared_from_this<WebImageManager> {
public:
    using Operation = std::shared_ptr<WebImageCombinedOperation>;
    using CacheKeyFilter = std::function<QString(const platform::RawUrl &)>;

    static WebImageManager &sharedManager();
    /// The cache and the downloader must outlive the manager's loads.
    explicit WebImageManager(
        ImageCache &cache = ImageCache::sharedImageCache(),
        WebImageDownloader &downloader = WebImageDownloader::sharedDownloader());

    /// Calls `completed` on the main thread, and not after a cancel; `progress` comes on the
    /// download's thread. Both may be empty.
    ///
    /// A URL that is empty, or has failed for a reason other than a time-out, a cancel or a missing
    /// network, is refused with the code -1100. That answer and one from memory come before this
    /// returns, so a caller on another thread waits for the main one and must not be a job of a
    /// `SerialQueue`.
    Operation downloadImageWithURL(const platform::RawUrl &url, WebImageLoadOptions options,
                                   ProgressCallback progress, LoadCompletion completed);
    /// A text that is no URL is refused.
    Operation downloadImageWithURL(const QString &url, WebImageLoadOptions options,
                                   ProgressCallback progress, LoadCompletion completed);
    /// The older form, whose completion is not told the URL.
    Operation
    downloadWithURL(const platform::RawUrl &url, WebImageLoadOptions options,
                    ProgressCallback progress,
                    std::function<void(const Image &, const std::optional<platform::Error> &,
                                       ImageCacheSource, bool finished)>
                        completed);
    void cancelAll();
    bool isRunning() const;

    void saveImageToCache(const Image &image, const platform::RawUrl &url);
    /// The completions come later, on the main thread.
    bool cachedImageExistsForURL(const platform::RawUrl &url) const;
    void cachedImageExistsForURL(const platform::RawUrl &url,
                                 std::function<void(bool)> completion) const;
    bool diskImageExistsForURL(const platform::RawUrl &url) const;
    void diskImageExistsForURL(const platform::RawUrl &url,
                               std::function<void(bool)> completion) const;

    /// The URL's text, unless a filter is set. The filter is called on any thread.
    QString cacheKeyForURL(const platform::RawUrl &url) const;
    void setCacheKeyFilter(CacheKeyFilter filter);
    void setDelegate(std::weak_ptr<WebImageManagerDelegate> delegate);

    /// The cache of a manager made without one.
    static ImageCache &createCache() { return ImageCache::sharedImageCache(); }
    CacheKeyFilter cacheKeyFilter() const;
    /// The URLs, as text, that failed and are not tried again.
    QSet<QString> failedURLs() const;
    /// The loads under way.
    QList<Operation> runningOperations() const;

    ImageCache &imageCache() const { return m_cache; }
    WebImageDownloader &imageDownloader() const { return m_downloader; }

private:
    class Load;

    bool admit(const Operation &operation, const platform::RawUrl &url, bool retries);
    void forget(const Operation &operation);
    void setFailed(const platform::RawUrl &url, bool failed);
    std::shared_ptr<WebImageManagerDelegate> delegate() const;

    ImageCache &m_cache;
    WebImageDownloader &m_downloader;
    mutable std::mutex m_mutex;
    std::weak_ptr<WebImageManagerDelegate> m_delegate;
    CacheKeyFilter m_cacheKeyFilter;
    QSet<QString> m_failedURLs;
    std::unordered_set<Operation> m_runningOperations;
};

} // namespace webimage
