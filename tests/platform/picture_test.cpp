#include "platform/pictures/picture.h"
#include "platform/resources.h"
#include "support/environment.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>

#include <gmock/gmock.h>
#include <zlib.h>

namespace platform {
namespace {

TEST(Pictures, EveryDrawingRenders) {
    int count = 0;
    for (QDirIterator files(":/pictures", {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
         files.hasNext(); ++count) {
        const QString name = files.next().section('/', 2).chopped(4);
        const QImage image = Picture::named(name + "@2x.png").toImage();
        QImage blank = image;
        blank.fill(Qt::transparent);
        EXPECT_NE(image, blank) << name.toStdString();
    }
    EXPECT_GT(count, 0);
    EXPECT_TRUE(decodeImage(*resourceData("pictures/menu.svg")).isNull());
    for (const char *name : {"menu", "menu.PNG", "menu@3X.jpeg", "menu@2x", "menu.jpg"})
        EXPECT_FALSE(Picture::named(name).isNull()) << name;
    for (const char *name : {"menu.png@2x", "menu@4x.png", "menu.gif", "menu@2x@2x.png"})
        EXPECT_TRUE(Picture::named(name).isNull()) << name;
}

TEST(Pictures, TheQuickTestAgreesWithDecoding) {
    QImage colour(240, 160, QImage::Format_RGB32);
    colour.fill(QColor(12, 104, 235));
    const auto encoded = [](const QImage &image, const char *format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return buffer.data();
    };
    const QByteArray jpeg = encoded(colour, "JPEG");
    // The frame header holds the height and width, big-endian, after its length and precision.
    QByteArray enormous = jpeg;
    const qsizetype frame = enormous.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    enormous.replace(frame + 5, 4, QByteArray::fromHex("4e204e20"));
    const struct {
        const char *name;
        QByteArray bytes;
        bool decodable;
    } cases[] = {
        {"jpeg", jpeg, true},
        {"grey jpeg", encoded(colour.convertToFormat(QImage::Format_Grayscale8), "JPEG"), true},
        {"png", encoded(colour, "PNG"), true},
        {"cut png", encoded(colour, "PNG").left(60), false},
        {"jpeg without its frame", jpeg.left(frame), false},
        {"enormous jpeg", enormous, false},
        {"text", "not a picture", false},
        {"nothing", "", false},
    };
    for (const auto &[name, bytes, decodable] : cases) {
        EXPECT_EQ(!decodeImage(bytes).isNull(), decodable) << name;
        EXPECT_EQ(isDecodableImage(bytes), decodable) << name;
    }

    // Exactly at the reader's limit, and a line beyond it.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const auto cleanup = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    for (const auto &[heightAndWidth, decodable] :
         {std::pair("02000200", true), {"02010200", false}}) {
        QByteArray sized = jpeg;
        sized.replace(frame + 5, 4, QByteArray::fromHex(heightAndWidth));
        EXPECT_EQ(!decodeImage(sized).isNull(), decodable) << heightAndWidth;
        EXPECT_EQ(isDecodableImage(sized), decodable) << heightAndWidth;
    }

    // What was just encoded here is known to decode, but not once a copy of it was changed, nor
    // when it is larger than the reader would take.
    const QByteArray own = encodeJpeg(colour, 0.8);
    QByteArray cut = own;
    cut.truncate(own.indexOf("\xFF\xC0"));
    QByteArray huge = own;
    huge.replace(own.indexOf("\xFF\xC0") + 5, 4, QByteArray::fromHex("4e204e20"));
    for (const auto &[name, bytes, decodable] :
         {std::tuple("own", own, true),
          {"own at the limit", encodeJpeg(colour.scaled(512, 512), 0.8), true},
          {"own beyond the limit", encodeJpeg(colour.scaled(512, 513), 0.8), false},
          {"own without its frame", cut, false},
          {"own made enormous", huge, false}}) {
        EXPECT_EQ(!decodeImage(bytes).isNull(), decodable) << name;
        EXPECT_EQ(isDecodableImage(bytes), decodable) << name;
    }
}

TEST(Pictures, ADamagedPngIsRefusedCheaplyAndQuietly) {
    QImage colour(64, 64, QImage::Format_ARGB32);
    colour.fill(QColor(12, 104, 235));
    colour.setText("Title", "Quorbela");
    colour.setText("Description", QString(200, 'w'));
    const QByteArray png = encodePng(colour);
    // The chunks stand in order after the signature: a length, a type, the data and a checksum.
    const qsizetype text = png.indexOf("tEXt") - 4;
    const qsizetype data = png.indexOf("IDAT") - 4;
    ASSERT_GT(text, 0);
    ASSERT_GT(data, 0);
    const auto changed = [&](qsizetype at, const QByteArray &bytes) {
        return QByteArray(png).replace(at, bytes.size(), bytes);
    };
    // Chunks whose checksums hold, so that only the reader finds what is wrong with them.
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        const QByteArray typed = type + data;
        const uLong sum = crc32(0, reinterpret_cast<const Bytef *>(typed.data()), typed.size());
        return QByteArray::fromHex(QByteArray::number(data.size(), 16).rightJustified(8, '0')) +
               typed +
               QByteArray::fromHex(QByteArray::number(qulonglong(sum), 16).rightJustified(8, '0'));
    };
    const auto header = [&](char depth) {
        return chunk("IHDR", QByteArray::fromHex("0000000200000002") + depth +
                                 QByteArray::fromHex("06000000"));
    };
    QByteArray pixels(64, 0);
    uLongf packed = pixels.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef *>(pixels.data()), &packed,
                       reinterpret_cast<const Bytef *>(QByteArray(2 * 9, 0).data()), 2 * 9),
              Z_OK);
    pixels.truncate(qsizetype(packed));
    const auto file = [&](const QByteArrayList &chunks) {
        return "\x89PNG\r\n\x1A\n" + chunks.join() + chunk("IEND", {});
    };
    const struct {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"with its texts", png, {64, 64}},
        {"a text that fails its checksum", changed(text + 8, "t"), {64, 64}},
        {"a text that claims a gigabyte",
         QByteArray::fromHex("89504e470d0a1a0a 0000000d49484452000000010000000108060000001f15c489"
                             "3ffffff074455874") +
             QByteArray("Comment\0abcdefgh", 16),
         {}},
        {"picture data that claims a gigabyte", changed(data, QByteArray::fromHex("40000000")), {}},
        {"a header that fails its checksum", changed(16, "\x7F"), {}},
        {"without its end", png.chopped(12), {}},
        {"two pixels square, built here", file({header(8), chunk("IDAT", pixels)}), {2, 2}},
        {"picture data that does not inflate",
         file({header(8), chunk("IDAT", QByteArray::fromHex("789cffffffff0011"))}),
         {}},
        {"too little picture data", file({header(8), chunk("IDAT", pixels.first(6))}), {}},
        {"a depth of 3 bits", file({header(3), chunk("IDAT", pixels)}), {}},
        {"an unknown critical chunk",
         file({header(8), chunk("ABCD", "x"), chunk("IDAT", pixels)}),
         {}},
    };
    ASSERT_EQ(cases[2].bytes.size(), 57);

    const qint64 peak = support::peakResidentBytes();
    const support::StderrCapture stderrCapture;
    for (const auto &[name, bytes, size] : cases) {
        EXPECT_EQ(decodeImage(bytes).size(), size.expandedTo({0, 0})) << name;
        EXPECT_EQ(isDecodableImage(bytes), !size.isEmpty()) << name;
    }
    EXPECT_EQ(stderrCapture.text(), "");
    EXPECT_LT(support::peakResidentBytes() - peak, 50 << 20);
}

TEST(Pictures, APictureCutShortIsRefusedQuietly) {
    QImage colour(64, 64, QImage::Format_RGB32);
    colour.fill(QColor(12, 104, 235));
    const support::StderrCapture stderrCapture;
    for (const char *format : {"png", "jpeg", "tiff", "bmp", "webp"}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(colour.save(&buffer, format)) << format;
        for (const qsizetype length : {qsizetype(20), buffer.data().size() / 2})
            std::ignore = decodeImage(buffer.data().first(length));
    }
    EXPECT_EQ(stderrCapture.text(), "");
}

/// The image plugins that this process has loaded, by file name.
QStringList loadedImagePlugins() {
    QFile maps("/proc/self/maps");
    maps.open(QIODevice::ReadOnly);
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins.append(QString(line).section('/', -1));
    }
    plugins.removeDuplicates();
    return plugins;
}

TEST(Pictures, EachFormatIsReadByItsOwnReaderAlone) {
    const auto encoded = [](const QImage &image, const char *format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return buffer.data();
    };
    QImage colour(8, 8, QImage::Format_RGB32);
    colour.fill(QColor(12, 104, 235));
    // A format that Qt reads itself needs no plugin, and asking every plugin whether it knows the
    // bytes would load all of them, with the libraries behind them. Qt's writers load them all
    // anyway, but for PNG.
    const QByteArray png = encodePng(colour);
    EXPECT_EQ(decodeImage(png).size(), QSize(8, 8));
    EXPECT_TRUE(isDecodableImage(png));
    EXPECT_EQ(loadedImagePlugins(), QStringList());

    const QByteArray gif =
        QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    for (const auto &[format, bytes] : {
             std::pair("gif", gif),
             {"jpeg", encodeJpeg(colour, 0.8)},
             {"bmp", encoded(colour, "BMP")},
             {"webp", encoded(colour, "WEBP")},
             {"tiff", encoded(colour, "TIFF")},
         }) {
        EXPECT_FALSE(decodeImage(bytes).isNull()) << format;
        EXPECT_TRUE(isDecodableImage(bytes)) << format;
    }
    // Only what the reader takes, whatever another plugin would read.
    EXPECT_TRUE(decodeImage(encoded(colour, "ICO")).isNull());
}

TEST(Pictures, PngBytesAreThoseOfQtsWriterWithoutItsPlugins) {
    QImage translucent(60, 40, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    QPainter painter(&translucent);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 90, 180));
    painter.drawEllipse(5, 5, 50, 30);
    painter.end();
    QImage pattern(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    }
    QImage withText = pattern;
    withText.setText("Title", "Quorbela");
    QImage dense = pattern.copy(0, 0, 20, 20);
    dense.setDotsPerMeterX(7874);
    dense.setDotsPerMeterY(3937);
    // A decoded picture keeps the colour space that its file names, as most photographs do.
    const auto inSpace = [](QImage image, QColorSpace space, const QString &description = {}) {
        if (!description.isNull())
            space.setDescription(description);
        image.setColorSpace(space);
        return image;
    };
    const QColorSpace profiled =
        QColorSpace::fromIccProfile(QColorSpace(QColorSpace::DisplayP3).iccProfile());
    ASSERT_TRUE(profiled.isValid());
    // The last ones are left to Qt's writer, after the others were written.
    constexpr qsizetype kOurs = 10;
    const struct {
        const char *name;
        QImage image;
    } cases[] = {
        {"translucent", translucent},
        {"opaque", pattern},
        {"opaque with an alpha channel", pattern.convertToFormat(QImage::Format_ARGB32)},
        {"one pixel", pattern.copy(0, 0, 1, 1)},
        {"a drawing", Picture::named("menu").toImage()},
        {"another density", dense},
        {"in the standard colour space", inSpace(pattern, QColorSpace::SRgb)},
        {"in a file's colour space", inSpace(translucent, profiled)},
        {"in a colour space of no name",
         inSpace(dense, QColorSpace(QColorSpace::Primaries::AdobeRgb, 1.8f))},
        {"in a colour space named beyond ASCII",
         inSpace(pattern, QColorSpace::AdobeRgb, "Caf\u00e9 \u2603")},
        {"with a text", withText},
        {"grey", pattern.convertToFormat(QImage::Format_Grayscale8)},
        {"nothing", QImage()},
    };
    QList<QByteArray> ours;
    for (const auto &[name, image] : cases) {
        if (ours.size() == kOurs) {
            EXPECT_EQ(loadedImagePlugins(), QStringList());
        }
        ours.append(encodePng(image));
    }
    for (size_t index = 0; index < std::size(cases); ++index) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        cases[index].image.save(&buffer, "PNG");
        EXPECT_EQ(ours[index], buffer.data()) << cases[index].name;
    }
    EXPECT_TRUE(ours.last().isEmpty());
}

TEST(Pictures, WritersAreAsQuietAsReaders) {
    // What the writers refuse or leave out, they would say on standard error, before anything in
    // the process had read a picture.
    QImage grey(30, 20, QImage::Format_Grayscale8);
    grey.fill(90);
    grey.setColorSpace(QColorSpace::SRgb);
    QImage blankName(30, 20, QImage::Format_ARGB32);
    blankName.fill(Qt::red);
    QColorSpace space(QColorSpace::AdobeRgb);
    space.setDescription("   ");
    blankName.setColorSpace(space);
    // Qt's writer has its libraries' errors said outside the image categories.
    QImage titledBlankName = blankName;
    titledBlankName.setText("Title", "Quorbela");
    const support::StderrCapture stderrCapture;
    const QByteArray png = encodePng(grey);
    EXPECT_EQ(encodePng(blankName), "");
    EXPECT_EQ(encodePng(titledBlankName), "");
    EXPECT_EQ(encodeJpeg(QImage(70000, 1, QImage::Format_RGB32), 0.8), "");
    EXPECT_EQ(stderrCapture.text(), "");
    EXPECT_EQ(decodeImage(png).size(), QSize(30, 20));
}

} // namespace
} // namespace platform
