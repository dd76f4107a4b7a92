#include "platform/picture.h"

#include "platform/device.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <mutex>

namespace platform {
namespace {

QString drawingPath(const QString &name) {
    return ":/pictures/" + name + ".svg";
}

/// The raster format that the bytes' signature names, or nothing for any other bytes. Without a
/// format the reader asks every image plugin whether it knows the bytes, and so loads all of them
/// with the libraries behind them, before it tries the formats that it reads itself.
QByteArray rasterFormat(const QByteArray &bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.startsWith(QByteArrayView("II*\0", 4)) ||
        bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    return {};
}

/// The reader's own test: whether the whole picture stays within its allocation limit.
bool fitsAllocationLimit(QSize size, QImage::Format format) {
    const qint64 megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0)
        return true;
    const qint64 bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = (size.width() * bits + 31) / 32 * 4;
    return bytesPerLine * size.height() <= megabytes << 20;
}

/// The reader's own checks end with a line on standard error, so whatever it would complain of
/// is refused before it is handed the bytes.
/// `prepare` may refuse the picture once the reader knows its size.
QImage readImage(const QByteArray &bytes, const std::function<bool(QImageReader &)> &prepare) {
    quietenPictureReaders();
    if (isDamagedPng(bytes))
        return {};
    const QByteArray format = rasterFormat(bytes);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return prepare(reader) ? reader.read() : QImage();
}

/// The pixmap cache's keys of each drawing's renderings, which the cache itself cannot list. Only
/// drawings: there are few of them and few sizes of each, while every decoded image is another.
QMultiHash<QString, QString> &renderingKeys() {
    static auto *keys = new QMultiHash<QString, QString>;
    return *keys;
}

/// Small JPEG bytes made here of late, such as a thumbnail that is checked right after it was
/// made: telling that they decode would mean decoding them again. A kept copy shares its buffer
/// with every copy of it that nobody wrote to, so the same buffer and size mean the same bytes.
class RecentJpegs {
public:
    static constexpr qsizetype kLargest = 64 << 10;

    void keep(const QByteArray &bytes, QSize size) {
        const std::lock_guard lock(m_mutex);
        m_kept[m_next] = {bytes, size};
        m_next = (m_next + 1) % m_kept.size();
    }

    /// The picture's size, when these are such bytes.
    std::optional<QSize> sizeOf(const QByteArray &bytes) {
        const std::lock_guard lock(m_mutex);
        for (const auto &[kept, size] : m_kept) {
            if (!kept.isEmpty() && kept.constData() == bytes.constData() &&
                kept.size() == bytes.size())
                return size;
        }
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::array<std::pair<QByteArray, QSize>, 4> m_kept;
    size_t m_next = 0;
};

RecentJpegs &recentJpegs() {
    static auto *recent = new RecentJpegs;
    return *recent;
}

void appendPngBytes(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

/// The bytes that Qt's PNG writer gives for the formats that pictures are drawn in, through the
/// same library with the same calls; nothing for what else that writer handles (other formats,
/// texts, a colour space, an offset). Before it writes, that writer loads every image plugin to
/// ask whether one of them would rather write PNG, with the libraries behind them: a megabyte and
/// a quarter for the one icon that a launch encodes.
std::optional<QByteArray> writePng(const QImage &image) {
    const QImage::Format format = image.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !image.textKeys().isEmpty() || image.colorSpace().isValid() || !image.offset().isNull())
        return std::nullopt;
    const bool alpha = format != QImage::Format_RGB32;
    // Made before the library may jump back here, which would skip a destructor.
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_ARGB32 : format);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                              [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &bytes, appendPngBytes, [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A pixel is a 32-bit word, blue first in memory.
    png_set_bgr(png);
    if (rows.dotsPerMeterX() > 0 || rows.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, png_uint_32(rows.dotsPerMeterX()),
                     png_uint_32(rows.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray encode(const QImage &image, const char *format, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format, quality) ? buffer.data() : QByteArray();
}

} // namespace

Picture::Picture(QImage image) : m_image(std::move(image)) {}

Picture Picture::named(const QString &name) {
    static const QRegularExpression suffix("(@[23]x)?(\\.(png|jpe?g))?$",
                                           QRegularExpression::CaseInsensitiveOption);
    const QString bare = name.left(suffix.match(name).capturedStart());
    Picture picture;
    if (QFile::exists(drawingPath(bare)))
        picture.m_name = bare;
    return picture;
}

bool Picture::isNull() const {
    return m_name.isEmpty() && m_image.isNull();
}

QSizeF Picture::size() const {
    if (m_name.isEmpty())
        return m_image.deviceIndependentSize();
    static std::mutex mutex;
    static auto *sizes = new QHash<QString, QSize>;
    const std::lock_guard lock(mutex);
    if (!sizes->contains(m_name))
        sizes->insert(m_name, QSvgRenderer(drawingPath(m_name)).defaultSize());
    return sizes->value(m_name);
}

QImage Picture::toImage() const {
    if (m_name.isEmpty())
        return m_image;
    QImage image = render((size() * screenScale()).toSize());
    image.setDevicePixelRatio(screenScale());
    return image;
}

QImage Picture::render(QSize pixels) const {
    if (m_name.isEmpty())
        return m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(drawingPath(m_name)).render(&painter);
    painter.end();
    return image;
}

void Picture::paint(QPainter &painter, const QRectF &target) const {
    const QSize pixels = (target.size() * painter.device()->devicePixelRatio()).toSize();
    if (isNull() || pixels.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter's own filter is good for enlarging, but drops pixels when it shrinks.
    if (m_name.isEmpty() && pixels.width() >= m_image.width())
        return painter.drawImage(target, m_image);

    const QString source = renderingSource();
    const QString key = QString("%1x%2 ").arg(pixels.width()).arg(pixels.height()) + source;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(render(pixels));
        QPixmapCache::insert(key, pixmap);
        if (!m_name.isEmpty() && !renderingKeys().contains(source, key))
            renderingKeys().insert(source, key);
    }
    painter.drawPixmap(target, pixmap, pixmap.rect());
}

void Picture::paintAfresh(QPainter &painter, const QRectF &target) const {
    if (!m_name.isEmpty()) {
        // Vectors drawn straight onto the target, where the painter's clip spares all but the
        // part that changed.
        return QSvgRenderer(drawingPath(m_name)).render(&painter, target);
    }
    paint(painter, target);
}

void Picture::forgetRenderings() const {
    for (const QString &key : renderingKeys().values(renderingSource()))
        QPixmapCache::remove(key);
    renderingKeys().remove(renderingSource());
}

bool Picture::hasRenderings() const {
    QPixmap pixmap;
    return std::ranges::any_of(renderingKeys().values(renderingSource()), [&](const QString &key) {
        return QPixmapCache::find(key, &pixmap);
    });
}

QString Picture::renderingSource() const {
    return m_name.isEmpty() ? QString::number(m_image.cacheKey()) : m_name;
}

bool Picture::operator==(const Picture &other) const {
    return m_name == other.m_name && m_image == other.m_image;
}

QImage decodeImage(const QByteArray &bytes) {
    // The reader refuses what would take more than its allocation limit.
    return readImage(bytes, [](QImageReader &reader) {
        reader.setAutoTransform(true);
        return true;
    });
}

bool isDecodableImage(const QByteArray &bytes) {
    // Decoded, such a picture has at most four bytes a pixel, which must still fit the limit.
    if (const auto size = recentJpegs().sizeOf(bytes);
        size && fitsAllocationLimit(*size, QImage::Format_RGB32))
        return true;
    // The JPEG decoder still reads every block when it draws each as one pixel, so a picture an
    // eighth the size fails wherever the whole one would, except on the size limit.
    const auto atAnEighth = [](QImageReader &reader) {
        const QSize size = reader.size();
        if (reader.format() != "jpeg" || size.isEmpty() ||
            !reader.supportsOption(QImageIOHandler::ScaledSize))
            return true;
        reader.setScaledSize((size / 8).expandedTo({1, 1}));
        return fitsAllocationLimit(size, reader.imageFormat());
    };
    return !readImage(bytes, atAnEighth).isNull();
}

bool isDamagedPng(const QByteArray &bytes, bool stillComing) {
    constexpr qsizetype kSignature = 8;
    constexpr qsizetype kLengthAndType = 8;
    constexpr qsizetype kChecksum = 4;
    if (!bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return false;
    qsizetype position = kSignature;
    while (position + kLengthAndType <= bytes.size()) {
        const char *chunk = bytes.constData() + position;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        const QByteArrayView type(chunk + 4, 4);
        const qsizetype end = position + kLengthAndType + length + kChecksum;
        if (end > bytes.size())
            return !(stillComing && type == "IDAT");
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

void quietenPictureReaders() {
    static const QtMessageHandler shown = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            // Qt's PNG reader passes the library's words on in the image category.
            if (qstrcmp(context.category, "qt.gui.imageio") == 0 && message.startsWith("libpng "))
                return;
            shown(type, context, message);
        });
}

QByteArray encodePng(const QImage &image) {
    if (auto bytes = writePng(image))
        return *std::move(bytes);
    return encode(image, "PNG", -1);
}

QByteArray encodeJpeg(const QImage &image, double quality) {
    const int percent = qRound(std::clamp(quality, 0.0, 1.0) * 100);
    QByteArray bytes;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(flat.rect(), image);
        bytes = encode(flat, "JPEG", percent);
    } else {
        bytes = encode(image, "JPEG", percent);
    }
    if (!bytes.isEmpty() && bytes.size() <= RecentJpegs::kLargest)
        recentJpegs().keep(bytes, image.size());
    return bytes;
}

} // namespace platform
