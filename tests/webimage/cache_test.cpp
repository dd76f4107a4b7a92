#include "platform/clock.h"
#include "platform/lifecycle.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "samples.h"
#include "webimage/cache/image_cache.h"

#include <QDir>

#include <sys/stat.h>

namespace webimage {
namespace {

using Answer = std::pair<Image, ImageCacheSource>;

class Cache : public testing::Test {
protected:
    QByteArray fileOf(const QString &key) {
        settle();
        return platform::readFile(cache.defaultCachePathForKey(key)).value_or("");
    }

    /// Returns the room that the file takes on the disk.
    qint64 put(const QString &name, qint64 age, int bytes = 8192) {
        QFile file(cache.diskCachePath() + '/' + name);
        EXPECT_TRUE(platform::writeFile(file.fileName(), QByteArray(bytes, 'x')));
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.setFileTime(platform::currentDateTime().addSecs(-age), QFile::FileModificationTime);
        struct stat status = {};
        fstat(file.handle(), &status);
        return status.st_blocks * 512;
    }

    QStringList files() {
        settle();
        return QDir(cache.diskCachePath()).entryList(QDir::Files | QDir::Hidden);
    }

    ImageCache cache;
    const Image red{plain(Qt::red)};
};

TEST_F(Cache, WritesTheGivenBytesOrAnEncodingLikeThem) {
    cache.storeImage(red, "memory", false);
    cache.storeImage({}, "no image");
    settle();
    EXPECT_FALSE(QFile::exists(cache.diskCachePath()));

    cache.storeImage(red, false, "bare bytes", "abc", true);
    EXPECT_EQ(fileOf("abc"), "bare bytes");
    EXPECT_TRUE(QFile::exists(support::homePath(
        "cache/quorbela/com.corvantix.WebImageCache.default/900150983cd24fb0d6963f7d28e17f72")));

    const std::pair<std::optional<QByteArray>, QByteArray> cases[] = {{png(Qt::blue), "\x89PNG"},
                                                                      {"12345678", "\xFF\xD8"},
                                                                      {"1234567", "\x89PNG"},
                                                                      {{}, "\x89PNG"}};
    for (const auto &[data, start] : cases) {
        cache.storeImage(Image(red.bitmap(), 1, ImageOrientation::Left), true, data, "key", true);
        EXPECT_TRUE(fileOf("key").startsWith(start));
        EXPECT_EQ(QImage::fromData(fileOf("key")).size(), QSize(2, 4));
    }

    const support::FullDisk full(10);
    cache.storeImage(red, "full");
    EXPECT_EQ(files().size(), 2);
}

TEST_F(Cache, AnswersFromMemoryAtOnceAndFromTheDiskLater) {
    Recorder<Answer> answers;
    cache.storeImage(red, "a@2x.png");
    EXPECT_FALSE(cache.queryDiskCacheForKey("a@2x.png", answers.callback()));
    EXPECT_FALSE(cache.queryDiskCacheForKey(std::nullopt, answers.callback()));
    EXPECT_THAT(answers.values(), ElementsAre(Answer(red, ImageCacheSource::Memory),
                                              Answer({}, ImageCacheSource::None)));

    platform::postNotification(platform::kDidReceiveMemoryWarning);
    cache.queryDiskCacheForKey("cancelled", answers.callback())->cancel();
    cache.queryDiskCacheForKey("a@2x.png", answers.callback());
    cache.queryDiskCacheForKey("missing", answers.callback());
    const auto [image, source] = answers.await(2);
    EXPECT_EQ(source, ImageCacheSource::Disk);
    EXPECT_EQ(image.size(), QSizeF(2, 1));
    EXPECT_EQ(cache.imageFromMemoryCacheForKey("a@2x.png"), image);
    EXPECT_EQ(answers.await(3), Answer({}, ImageCacheSource::Disk));
}

TEST_F(Cache, SearchesReadOnlyFoldersInOrderAndDecompressesIfAsked) {
    for (const char *color : {"blue", "red"}) {
        const QImage straight = plain(color).convertToFormat(QImage::Format_ARGB32);
        const QString folder = support::homePath(color);
        ASSERT_TRUE(
            platform::writeFile(ImageCache::cachePathForKey("key", folder), encoded(straight)));
        cache.addReadOnlyCachePath(folder);
    }
    cache.dropMemCache();
    EXPECT_FALSE(cache.diskImageExistsWithKey("key"));
    EXPECT_EQ(colorOf(cache.imageFromDiskCacheForKey("key")), Qt::blue);
    const auto format = [&] { return cache.imageFromDiskCacheForKey("key").bitmap().format(); };
    EXPECT_EQ(format(), QImage::Format_ARGB32_Premultiplied);
    cache.shouldDecompressImages = false;
    EXPECT_EQ(format(), QImage::Format_ARGB32);
}

TEST_F(Cache, EvictsTheLeastRecentlyUsed) {
    const auto held = [&] {
        QString keys;
        for (const QChar key : QString("abcd"))
            keys += cache.imageFromMemoryCacheForKey(key) ? key : '-';
        return keys;
    };
    cache.setMaxMemoryCost(3 * 8);
    for (const char *key : {"a", "b", "c", "c"})
        cache.storeImage(red, key, false);
    cache.imageFromMemoryCacheForKey("a");
    cache.storeImage(red, "d", false);
    EXPECT_EQ(held(), "a-cd");
    cache.setMaxMemoryCountLimit(1);
    EXPECT_EQ(held(), "---d");
}

TEST_F(Cache, CleansByAgeAndThenOldestFirstToBelowHalfTheLimit) {
    platform::freezeClock();
    put("expired", 604800);
    put(".hidden", 999999);
    qint64 each = 0;
    for (const char *name : {"c", "a", "e", "b", "f", "d"})
        each = put(name, 604799 - (*name - 'a'));
    cache.maxCacheSize = 6 * each;
    platform::postNotification(platform::kDidEnterBackground);
    EXPECT_THAT(files(), ElementsAre(".hidden", "a", "b", "c", "d", "e", "f"));

    put("g", 0);
    platform::postNotification(platform::kWillTerminate);
    EXPECT_THAT(files(), ElementsAre(".hidden", "f", "g"));
}

TEST_F(Cache, MeasuresRemovesAndClears) {
    put("folder/file", 0, 1 << 19);
    put(".hidden", 0, 1 << 20);
    EXPECT_EQ(cache.getSize(), 3U << 19);
    EXPECT_EQ(cache.getDiskCount(), 3U);
    EXPECT_EQ(cache.checkTmpSize(), 1.5f);
    Recorder<std::pair<quint64, quint64>> sizes;
    cache.calculateSize(sizes.callback());
    EXPECT_THAT(sizes.await(), testing::Pair(2, 1 << 19));

    Recorder<int> completions;
    cache.storeImage(red, "key");
    cache.removeImageForKey(std::nullopt, false, completions.callback());
    cache.removeImageForKey("key", false, completions.callback());
    EXPECT_EQ(completions.values().size(), 1);
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("key"));
    EXPECT_NE(fileOf("key"), "");
    cache.removeImageForKey("key", true, completions.callback());
    completions.await(1);
    EXPECT_FALSE(cache.diskImageExistsWithKey("key"));

    cache.clearDisk(completions.callback());
    completions.await(2);
    EXPECT_EQ(cache.getDiskCount(), 0U);
    EXPECT_TRUE(QFile::exists(cache.diskCachePath()));
}

} // namespace
} // namespace webimage
