#include "platform/application/lifecycle.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "webimage/image/decoding.h"
#include "webimage/image/formats.h"
#include "webimage/image_world.h"

#include <QDir>

namespace webimage {
namespace {

using namespace support;
using testing::ElementsAre;

TEST(Cache, WritesTheGivenBytesOrAnEncodingLikeThem) {
    ImageCache cache;
    const Image image(bitmap(8, 8));
    const QByteArray jpeg = platform::encodeJpeg(bitmap(8, 8), 0.1);
    const auto stored = [&](bool recalculate, const std::optional<QByteArray> &data) {
        cache.storeImage(image, recalculate, data, "abc", true);
        settle();
        return platform::readFile(
                   platform::cachesDirectory() +
                   "/com.corvantix.WebImageCache.default/900150983cd24fb0d6963f7d28e17f72")
            .value();
    };
    EXPECT_EQ(stored(false, "bare"), "bare");
    EXPECT_TRUE(stored(true, jpeg).startsWith("\xFF\xD8"));
    EXPECT_NE(stored(true, jpeg), jpeg);
    for (const auto &data :
         {std::optional(png(1)), std::optional<QByteArray>("short"), std::optional<QByteArray>()})
        EXPECT_TRUE(stored(true, data).startsWith("\x89PNG"));

    EXPECT_EQ(cache.getDiskCount(), 1U);
    EXPECT_EQ(cache.getSize(), quint64(stored(true, {}).size()));
    const FullDisk full;
    cache.storeImage(image, "other");
    EXPECT_EQ(cache.getDiskCount(), 1U);
}

TEST(Cache, AQueryAnswersFromTheNearestLevelAndNeverAfterACancel) {
    ImageCache cache;
    ASSERT_TRUE(platform::writeFile(
        ImageCache::cachePathForKey("shipped@2x.png", homePath("shipped")), png(6, 2)));
    cache.addReadOnlyCachePath(homePath("shipped"));
    QList<std::pair<int, ImageCacheSource>> answers;
    const auto query = [&](const std::optional<QString> &key) {
        return cache.queryDiskCacheForKey(key, [&](const Image &image, ImageCacheSource source) {
            answers.append({image ? int(image.size().width()) : 0, source});
        });
    };
    using enum ImageCacheSource;
    query("missing")->cancel();
    query("missing");
    query("shipped@2x.png");
    EXPECT_EQ(query(std::nullopt), nullptr);
    settle();
    EXPECT_EQ(query("shipped@2x.png"), nullptr);
    platform::postNotification(platform::kDidReceiveMemoryWarning);
    query("shipped@2x.png");
    settle();
    EXPECT_THAT(answers, ElementsAre(std::pair(0, None), std::pair(0, Disk), std::pair(3, Disk),
                                     std::pair(3, Memory), std::pair(3, Disk)));

    cache.setMaxMemoryCost(20);
    cache.storeImage(Image(bitmap(3, 3)), "newer", false);
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("shipped@2x.png"));
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("newer"));
}

TEST(Cache, TheDiskLevelAloneAnswersForItselfAndLeavesMemoryAsItWas) {
    ImageCache cache;
    cache.storeImage(Image(bitmap(4)), "both@2x.png", false);
    ASSERT_TRUE(platform::writeFile(cache.defaultCachePathForKey("both@2x.png"), png(6, 2)));
    ASSERT_TRUE(platform::writeFile(cache.defaultCachePathForKey("noise"), "noise"));
    ASSERT_TRUE(
        platform::writeFile(ImageCache::cachePathForKey("shipped", homePath("shipped")), png(8)));
    cache.addReadOnlyCachePath(homePath("shipped"));

    EXPECT_EQ(cache.diskImageForKey("both@2x.png").size(), QSizeF(3, 1));
    EXPECT_EQ(cache.imageFromMemoryCacheForKey("both@2x.png").size(), QSizeF(4, 1));
    EXPECT_EQ(cache.diskImageForKey("shipped").size(), QSizeF(8, 1));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("shipped"));
    EXPECT_EQ(cache.diskImageDataBySearchingAllPathsForKey("shipped"), png(8));
    for (const char *key : {"noise", "missing"})
        EXPECT_FALSE(cache.diskImageForKey(key)) << key;
}

TEST(Cache, CleansByAgeAndThenOldestFirstToHalfTheLimitAtQuit) {
    platform::freezeClock();
    ImageCache cache;
    for (const int days : {7, 6, 5, 4, 3, 2}) {
        QFile file(cache.diskCachePath() + '/' + QString::number(days));
        ASSERT_TRUE(platform::writeFile(file.fileName(), QByteArray(1 << 20, 'x') + png(9)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(platform::currentDateTime().addSecs(-days * 86'400),
                         QFile::FileModificationTime);
    }
    const auto left = [&] { return QDir(cache.diskCachePath()).entryList(QDir::Files).join(""); };
    cache.cleanDisk();
    settle();
    EXPECT_EQ(left(), "23456");
    cache.maxCacheSize = 5'000'000;
    platform::terminateApplication();
    EXPECT_EQ(left(), "23");
}

TEST(Cache, MeasuresRemovesAndClears) {
    ImageCache cache;
    ASSERT_TRUE(
        platform::writeFile(cache.diskCachePath() + "/folder/file", QByteArray(1 << 19, 0)));
    ASSERT_TRUE(platform::writeFile(cache.diskCachePath() + "/.hidden", QByteArray(1 << 20, 0)));
    QList<quint64> visible;
    cache.calculateSize([&](quint64 count, quint64 bytes) { visible = {count, bytes}; });
    settle();
    EXPECT_THAT(visible, ElementsAre(2, 1 << 19));
    EXPECT_EQ(cache.getDiskCount(), 3U);
    EXPECT_EQ(cache.checkTmpSize(), 1.5f);

    int completions = 0;
    const auto count = [&] { ++completions; };
    cache.storeImage(Image(bitmap(1)), "key");
    cache.removeImageForKey(std::nullopt, false, count);
    cache.removeImageForKey("key", false, count);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("key"));
    EXPECT_EQ(cache.getDiskCount(), 4U);
    cache.removeImageForKey("key", true, count);
    EXPECT_EQ(cache.getDiskCount(), 3U);
    cache.clearDisk(count);
    settle();
    EXPECT_EQ(cache.getDiskCount(), 0U);
    EXPECT_EQ(completions, 3);
}

TEST(Decoding, SniffsScalesAndTurns) {
    EXPECT_EQ(contentTypeForImageData("RIFF....WEBP"), "image/webp");
    for (const QByteArray other : {"RIFF....WAVE", "RIFF", "", "<svg"})
        EXPECT_EQ(contentTypeForImageData(other), std::nullopt);
    for (const auto &[key, scale] :
         {std::pair{"a@2x.png", 2}, {"a@3x.jpeg", 3}, {"a@2x.png?v=1", 1}, {"@2x.png", 1}})
        EXPECT_EQ(scaledImageForCacheKey(key, imageWithData(gif({5, 5}))).frames().last().scale(),
                  scale)
            << key;

    using enum ImageOrientation;
    const ImageOrientation orientations[] = {
        Up, UpMirrored, Down, DownMirrored, LeftMirrored, Right, RightMirrored, Left, Up};
    for (char exif = 1; exif <= 9; ++exif) {
        QByteArray jpeg = platform::encodeJpeg(bitmap(8, 4), 1);
        jpeg.insert(2, QByteArray::fromHex(
                           "ffe1 0022 457869660000 4d4d002a00000008 0001 0112 0003 00000001 00") +
                           exif + QByteArray(6, 0));
        const Image image = imageWithData(jpeg);
        EXPECT_EQ(image.orientation(), orientations[exif - 1]) << int(exif);
        EXPECT_EQ(image.size(), exif >= 5 && exif <= 8 ? QSizeF(4, 8) : QSizeF(8, 4));
        EXPECT_TRUE(image.picture().toImage() == platform::decodeImage(jpeg)) << int(exif);
    }
}

TEST(Decoding, AnimationsKeepTheirTimeAndEachFrameItsOwnPixels) {
    const Image image = imageWithData(gif({1, 30, 0}));
    EXPECT_NEAR(image.duration(), 0.5, 1e-6);
    const Image cropped = animatedImageByScalingAndCroppingToSize(image, {4, 2});
    ASSERT_EQ(cropped.frames().size(), 3);
    EXPECT_EQ(cropped.frames()[0].bitmap().pixelColor(2, 2), Qt::red);
    EXPECT_EQ(cropped.frames()[1].bitmap().pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(animatedImageByScalingAndCroppingToSize(Image(bitmap(9, 9)), {4, 2}).size(),
              QSizeF(4, 2));
}

TEST(Decoding, TellsEachFramesTimeAndAShortOneAsATenth) {
    const QByteArray source = gif({1, 30, 0});
    const struct {
        qsizetype index;
        float seconds;
    } cases[] = {{0, 0.1F}, {1, 0.3F}, {2, 0.1F}, {3, 0.1F}, {-1, 0.1F}};
    for (const auto &[index, seconds] : cases)
        EXPECT_NEAR(frameDurationAtIndex(index, source), seconds, 1e-6) << index;
    EXPECT_NEAR(frameDurationAtIndex(0, source.left(source.size() / 2)), 0.1F, 1e-6);
}

TEST(Decoding, RefusesWhatIsCutEnormousOrNoRaster) {
    const QByteArray jpeg = platform::encodeJpeg(bitmap(64, 64), 1);
    const QByteArray enormous =
        gif({1}).replace(QByteArray::fromHex("0100 0100"), QByteArray::fromHex("ff7f ff7f"));
    for (const QByteArray &bytes :
         {jpeg.left(jpeg.size() / 2), png(64, 64).left(3000), gif({1, 1}).chopped(5), enormous,
          QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>")})
        EXPECT_FALSE(imageWithData(bytes)) << bytes.left(4).toHex().toStdString();
}

TEST(Decoding, FindsANamedGifForTheScreen) {
    set("device/scale", "2");
    EXPECT_EQ(animatedGIFNamed("blink").frames().size(), 3);
    set("device/scale", "1");
    EXPECT_EQ(animatedGIFNamed("blink").frames().size(), 2);
    EXPECT_EQ(animatedGIFNamed("back").size(), platform::Picture::named("back").size());
    EXPECT_FALSE(animatedGIFNamed("nothing"));
}

} // namespace
} // namespace webimage
