#include "platform/pictures/picture.h"

#include "platform/device.h"
#include "platform/pictures/png.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <tiffio.h>

#include <dlfcn.h>
#include <memory>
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
    if (hasPngSignature(bytes))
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

/// The reader's own checks end with a line on standard error, so whatever it would complain of
/// is refused before it is handed the bytes.
/// `prepare` may refuse the picture once the reader knows its size.
QImage readImage(const QByteArray &bytes, const std::function<bool(QImageReader &)> &prepare) {
    const QuietPictureReading quiet;
    // Qt's PNG reader lets libpng speak of a damaged file on standard error, so PNGs are read here,
    // once: telling first whether Qt's reader would complain would mean inflating them twice.
    if (hasPngSignature(bytes))
        return decodePng(bytes);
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

/// Qt's writers pass their libraries' words on as its readers do, such as a colour profile that
/// a grey PNG cannot hold or a side too long for a JPEG; the caller sees the failure, if it is one.
QByteArray encode(const QImage &image, const char *format, int quality) {
    const QuietPictureReading quiet;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format, quality) ? buffer.data() : QByteArray();
}

} // namespace

Picture::Picture(QImage image) : m_image(std::move(image)) {}

Picture Picture::named(const QString &name) {
    // Without the extension of a raster file and the density mark before it, such as "@2x.png".
    QStringView bare(name);
    for (const QStringView extension : {u".png", u".jpg", u".jpeg"}) {
        if (bare.endsWith(extension, Qt::CaseInsensitive)) {
            bare.chop(extension.size());
            break;
        }
    }
    if (bare.size() >= 3 && bare[bare.size() - 3] == u'@' &&
        (bare[bare.size() - 2] == u'2' || bare[bare.size() - 2] == u'3') &&
        bare.last().toLower() == u'x')
        bare.chop(3);
    Picture picture;
    if (QFile::exists(drawingPath(bare.toString())))
        picture.m_name = bare.toString();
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
        // Such a drawing is painted again at every frame of what moves over it, and reading its
        // text each time would cost more than drawing it. Its parsed form is a few kilobytes.
        static auto *parsed = new QHash<QString, std::shared_ptr<QSvgRenderer>>;
        std::shared_ptr<QSvgRenderer> &renderer = (*parsed)[m_name];
        if (!renderer)
            renderer = std::make_shared<QSvgRenderer>(drawingPath(m_name));
        // Vectors drawn straight onto the target, where the painter's clip spares all but the
        // part that changed.
        return renderer->render(&painter, target);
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

QSize imageSizeOfFile(const QString &path) {
    const QuietPictureReading quiet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    if (!hasPngSignature(file.peek(8)))
        return QImageReader(&file).size().expandedTo({0, 0});
    return pngSizeOfFile(file).value_or(QSize()).expandedTo({0, 0});
}

QuietPictureReading::QuietPictureReading() {
    quietenPictureReaders();
}

QuietPictureReading::~QuietPictureReading() = default;

void quietenPictureReaders() {
    // The TIFF library prints what it finds wrong itself, unless it is given functions for that,
    // and Qt's reader gives it none. It is reached by name, as the library of Qt's plugin is:
    // linked, it would be loaded with the libraries behind it at every start, for a format seldom
    // met.
    static const bool tiffQuiet = [] {
        if (void *tiff = dlopen(QUORBELA_TIFF_SONAME, RTLD_LAZY | RTLD_LOCAL)) {
            using Setter = TIFFErrorHandler (*)(TIFFErrorHandler);
            for (const char *name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"}) {
                if (const auto set = reinterpret_cast<Setter>(dlsym(tiff, name)))
                    set(nullptr);
            }
        }
        return true;
    }();
    Q_UNUSED(tiffQuiet);
    static const QtMessageHandler shown = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            // Qt's readers pass their libraries' words on in the image categories: the PNG
            // library's warnings, and all that the JPEG library says of a damaged file.
            if (context.category && qstrncmp(context.category, "qt.gui.imageio", 14) == 0)
                return;
            shown(type, context, message);
        });
}

QByteArray encodePng(const QImage &image) {
    if (auto bytes = writePng(image))
        return *std::move(bytes);
    // Qt's writer leaves libpng's own error function in place, which prints what it refuses, such
    // as a profile's name of nothing but spaces. For a picture that writePng takes but for its
    // texts or offset, the same profile is set through the same calls, so one pixel tells
    // beforehand.
    if (image.colorSpace().isValid() && (!image.textKeys().isEmpty() || !image.offset().isNull())) {
        QImage pixel(1, 1, image.format());
        pixel.fill(0);
        pixel.setColorSpace(image.colorSpace());
        if (const auto probe = writePng(pixel); probe && probe->isEmpty())
            return {};
    }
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
