#include "platform/pictures/png.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImageReader>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1A\n";

/// The format that Qt's reader picks for the kind of file: callers tell by it whether a picture
/// has alpha, and Qt keeps palettes, grey and 16 bits as they are.
QImage::Format wholeFormat(int type, int depth, bool transparent) {
    const bool grey = type == PNG_COLOR_TYPE_GRAY;
    if (type == PNG_COLOR_TYPE_PALETTE || (grey && (depth < 8 || (depth == 8 && transparent))))
        return depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    if (grey && !transparent)
        return depth == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    const bool alpha = transparent || (type & PNG_COLOR_MASK_ALPHA);
    if (depth == 16)
        return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

QImage::Format wholeFormat(png_structp png, png_infop info) {
    return wholeFormat(png_get_color_type(png, info), png_get_bit_depth(png, info),
                       png_get_valid(png, info, PNG_INFO_tRNS));
}

/// Sets the transformations that turn the rows into the format that `wholeFormat` gives, and
/// returns it.
QImage::Format setUpPngRows(png_structp png, png_infop info) {
    const int depth = png_get_bit_depth(png, info);
    const QImage::Format format = wholeFormat(png, info);
    // The file's 16-bit samples are big-endian, and Qt's are the machine's own.
    if (depth == 16 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_swap(png);
    switch (format) {
    case QImage::Format_Mono:
        // Qt keeps a picture of black and white with white first.
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY)
            png_set_invert_mono(png);
        return format;
    case QImage::Format_Indexed8:
        png_set_packing(png);
        return format;
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return format;
    default:
        break;
    }

    const bool alpha = format == QImage::Format_RGBA64 || format == QImage::Format_ARGB32;
    png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    if (depth == 16) {
        if (!alpha)
            png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
        return format;
    }
    // Format_ARGB32 and Format_RGB32 are words, so a pixel's bytes stand reversed on a
    // little-endian machine.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        if (!alpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    return format;
}

/// Whether the header shows a picture too large to decode, before any chunk is walked or any
/// picture data inflated: the rows of such a picture, all there and valid, would cost seconds to
/// inflate only to be refused, where Qt's reader refuses it from its header. Taken `asItComes` it
/// is Format_ARGB32; taken whole, the narrowest format of its kind, which a transparency chunk can
/// only widen: the whole reader looks again once libpng has read the chunks before the rows.
bool headerShowsTooLarge(QByteArrayView bytes, bool asItComes) {
    constexpr qsizetype kHeaderEnd = 8 + 8 + 13;
    if (bytes.size() < kHeaderEnd || !hasPngSignature(bytes))
        return false;
    const char *header = bytes.data() + 8;
    if (qFromBigEndian<quint32>(header) != 13 || QByteArrayView(header + 4, 4) != "IHDR")
        return false;
    // libpng refuses a side of 0 or of 2^31 pixels or more as damaged.
    const quint32 width = qFromBigEndian<quint32>(header + 8);
    const quint32 height = qFromBigEndian<quint32>(header + 12);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    const QImage::Format format = asItComes
                                      ? QImage::Format_ARGB32
                                      : wholeFormat(uchar(header[17]), uchar(header[16]), false);
    return !fitsAllocationLimit(QSize(int(width), int(height)), format);
}

/// What a pass of libpng's own reader is after, and what it found. Qt's PNG reader leaves libpng's
/// errors to libpng, which prints them on standard error, and it cannot stop where the bytes end;
/// this one has error functions of its own, and takes whatever part of the file has come.
struct PngPass {
    enum class Want { Size, Check, Pixels, Whole };
    Want want;
    QSize size;
    /// With `Pixels`: the rows that have come so far, the others transparent. With `Whole`: the
    /// picture as Qt's reader would give it.
    QImage image;
    bool damaged = false;
    bool ended = false;
};

/// A picture of the size in Format_ARGB32 with no row come yet; null if it is too large.
QImage transparentCanvas(QSize size) {
    if (!fitsAllocationLimit(size, QImage::Format_ARGB32))
        return {};
    QImage canvas(size, QImage::Format_ARGB32);
    // QImage::fill would make the missing rows opaque.
    std::fill_n(canvas.bits(), canvas.sizeInBytes(), 0);
    return canvas;
}

PngPass &passOf(png_structp png) {
    return *static_cast<PngPass *>(png_get_progressive_ptr(png));
}

// libpng leaves these by a long jump, so they hold nothing that has to be destroyed.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    static_cast<PngPass *>(png_get_error_ptr(png))->damaged = true;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngInfo(png_structp png, png_infop info) {
    PngPass &pass = passOf(png);
    pass.size = QSize(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    if (pass.want == PngPass::Want::Size)
        return png_process_data_pause(png, 0), void();
    if (pass.want == PngPass::Want::Pixels) {
        // Whatever the file holds becomes 8-bit straight alpha in the order of Format_ARGB32.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        // libpng moves only a real alpha channel to the front, never the byte that it fills in,
        // so on a big-endian machine that byte goes first from the start.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            png_set_bgr(png);
        } else {
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
        }
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (pass.want == PngPass::Want::Pixels &&
        png_get_rowbytes(png, info) == png_size_t(pass.size.width()) * 4)
        pass.image = transparentCanvas(pass.size);
    // With nowhere to put them, the rows would be inflated for nothing.
    if (pass.want == PngPass::Want::Pixels && pass.image.isNull())
        png_process_data_pause(png, 0);
}

void onPngRow(png_structp png, png_bytep row, png_uint_32 number, int) {
    PngPass &pass = passOf(png);
    if (row && !pass.image.isNull() && number < png_uint_32(pass.image.height()))
        png_progressive_combine_row(png, pass.image.scanLine(int(number)), row);
}

void onPngEnd(png_structp png, png_infop) {
    passOf(png).ended = true;
}

/// Kept apart from `readPng`, so that the jump back lands in a frame that owns nothing.
void processPng(png_structp png, png_infop info, QByteArrayView bytes) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return;
    png_set_progressive_read_fn(png, png_get_error_ptr(png), onPngInfo, onPngRow, onPngEnd);
    png_process_data(png, info, png_bytep(bytes.data()), png_size_t(bytes.size()));
}

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto &rest = *static_cast<QByteArrayView *>(png_get_io_ptr(png));
    if (length > png_size_t(rest.size()))
        png_error(png, "Read Error");
    std::memcpy(out, rest.data(), length);
    rest = rest.sliced(qsizetype(length));
}

/// Reads the file from end to end as Qt's reader does, row by row, which finds more to complain of
/// than the progressive reader: that is lenient about picture data that ends too soon.
void checkPng(png_structp png, png_infop info, QByteArrayView &rest, QByteArray &row) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return;
    png_set_read_fn(png, &rest, readPngBytes);
    png_read_info(png, info);
    // Left unended: no reader here takes it.
    if (!fitsAllocationLimit(
            QSize(int(png_get_image_width(png, info)), int(png_get_image_height(png, info))),
            wholeFormat(png, info)))
        return;
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(qsizetype(png_get_rowbytes(png, info)));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, png_bytep(row.data()), nullptr);
    }
    png_read_end(png, nullptr);
    static_cast<PngPass *>(png_get_error_ptr(png))->ended = true;
}

/// The colours of a paletted picture, with the alpha that its transparency chunk gives them; a
/// grey picture of few levels has a palette of its levels.
QList<QRgb> pngColours(png_structp png, png_infop info) {
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparentGrey = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &alphas, &alphaCount, &transparentGrey);
    QList<QRgb> colours;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY) {
        const int top = (1 << png_get_bit_depth(png, info)) - 1;
        for (int level = 0; level <= top; ++level) {
            const int value = level * 255 / top;
            const bool hidden = transparentGrey && transparentGrey->gray == level;
            colours.append(hidden ? qRgba(0, 0, 0, 0) : qRgb(value, value, value));
        }
        // As Qt's reader does, a transparent white stays white, and black and white stand
        // reversed, as its rows do.
        if (top == 1) {
            if (transparentGrey && transparentGrey->gray == 1)
                colours[1] = qRgba(255, 255, 255, 0);
            std::swap(colours[0], colours[1]);
        }
        return colours;
    }
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    for (int index = 0; index < count; ++index) {
        const png_color &colour = palette[index];
        colours.append(qRgba(colour.red, colour.green, colour.blue,
                             alphas && index < alphaCount ? alphas[index] : 255));
    }
    return colours;
}

/// The colour space that the chunks around the pixels name, as Qt's reader reads them. Nothing
/// here draws by it, but a picture that is written again, as the image cache and the uploads do,
/// keeps it, so its colours do not shift. The texts and resolution that Qt's reader keeps too are
/// left: nothing reads them.
QColorSpace pngColourSpace(png_structp png, png_infop info) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength)) {
        if (const QColorSpace space = QColorSpace::fromIccProfile(QByteArray::fromRawData(
                reinterpret_cast<const char *>(profile), int(profileLength)));
            space.isValid())
            return space;
    }
    if (png_get_valid(png, info, PNG_INFO_sRGB))
        return QColorSpace::SRgb;
    double gamma = 0;
    if (!png_get_gAMA(png, info, &gamma) || gamma <= 0)
        return {};
    double white[2], red[2], green[2], blue[2];
    if (png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1],
                     &blue[0], &blue[1]))
        return QColorSpace({white[0], white[1]}, {red[0], red[1]}, {green[0], green[1]},
                           {blue[0], blue[1]}, QColorSpace::TransferFunction::Gamma,
                           float(1 / gamma));
    return QColorSpace(QColorSpace::Primaries::SRgb, float(1 / gamma));
}

/// libpng may jump back here from any of its calls, so nothing in this frame has to be destroyed:
/// the image lives in the pass, and `rows` is lent.
void readWholePng(png_structp png, png_infop info, QByteArrayView &rest,
                  std::vector<png_bytep> &rows) {
    PngPass &pass = *static_cast<PngPass *>(png_get_error_ptr(png));
    if (setjmp(png_jmpbuf(png)) != 0)
        return;
    png_set_read_fn(png, &rest, readPngBytes);
    png_read_info(png, info);
    const QSize size(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    const QImage::Format format = setUpPngRows(png, info);
    if (!fitsAllocationLimit(size, format))
        return;
    pass.image = QImage(size, format);
    if (pass.image.isNull())
        return;
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        pass.image.setColorTable(pngColours(png, info));
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > png_size_t(pass.image.bytesPerLine()))
        return;
    rows.resize(size_t(size.height()));
    for (int y = 0; y < size.height(); ++y)
        rows[size_t(y)] = pass.image.scanLine(y);
    png_read_image(png, rows.data());
    png_read_end(png, info);
    if (const QColorSpace space = pngColourSpace(png, info); space.isValid())
        pass.image.setColorSpace(space);
    pass.ended = true;
}

PngPass readPng(QByteArrayView bytes, PngPass::Want want) {
    PngPass pass{.want = want};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &pass, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        pass.damaged = true;
        return pass;
    }
    if (want == PngPass::Want::Check) {
        QByteArray row;
        checkPng(png, info, bytes, row);
    } else if (want == PngPass::Want::Whole) {
        std::vector<png_bytep> rows;
        readWholePng(png, info, bytes, rows);
        if (pass.damaged || !pass.ended)
            pass.image = QImage();
    } else {
        processPng(png, info, bytes);
        // The reader speaks of the picture only once its rows begin, but its size is known from
        // the header on, and a picture cut short in the chunks between is shown at that size.
        // The header refuses a side of 0, so a width is there only once it has been read.
        const QSize header(int(png_get_image_width(png, info)),
                           int(png_get_image_height(png, info)));
        if (want == PngPass::Want::Pixels && !pass.damaged && pass.size.isEmpty() &&
            !header.isEmpty()) {
            pass.size = header;
            pass.image = transparentCanvas(header);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return pass;
}

/// A head of a PNG file longer than this is refused: libpng holds no chunk longer than 8 MB, and
/// no real picture keeps that much before its pixels.
constexpr qint64 kMaxPngHead = 8 << 20;

/// The chunks before the picture data, and the header of the first of those: all the reader needs
/// for the size. Empty if the file ends first or keeps too much before its pixels.
QByteArray pngHead(QIODevice &file) {
    QByteArray head = file.read(8);
    while (head.size() < kMaxPngHead) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return {};
        head += header;
        if (QByteArrayView(header).sliced(4) == "IDAT")
            return head;
        const qint64 rest = qint64(qFromBigEndian<quint32>(header.constData())) + 4;
        if (rest > kMaxPngHead - head.size())
            return {};
        const QByteArray data = file.read(rest);
        if (data.size() < rest)
            return {};
        head += data;
    }
    return {};
}

/// The chunk walk of `isDamagedPng`, which reads no pixels.
bool pngChunksAreDamaged(const QByteArray &bytes, bool stillComing) {
    constexpr qsizetype kSignature = 8;
    constexpr qsizetype kLengthAndType = 8;
    constexpr qsizetype kChecksum = 4;
    if (!bytes.startsWith(kPngSignature))
        return false;
    qsizetype position = kSignature;
    while (position + kLengthAndType <= bytes.size()) {
        const char *chunk = bytes.constData() + position;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        const QByteArrayView type(chunk + 4, 4);
        const qsizetype end = position + kLengthAndType + length + kChecksum;
        // The chunk that the bytes end in may still be coming; but no real picture keeps more
        // than a head's worth in any but its picture data, and the reader sets aside what a chunk
        // claims.
        if (end > bytes.size())
            return !stillComing || (type != "IDAT" && end > kMaxPngHead);
        // The reader skips an ancillary chunk that fails its checksum, and gives up on any other.
        const bool isCritical = !(type[0] & 0x20);
        const uLong checksum =
            crc32(0, reinterpret_cast<const Bytef *>(chunk + 4), uInt(length + 4));
        if (isCritical && checksum != qFromBigEndian<quint32>(chunk + 8 + length))
            return true;
        if (type == "IEND")
            return false;
        position = end;
    }
    return !stillComing;
}

void appendPngBytes(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

} // namespace

bool hasPngSignature(QByteArrayView bytes) {
    return bytes.startsWith(kPngSignature);
}

// The reader's own test. It counts at least four bytes a pixel whatever the format, since a picture
// is drawn at that depth: a grey one of a gigabyte's pixels is refused although its rows would
// take a quarter of that.
bool fitsAllocationLimit(QSize size, QImage::Format format) {
    const qint64 megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0)
        return true;
    const qint64 bits = std::max<qint64>(QImage::toPixelFormat(format).bitsPerPixel(), 32);
    const qint64 bytesPerLine = (size.width() * bits + 31) / 32 * 4;
    return size.height() <= 0 || bytesPerLine <= (megabytes << 20) / size.height();
}

QImage decodePng(const QByteArray &bytes) {
    if (headerShowsTooLarge(bytes, false))
        return {};
    return pngChunksAreDamaged(bytes, false) ? QImage()
                                             : readPng(bytes, PngPass::Want::Whole).image;
}

bool isDamagedPng(const QByteArray &bytes, bool stillComing) {
    if (headerShowsTooLarge(bytes, false))
        return true;
    if (pngChunksAreDamaged(bytes, stillComing))
        return true;
    if (stillComing || !bytes.startsWith(kPngSignature))
        return false;
    // Picture data that does not inflate, a header of no real kind and the like: libpng finds them
    // only as it reads, and Qt's reader would let it say so on standard error.
    const PngPass pass = readPng(bytes, PngPass::Want::Check);
    return pass.damaged || !pass.ended;
}

QImage decodePartialPng(const QByteArray &bytes) {
    if (headerShowsTooLarge(bytes, true))
        return {};
    if (isDamagedPng(bytes, true))
        return {};
    PngPass pass = readPng(bytes, PngPass::Want::Pixels);
    return pass.damaged ? QImage() : std::move(pass.image);
}

std::optional<QSize> pngSizeOfFile(QIODevice &file) {
    const QByteArray head = pngHead(file);
    const PngPass pass = readPng(head, PngPass::Want::Size);
    if (head.isEmpty() || pass.damaged)
        return std::nullopt;
    return pass.size;
}

// Before it writes, Qt's writer loads every image plugin to ask whether one of them would rather
// write PNG, with the libraries behind them: a megabyte and a quarter for the one icon that a
// launch encodes. This one makes the same bytes, through the same library with the same calls.
std::optional<QByteArray> writePng(const QImage &image) {
    const QImage::Format format = image.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !image.textKeys().isEmpty() || !image.offset().isNull())
        return std::nullopt;
    const bool alpha = format != QImage::Format_RGB32;
    // Made before the library may jump back here, which would skip a destructor. Qt's writer names
    // a profile by its description in Latin-1, and a nameless one "Custom".
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_ARGB32 : format);
    const QColorSpace space = image.colorSpace();
    const QByteArray profile = space.isValid() ? space.iccProfile() : QByteArray();
    const QByteArray profileName =
        space.description().isEmpty() ? QByteArray("Custom") : space.description().toLatin1();
    QByteArray bytes;
    // Its errors, such as a profile's name of nothing but spaces, leave by a long jump, unprinted.
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr,
        [](png_structp png, png_const_charp) { png_longjmp(png, 1); },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &bytes, appendPngBytes, [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A pixel is a 32-bit word, 0xAARRGGBB: blue first in memory on a little-endian machine, and
    // alpha, or the unused byte, first on a big-endian one.
    constexpr bool kLittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    if constexpr (kLittleEndian)
        png_set_bgr(png);
    else if (alpha)
        png_set_swap_alpha(png);
    if (space.isValid()) {
        png_set_iCCP(png, info, profileName.constData(), PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(profile.constData()),
                     png_uint_32(profile.size()));
    }
    if (rows.dotsPerMeterX() > 0 || rows.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, png_uint_32(rows.dotsPerMeterX()),
                     png_uint_32(rows.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (!alpha)
        png_set_filler(png, 0, kLittleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace platform
