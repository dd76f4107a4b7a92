#pragma once

#include "platform/serial_queue.h"
#include "webimage/cache/auto_purge_cache.h"
#include "webimage/image/decoding.h"
#include "webimage/operation.h"

#include <QStringList>

#include <atomic>
#include <optional>

namespace webimage {

enum class ImageCacheSource { None = 0, Disk = 1, Memory = 2 };

/// Decoded images in memory and their encoded bytes on disk, by key. Any thread.
///
/// Disk work runs in order on one queue, and its completions, which may be empty, on the main
/// thread. Nothing reports an error: what cannot be read or written is a miss. The disk is cleaned
/// when the application enters the background and when it quits.
class ImageCache {
public:
    using Completion = std::function<void()>;
    using QueryCompletion = std::function<void(const Image &, ImageCacheSource)>;

    static ImageCache &sharedImageCache();
    explicit ImageCache(const QString &cacheNamespace = "default");

    /// Puts the image into memory at once. To the disk goes `data`, unless there is none or
    /// `recalculate` is set: then the image is encoded, as JPEG if `data` is something other than
    /// PNG, else as PNG. Does nothing without an image or a key.
    void storeImage(const Image &image, bool recalculate, const std::optional<QByteArray> &data,
                    const std::optional<QString> &key, bool toDisk);
    void storeImage(const Image &image, const std::optional<QString> &key, bool toDisk = true);

    Image imageFromMemoryCacheForKey(const QString &key);
    /// Looks in memory and then, on the caller's thread, on the disk.
    Image imageFromDiskCacheForKey(const QString &key);
    /// Reads the disk level alone, on the caller's thread, and keeps nothing in memory. Null where
    /// no file is or its bytes are no picture.
    Image diskImageForKey(const QString &key) const;
    /// The bytes of the first file for the key: ours, then each read-only folder in turn.
    std::optional<QByteArray> diskImageDataBySearchingAllPathsForKey(const QString &key) const;
    /// Answers at once, and returns null, without a key or from memory. Otherwise the source is
    /// `Disk`, also for a miss, and a query that is cancelled first never answers.
    std::shared_ptr<WebImageOperation> queryDiskCacheForKey(const std::optional<QString> &key,
                                                            QueryCompletion done);
    /// Neither looks in the read-only folders.
    bool diskImageExistsWithKey(const QString &key) const;
    void diskImageExistsWithKey(const QString &key, std::function<void(bool)> completion);

    /// Without `fromDisk` the completion is called at once, and without a key never.
    void removeImageForKey(const std::optional<QString> &key, bool fromDisk = true,
                           Completion completion = {});
    void removeImageForKey(const std::optional<QString> &key, Completion completion) {
        removeImageForKey(key, true, std::move(completion));
    }
    void clearMemory();
    void clearDisk(Completion completion = {});
    void clearDiskOnCompletion(Completion completion) { clearDisk(std::move(completion)); }
    /// Applies `maxCacheAge` and `maxCacheSize`.
    void cleanDisk(Completion completion = {});
    void cleanDiskWithCompletionBlock(Completion completion) { cleanDisk(std::move(completion)); }
    /// The cleaning that entering the background and quitting start.
    void backgroundCleanDisk();

    /// The bytes and the items on disk, hidden ones too. Both wait for the queue.
    quint64 getSize();
    quint64 getDiskCount();
    /// Leaves hidden items out.
    void calculateSize(std::function<void(quint64 fileCount, quint64 totalSize)> completion);
    void calculateSizeWithCompletionBlock(
        std::function<void(quint64 fileCount, quint64 totalSize)> completion) {
        calculateSize(std::move(completion));
    }
    /// The megabytes on disk, without waiting for the queue.
    float checkTmpSize() const;

    /// A folder with files named as ours, searched after ours and after those added before.
    void addReadOnlyCachePath(const QString &path);
    QStringList customPaths() const;
    /// The folder is made by the first store.
    QString diskCachePath() const;
    void setDiskCachePath(const QString &path);
    QString defaultCachePathForKey(const QString &key) const;
    static QString cachePathForKey(const QString &key, const QString &folder);
    static QString cachedFileNameForKey(const QString &key);
    static QString makeDiskCachePath(const QString &fullNamespace);
    /// The image at the scale that the key names.
    static Image scaledImageForKey(const QString &key, const Image &image) {
        return scaledImageForCacheKey(key, image);
    }

    /// Null once it has been dropped.
    AutoPurgeCache *memCache() const { return m_memCache; }
    /// Gives up the memory level for good; the disk level goes on working.
    void dropMemCache();
    /// In pixels and in images; 0 is no limit.
    quint64 maxMemoryCost() const;
    void setMaxMemoryCost(quint64 cost);
    quint64 maxMemoryCountLimit() const;
    void setMaxMemoryCountLimit(quint64 count);

    platform::SerialQueue &ioQueue() { return m_ioQueue; }

    /// Whether images from the disk are made ready to draw.
    std::atomic<bool> shouldDecompressImages = true;
    /// In seconds.
    std::atomic<qint64> maxCacheAge = 7 * 24 * 60 * 60;
    /// In bytes; 0 is no limit.
    std::atomic<quint64> maxCacheSize = 0;

private:
    Image loadFromDisk(const QString &key);
    void keepInMemory(const QString &key, const Image &image);
    void onQueue(std::function<void()> job, Completion completion);

    AutoPurgeCache m_memory;
    std::atomic<AutoPurgeCache *> m_memCache = &m_memory;
    mutable std::mutex m_pathsMutex;
    QString m_diskCachePath;
    QStringList m_customPaths;
    QObject m_observer;
    platform::SerialQueue m_ioQueue{"com.corvantix.WebImageCache"};
};

} // namespace webimage
