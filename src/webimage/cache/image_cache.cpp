#include "webimage/cache/image_cache.h"

#include "platform/application/lifecycle.h"
#include "platform/data/digest.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "webimage/cache/cache_folder.h"
#include "webimage/image/decoding.h"
#include "webimage/image/formats.h"

#include <QDir>

namespace webimage {
namespace {

struct Query : WebImageOperation {
    void cancel() override { cancelled = true; }

    std::atomic<bool> cancelled = false;
};

QByteArray encodedLike(const Image &image, const QByteArray &original) {
    // The encoders write no orientation, so they get the pixels upright.
    const QImage pixels = image.picture().toImage();
    return original.size() < 8 || dataHasPNGSignature(original) ? platform::encodePng(pixels)
                                                                : platform::encodeJpeg(pixels, 1);
}

} // namespace

ImageCache &ImageCache::sharedImageCache() {
    static auto *cache = new ImageCache;
    return *cache;
}

ImageCache::ImageCache(const QString &cacheNamespace)
    : m_diskCachePath(makeDiskCachePath("com.corvantix.WebImageCache." + cacheNamespace)) {
    for (const QString &name : {platform::kDidEnterBackground, platform::kWillTerminate})
        platform::observe(name, &m_observer,
                          [this](const platform::Notification &) { backgroundCleanDisk(); });
}

void ImageCache::backgroundCleanDisk() {
    // A desktop does not suspend a process in the background, so the cleaning needs no grace.
    cleanDisk();
}

void ImageCache::storeImage(const Image &image, bool recalculate,
                            const std::optional<QByteArray> &data,
                            const std::optional<QString> &key, bool toDisk) {
    if (!image || !key)
        return;
    keepInMemory(*key, image);
    if (!toDisk)
        return;
    m_ioQueue.post([this, image, recalculate, data, key = *key] {
        const QByteArray bytes =
            data && !recalculate ? *data : encodedLike(image, data.value_or(QByteArray()));
        if (!bytes.isEmpty())
            std::ignore = platform::writeFile(defaultCachePathForKey(key), bytes,
                                              platform::Durability::Cached);
    });
}

void ImageCache::storeImage(const Image &image, const std::optional<QString> &key, bool toDisk) {
    storeImage(image, true, std::nullopt, key, toDisk);
}

Image ImageCache::imageFromMemoryCacheForKey(const QString &key) {
    AutoPurgeCache *memory = memCache();
    return memory ? memory->find(key) : Image();
}

Image ImageCache::imageFromDiskCacheForKey(const QString &key) {
    const Image image = imageFromMemoryCacheForKey(key);
    return image ? image : loadFromDisk(key);
}

std::shared_ptr<WebImageOperation>
ImageCache::queryDiskCacheForKey(const std::optional<QString> &key, QueryCompletion done) {
    if (!done)
        return nullptr;
    if (const Image image = key ? imageFromMemoryCacheForKey(*key) : Image(); image || !key) {
        done(image, image ? ImageCacheSource::Memory : ImageCacheSource::None);
        return nullptr;
    }
    auto query = std::make_shared<Query>();
    m_ioQueue.post([this, query, key = *key, done = std::move(done)]() mutable {
        const Image image = query->cancelled ? Image() : loadFromDisk(key);
        platform::callLater([query, image, done = std::move(done)] {
            if (!query->cancelled)
                done(image, ImageCacheSource::Disk);
        });
    });
    return query;
}

bool ImageCache::diskImageExistsWithKey(const QString &key) const {
    return QFile::exists(defaultCachePathForKey(key));
}

void ImageCache::diskImageExistsWithKey(const QString &key, std::function<void(bool)> completion) {
    if (completion)
        m_ioQueue.post([this, key, completion] {
            platform::callLater(std::bind_front(completion, diskImageExistsWithKey(key)));
        });
}

void ImageCache::removeImageForKey(const std::optional<QString> &key, bool fromDisk,
                                   Completion completion) {
    if (!key)
        return;
    m_memory.remove(*key);
    if (fromDisk)
        onQueue([this, key] { QFile::remove(defaultCachePathForKey(*key)); }, completion);
    else if (completion)
        completion();
}

void ImageCache::clearMemory() {
    m_memory.removeAllObjects();
}

void ImageCache::clearDisk(Completion completion) {
    const auto clear = [this] {
        const QString folder = diskCachePath();
        // To QDir an empty path is the working directory.
        if (folder.isEmpty())
            return;
        QDir(folder).removeRecursively();
        std::ignore = platform::makeDirectory(folder);
    };
    onQueue(clear, std::move(completion));
}

void ImageCache::cleanDisk(Completion completion) {
    onQueue([this] { cleanFolder(diskCachePath(), maxCacheAge, maxCacheSize); },
            std::move(completion));
}

quint64 ImageCache::getSize() {
    return m_ioQueue.run([this] { return folderUsage(diskCachePath(), HiddenItems::Included); })
        .bytes;
}

quint64 ImageCache::getDiskCount() {
    return m_ioQueue.run([this] { return folderUsage(diskCachePath(), HiddenItems::Included); })
        .count;
}

void ImageCache::calculateSize(std::function<void(quint64, quint64)> completion) {
    if (completion)
        m_ioQueue.post([this, completion] {
            const FolderUsage usage = folderUsage(diskCachePath(), HiddenItems::Skipped);
            platform::callLater(std::bind_front(completion, usage.count, usage.bytes));
        });
}

float ImageCache::checkTmpSize() const {
    return float(double(folderUsage(diskCachePath(), HiddenItems::Included).bytes) / 1024 / 1024);
}

void ImageCache::addReadOnlyCachePath(const QString &path) {
    const std::lock_guard lock(m_pathsMutex);
    if (!m_customPaths.contains(path))
        m_customPaths.append(path);
}

QStringList ImageCache::customPaths() const {
    const std::lock_guard lock(m_pathsMutex);
    return m_customPaths;
}

QString ImageCache::diskCachePath() const {
    const std::lock_guard lock(m_pathsMutex);
    return m_diskCachePath;
}

void ImageCache::setDiskCachePath(const QString &path) {
    const std::lock_guard lock(m_pathsMutex);
    m_diskCachePath = path;
}

QString ImageCache::defaultCachePathForKey(const QString &key) const {
    return cachePathForKey(key, diskCachePath());
}

QString ImageCache::cachePathForKey(const QString &key, const QString &folder) {
    return folder + '/' + cachedFileNameForKey(key);
}

QString ImageCache::cachedFileNameForKey(const QString &key) {
    return platform::md5Hex(key.isValidUtf16() ? key.toUtf8() : QByteArray());
}

QString ImageCache::makeDiskCachePath(const QString &fullNamespace) {
    return platform::cachesDirectory() + '/' + fullNamespace;
}

void ImageCache::dropMemCache() {
    m_memCache = nullptr;
    clearMemory();
}

quint64 ImageCache::maxMemoryCost() const {
    return memCache() ? m_memory.totalCostLimit() : 0;
}

void ImageCache::setMaxMemoryCost(quint64 cost) {
    m_memory.setTotalCostLimit(cost);
}

quint64 ImageCache::maxMemoryCountLimit() const {
    return memCache() ? m_memory.countLimit() : 0;
}

void ImageCache::setMaxMemoryCountLimit(quint64 count) {
    m_memory.setCountLimit(count);
}

std::optional<QByteArray>
ImageCache::diskImageDataBySearchingAllPathsForKey(const QString &key) const {
    for (const QString &folder : QStringList(diskCachePath()) + customPaths()) {
        if (const auto data = platform::readFile(cachePathForKey(key, folder)))
            return *data;
    }
    return std::nullopt;
}

Image ImageCache::diskImageForKey(const QString &key) const {
    const auto data = diskImageDataBySearchingAllPathsForKey(key);
    return data ? preparedImage(imageWithData(*data), key, shouldDecompressImages) : Image();
}

Image ImageCache::loadFromDisk(const QString &key) {
    const Image image = diskImageForKey(key);
    keepInMemory(key, image);
    return image;
}

void ImageCache::keepInMemory(const QString &key, const Image &image) {
    if (AutoPurgeCache *memory = memCache(); memory && image)
        memory->insert(key, image);
}

void ImageCache::onQueue(std::function<void()> job, Completion completion) {
    m_ioQueue.post([job = std::move(job), completion = std::move(completion)] {
        job();
        if (completion)
            platform::callLater(completion);
    });
}

} // namespace webimage
