#include "samples.h"
#include "webimage/image/decoding.h"
#include "webimage/image/formats.h"

#include <QImageReader>
#include <QPainter>

namespace webimage {
namespace {

QByteArray jpegWithExif(const QImage &image, int orientation) {
    const QByteArray exif =
        QByteArray::fromHex("ffe1 0022 457869660000 4d4d002a00000008 0001 0112 0003 00000001 00") +
        char(orientation) + QByteArray(6, 0);
    return encoded(image, "JPEG").insert(2, exif);
}

TEST(Decoding, TellsTheContentTypeByTheFirstBytes) {
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"\xFF", "image/jpeg"}, {"\x89", "image/png"}, {"G", "image/gif"},
        {"I", "image/tiff"},    {"M", "image/tiff"},   {"RIFF1234WEBP", "image/webp"},
        {"RIFF1234WEB", {}},    {"RIFF1234WAVE", {}},  {"", {}}};
    for (const auto &[data, type] : cases)
        EXPECT_EQ(contentTypeForImageData(data), type) << data.constData();
}

TEST(Decoding, ReadsRasterFormatsWholeOrNotAtAll) {
    for (const char *format : {"PNG", "JPEG", "WEBP", "TIFF", "BMP"}) {
        const QByteArray data = encoded(noise(), format);
        EXPECT_EQ(imageWithData(data).size(), QSizeF(128, 128)) << format;
        EXPECT_FALSE(imageWithData(data.left(data.size() / 2))) << format;
    }
    const QByteArray jpeg = encoded(noise(), "JPEG");
    const QByteArray thumbnail = QByteArray::fromHex("ffe2 0006 ffd8ffd9");
    const QByteArray enormous = QByteArray::fromHex("ff7fff7f");
    const QByteArray large = QByteArray::fromHex("d007d007");
    const QByteArray refused[] = {
        "",
        "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>",
        encoded(noise(), "PPM"),
        encoded(noise()).replace(100, 8, "damaged!"),
        jpeg.left(jpeg.size() / 2).insert(2, thumbnail),
        QByteArray(jpeg).replace(jpeg.indexOf("\xFF\xC0") + 5, 4, "\x7F\xFF\x7F\xFF"),
        gif({5, 5}).chopped(3),
        gif({5}).replace(6, 4, enormous).replace(32, 4, enormous),
        gif(QList<int>(100, 5)).replace(6, 4, large).replace(32, 4, large)};
    for (const QByteArray &data : refused)
        EXPECT_FALSE(imageWithData(data)) << "case " << &data - refused;
}

TEST(Decoding, KeepsTheExifOrientationAndShowsTheImageUpright) {
    const int orientations[] = {0, 4, 1, 5, 6, 3, 7, 2, 0};
    for (int exif = 1; exif <= 9; ++exif) {
        QByteArray data = jpegWithExif(noise().copy(0, 0, 16, 8), exif);
        const Image image = imageWithData(data);
        EXPECT_EQ(int(image.orientation()), orientations[exif - 1]) << exif;
        EXPECT_EQ(imageOrientationFromImageData(data), image.orientation());

        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QImage upright = reader.read();
        EXPECT_TRUE(image.picture().toImage() == upright) << exif;
        EXPECT_EQ(image.size(), upright.size());
    }
}

TEST(Decoding, AddsUpTheDelaysOfAGif) {
    const Image image = imageWithData(gif({50, -1, 1, 2}));
    ASSERT_EQ(image.frames().size(), 4);
    EXPECT_NEAR(image.duration(), 0.5 + 0.1 + 0.1 + 0.02, 1e-6);
    EXPECT_EQ(colorOf(image.frames()[1]), Qt::blue);
    EXPECT_EQ(decodedImageWithImage(image), image);
    EXPECT_EQ(imageWithData(gif({5, 5}).chopped(1)).frames().size(), 2);

    const Image still = imageWithData(gif({50}));
    EXPECT_EQ(colorOf(still), Qt::red);
    EXPECT_FALSE(still.isAnimated());
}

TEST(Decoding, FindsANamedGifForTheScreen) {
    support::set("device/scale", "2");
    EXPECT_EQ(animatedGIFNamed("blink").frames().size(), 3);
    EXPECT_EQ(animatedGIFNamed("blink").scale(), 2);
    support::set("device/scale", "1");
    EXPECT_EQ(animatedGIFNamed("blink").frames().size(), 2);
    EXPECT_EQ(animatedGIFNamed("back").size(), platform::Picture::named("back").size());
    EXPECT_FALSE(animatedGIFNamed("nothing"));
}

TEST(Decoding, TakesTheScaleFromTheEndOfTheKey) {
    const std::pair<QString, double> cases[] = {
        {"a@2x.png", 2}, {"a@3x.jpeg", 3}, {"a@2x.png?v=1", 1}, {"@2x.png", 1}, {"ab@2x.gz", 1}};
    for (const auto &[key, scale] : cases) {
        const Image image = scaledImageForCacheKey(key, Image(plain(Qt::red, {6, 6}), 4));
        EXPECT_EQ(image.picture().size(), QSizeF(6, 6) / scale) << qPrintable(key);
        EXPECT_EQ(scaledImageForCacheKey(key, imageWithData(gif({5, 5}))).frames()[1].scale(),
                  scale);
    }
}

TEST(Decoding, CropsEachFrameAboutItsCentreOnACleanCanvas) {
    QImage striped = plain(Qt::blue, {30, 10});
    QPainter(&striped).fillRect(8, 0, 14, 10, Qt::red);
    QImage clear(30, 10, QImage::Format_ARGB32);
    clear.fill(0);
    const Image image = Image::animated({Image(striped), Image(clear)}, 2);

    const Image cropped = animatedImageByScalingAndCroppingToSize(image, {20, 20});
    ASSERT_EQ(cropped.frames().size(), 2);
    EXPECT_EQ(cropped.size(), QSizeF(20, 20));
    EXPECT_EQ(cropped.duration(), 2);
    EXPECT_EQ(colorOf(cropped.frames()[0]), Qt::red);
    EXPECT_EQ(colorOf(cropped.frames()[1]).alpha(), 0);
    EXPECT_EQ(animatedImageByScalingAndCroppingToSize(Image(striped), {5, 5}).frames().size(), 1);
    EXPECT_EQ(animatedImageByScalingAndCroppingToSize(image, {0, 0}), image);
}

} // namespace
} // namespace webimage
