#include "platform/pictures/picture.h"
#include "platform/pictures/png.h"
#include "support/environment.h"
#include "support/png_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QScopeGuard>

#include <gmock/gmock.h>
#include <png.h>
#include <zlib.h>

#include <vector>

namespace platform {
namespace {

/// What a PNG holds besides its rows, for the kinds that Qt cannot write.
struct Kind {
    const char *name;
    int type;
    int depth;
    bool interlaced = false;
    bool transparent = false;
    double gamma = 0;
    bool sRgb = false;
    bool chromaticities = false;
    bool profile = false;
    bool textAndResolution = false;
    int paletteSize = 0;
};

void appendTo(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

/// A 13 by 7 picture of the kind, its samples a pattern that reaches every palette entry and
/// every level, and the transparent one.
QByteArray written(const Kind &kind) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const auto done = qScopeGuard([&] { png_destroy_write_struct(&png, &info); });
    if (setjmp(png_jmpbuf(png)))
        return {};
    png_set_write_fn(png, &out, appendTo, nullptr);
    constexpr int kWidth = 13, kHeight = 7;
    png_set_IHDR(png, info, kWidth, kHeight, kind.depth, kind.type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int levels = kind.paletteSize ? kind.paletteSize : 1 << std::min(kind.depth, 8);
    std::vector<png_color> palette(size_t(std::max(levels, 1)));
    for (int index = 0; index < levels; ++index)
        palette[size_t(index)] = {png_byte(index * 5), png_byte(255 - index), png_byte(index * 3)};
    const png_byte alphas[] = {0, 128, 200};
    png_color_16 colour{.red = 3, .green = 40, .blue = 77, .gray = 1};
    if (kind.type == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), levels);
        if (kind.transparent)
            png_set_tRNS(png, info, alphas, std::min(3, levels), nullptr);
    } else if (kind.transparent) {
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (kind.gamma > 0)
        png_set_gAMA(png, info, kind.gamma);
    if (kind.sRgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (kind.chromaticities)
        png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06);
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    if (kind.profile)
        png_set_iCCP(png, info, "P3", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(icc.constData()), png_uint_32(icc.size()));
    char key[] = "Comment", value[] = "caf\xC3\xA9";
    png_text text{.compression = PNG_ITXT_COMPRESSION_NONE, .key = key, .text = value};
    if (kind.textAndResolution) {
        png_set_text(png, info, &text, 1);
        png_set_pHYs(png, info, 5000, 4000, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);

    const int channels = kind.type == PNG_COLOR_TYPE_RGB          ? 3
                         : kind.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : kind.type == PNG_COLOR_TYPE_RGBA       ? 4
                                                                  : 1;
    const int samples = kWidth * channels;
    std::vector<png_byte> row(size_t(kWidth * channels * kind.depth + 7) / 8);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < kHeight; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int sample = 0; sample < samples; ++sample) {
                const int value = (sample * 7 + y * 29 + sample * y) % levels;
                if (kind.depth >= 8) {
                    const int bytes = kind.depth / 8;
                    for (int byte = 0; byte < bytes; ++byte)
                        row[size_t(sample * bytes + byte)] = png_byte(
                            kind.type == PNG_COLOR_TYPE_PALETTE ? value : value * (byte + 3) + y);
                } else {
                    const int bit = sample * kind.depth;
                    row[size_t(bit / 8)] |= png_byte(value << (8 - kind.depth - bit % 8));
                }
            }
            // The first pixel is the transparent colour of the kinds that have one.
            if (kind.type != PNG_COLOR_TYPE_PALETTE && y == 0) {
                const png_uint_16 first[] = {colour.red, colour.green, colour.blue};
                if (kind.depth < 8)
                    row[0] = png_byte((row[0] & (0xFF >> kind.depth)) | 1 << (8 - kind.depth));
                // An alpha sample, where there is one, is left as it was.
                const int colours = channels >= 3 ? 3 : 1;
                for (int sample = 0; kind.depth >= 8 && sample < colours; ++sample) {
                    const png_uint_16 value = colours == 1 ? colour.gray : first[sample];
                    if (kind.depth == 16)
                        row[size_t(sample * 2)] = 0, row[size_t(sample * 2 + 1)] = png_byte(value);
                    else
                        row[size_t(sample)] = png_byte(value);
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    return out;
}

QByteArray saved(const QImage &image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

/// What tells the two images apart, or nothing. Texts and resolution are not kept: nothing reads
/// them.
QString difference(const QImage &ours, const QImage &qts) {
    if (ours.format() != qts.format())
        return QString("format %1, not %2").arg(ours.format()).arg(qts.format());
    if (ours.size() != qts.size() || ours.devicePixelRatio() != qts.devicePixelRatio())
        return "size or scale";
    if (ours.colorTable() != qts.colorTable())
        return "colour table";
    if (ours.colorSpace() != qts.colorSpace())
        return "colour space";
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            if (ours.pixelColor(x, y).rgba64() != qts.pixelColor(x, y).rgba64())
                return QString("pixel %1,%2").arg(x).arg(y);
        }
    }
    return {};
}

TEST(Png, DecodesEveryKindAsQtsReaderDoes) {
    QImage drawing(21, 9, QImage::Format_ARGB32);
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x)
            drawing.setPixel(x, y, qRgba(x * 12, y * 28, (x * y) % 256, (x * 40 + y) % 256));
    }
    QImage described = drawing.convertToFormat(QImage::Format_RGB32);
    described.setText("Title", "Über");
    described.setDotsPerMeterX(2000);
    described.setColorSpace(QColorSpace::AdobeRgb);

    QList<std::pair<QString, QByteArray>> files;
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8,
          QImage::Format_Grayscale16, QImage::Format_RGB32, QImage::Format_ARGB32,
          QImage::Format_RGBX64, QImage::Format_RGBA64})
        files.append(
            {QString("saved as format %1").arg(format), saved(drawing.convertToFormat(format))});
    files.append({"saved with text, resolution and colour space", saved(described)});
    constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kPalette = PNG_COLOR_TYPE_PALETTE,
                  kRgb = PNG_COLOR_TYPE_RGB, kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA,
                  kRgba = PNG_COLOR_TYPE_RGBA;
    const Kind kinds[] = {
        {"grey, 1 bit", kGrey, 1},
        {"grey, 2 bits", kGrey, 2},
        {"grey, 4 bits, interlaced", kGrey, 4, true},
        {"grey, 1 bit, transparent", kGrey, 1, false, true},
        {"grey, 4 bits, transparent", kGrey, 4, false, true},
        {"grey, 8 bits, transparent", kGrey, 8, false, true},
        {"grey, 16 bits, transparent", kGrey, 16, false, true},
        {"grey, 16 bits, interlaced", kGrey, 16, true},
        {"palette, 1 bit", kPalette, 1},
        {"palette, 4 bits, interlaced", kPalette, 4, true},
        {"palette of 200, transparent", kPalette, 8, false, true, 0, false, false, false, false,
         200},
        {"RGB, transparent", kRgb, 8, false, true},
        {"RGB, interlaced", kRgb, 8, true},
        {"grey and alpha", kGreyAlpha, 8},
        {"grey and alpha, 16 bits", kGreyAlpha, 16},
        {"RGBA, 16 bits, interlaced", kRgba, 16, true},
        {"gamma alone", kRgb, 8, false, false, 0.7},
        {"gamma of the standard space", kRgb, 8, false, false, 0.45455, true},
        {"gamma and chromaticities", kRgba, 8, false, false, 0.5, false, true},
        {"chromaticities alone", kRgb, 8, false, false, 0, false, true},
        {"a colour profile and gamma", kPalette, 8, false, false, 0.5, false, false, true},
        {"text and resolution", kGreyAlpha, 8, false, false, 0, false, false, false, true},
    };
    for (const Kind &kind : kinds)
        files.append({kind.name, written(kind)});
    // An animation's frames are chunks that neither reader knows: both show the first picture.
    QByteArray animated = files.first().second;
    const QByteArray control = QByteArray::fromHex("61634c540000000200000000");
    const uLong sum =
        crc32(0, reinterpret_cast<const Bytef *>(control.data()), uInt(control.size()));
    animated.insert(33, QByteArray::fromHex("00000008") + control +
                            QByteArray::fromHex(
                                QByteArray::number(qulonglong(sum), 16).rightJustified(8, '0')));
    files.append({"with a chunk of an animation", animated});

    const support::StderrCapture stderrCapture;
    for (const auto &[name, bytes] : files) {
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        const QImage qts = QImage::fromData(bytes, "PNG");
        ASSERT_FALSE(qts.isNull()) << name.toStdString();
        EXPECT_EQ(difference(decodeImage(bytes), qts), "") << name.toStdString();
    }

    // Qt's reader reads the rows of a 16-bit RGB picture with a transparent colour as though they
    // had four samples a pixel, and so makes nonsense of it. The colours are those of the same
    // picture without one, which it reads right; the colour that the file names is transparent.
    const QImage ours = decodeImage(written({"deep", kRgb, 16, false, true}));
    const QImage opaque = QImage::fromData(written({"deep", kRgb, 16}), "PNG");
    ASSERT_EQ(ours.format(), QImage::Format_RGBA64);
    EXPECT_EQ(difference(ours.convertToFormat(QImage::Format_RGBX64), opaque), "");
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x)
            ASSERT_EQ(ours.pixelColor(x, y).alpha(), x == 0 && y == 0 ? 0 : 255) << x << "," << y;
    }
    EXPECT_EQ(stderrCapture.text(), "");
}

TEST(Png, APartialPictureHasItsSizeFromTheHeaderOn) {
    // Every chunk that may stand between the header and the rows: palette, transparency, gamma,
    // a colour profile, a text and a resolution.
    const QByteArray bytes = written({"all before the rows", PNG_COLOR_TYPE_PALETTE, 8, false, true,
                                      0.5, false, false, true, true, 200});
    const qsizetype rows = bytes.indexOf("IDAT") + 4;
    ASSERT_GT(rows, 100);
    constexpr qsizetype kHeaderEnd = 8 + 8 + 13 + 4;
    for (qsizetype length = 0; length <= rows; ++length) {
        const QImage partial = decodePartialPng(bytes.first(length));
        EXPECT_FALSE(isDamagedPng(bytes.first(length), true)) << length;
        if (length < kHeaderEnd) {
            EXPECT_TRUE(partial.isNull()) << length;
            continue;
        }
        ASSERT_EQ(partial.size(), QSize(13, 7)) << length;
        ASSERT_EQ(partial.format(), QImage::Format_ARGB32) << length;
        for (int y = 0; y < partial.height(); ++y) {
            for (int x = 0; x < partial.width(); ++x)
                ASSERT_EQ(partial.pixel(x, y), 0u) << length << ": " << x << "," << y;
        }
    }
    // A chunk besides the picture data that claims more than a picture keeps before its rows is
    // no picture still coming.
    QByteArray claiming = bytes.first(kHeaderEnd) + QByteArray::fromHex("3ffffff074455874");
    claiming += QByteArray("Comment\0abcdefgh", 16);
    EXPECT_TRUE(decodePartialPng(claiming).isNull());
}

TEST(Png, IsInflatedOnceWhenDecoded) {
    QImage picture(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x, y, x ^ y, (x + y) % 256));
    }
    const QByteArray bytes = saved(picture);
    // A filter byte begins each row.
    const qint64 rows = qint64(picture.height()) * (1 + picture.width() * 4);
    for (const auto &[name, decode] :
         std::initializer_list<std::pair<const char *, bool (*)(const QByteArray &)>>{
             {"decoded", [](const QByteArray &png) { return !decodeImage(png).isNull(); }},
             {"told decodable", [](const QByteArray &png) { return isDecodableImage(png); }},
         }) {
        support::resetInflatedBytes();
        EXPECT_TRUE(decode(bytes)) << name;
        EXPECT_EQ(support::inflatedBytes(), rows) << name;
    }
}

TEST(Png, TooLargeToDecodeIsRefusedFromItsHeader) {
    using support::PngColours;
    // The writer's own files are real ones.
    {
        const QImage small =
            QImage::fromData(support::pngOfZeros(300, 20, PngColours::Rgba), "PNG");
        ASSERT_EQ(small.size(), QSize(300, 20));
        ASSERT_EQ(small.pixel(299, 19), 0u);
    }
    const QuietPictureReading quiet;
    const std::pair<const char *, QByteArray> files[] = {
        {"30000 x 30000 RGBA", support::pngOfZeros(30000, 30000, PngColours::Rgba)},
        {"20000 x 20000 grey", support::pngOfZeros(20000, 20000, PngColours::Grey)},
    };
    const std::pair<const char *, bool (*)(const QByteArray &)> entries[] = {
        {"decoded", [](const QByteArray &png) { return decodeImage(png).isNull(); }},
        {"told decodable", [](const QByteArray &png) { return !isDecodableImage(png); }},
        {"checked", [](const QByteArray &png) { return isDamagedPng(png); }},
        {"checked while half has come",
         [](const QByteArray &png) { return isDamagedPng(png.first(png.size() / 2), true); }},
        {"decoded while half has come",
         [](const QByteArray &png) {
             return decodePartialPng(png.first(png.size() / 2)).isNull();
         }},
        {"decoded as it comes, all of it",
         [](const QByteArray &png) { return decodePartialPng(png).isNull(); }},
    };
    for (const auto &[name, bytes] : files) {
        // Qt's reader refuses it by its allocation limit.
        ASSERT_TRUE(QImage::fromData(bytes, "PNG").isNull()) << name;
        for (const auto &[entry, refuses] : entries) {
            support::resetInflatedBytes();
            EXPECT_TRUE(refuses(bytes)) << name << ", " << entry;
            EXPECT_EQ(support::inflatedBytes(), 0) << name << ", " << entry;
        }
    }
}

TEST(Png, TakesWhatQtsReaderTakesOnEitherSideOfItsLimit) {
    using support::PngColours;
    // A limit of one megabyte puts its edge at pictures that are quick to make and read.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
    const QuietPictureReading quiet;
    struct Edge {
        PngColours colours;
        int width;
        /// The most rows that the limit takes. Qt's reader counts four bytes a pixel even for grey,
        /// which it keeps at one: at one, 1024 rows of 1024 would fit.
        int rows;
    };
    for (const auto &[colours, width, rows] : {
             Edge{PngColours::Grey, 1024, 256},
             Edge{PngColours::Grey, 1001, (1 << 20) / 4004},
             Edge{PngColours::GreyAndAlpha, 512, 512},
             Edge{PngColours::Rgb, 300, (1 << 20) / 1200},
             Edge{PngColours::Rgba, 1, 1 << 18},
         }) {
        for (const int height : {rows, rows + 1}) {
            const QByteArray bytes = support::pngOfZeros(width, height, colours);
            const bool fits = height == rows;
            ASSERT_EQ(!QImage::fromData(bytes, "PNG").isNull(), fits) << width << " x " << height;
            EXPECT_EQ(!decodeImage(bytes).isNull(), fits) << width << " x " << height;
            EXPECT_EQ(isDecodableImage(bytes), fits) << width << " x " << height;
            EXPECT_EQ(!isDamagedPng(bytes), fits) << width << " x " << height;
            EXPECT_EQ(!decodePartialPng(bytes.first(bytes.size() / 2)).isNull(), fits)
                << width << " x " << height;
        }
    }
    // The JPEG reader counts grey the same way, and a JPEG is told decodable from a smaller copy.
    for (const int height : {256, 257}) {
        QImage grey(1024, height, QImage::Format_Grayscale8);
        grey.fill(100);
        const QByteArray jpeg = encodeJpeg(grey, 0.8);
        const bool fits = height == 256;
        ASSERT_EQ(!QImage::fromData(jpeg, "JPEG").isNull(), fits) << height;
        EXPECT_EQ(isDecodableImage(jpeg), fits) << height;
    }
}

} // namespace
} // namespace platform
