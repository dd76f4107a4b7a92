#include "webimage/image/decoding.h"

#include "platform/device.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/png.h"
#include "platform/resources.h"
#include "webimage/image/formats.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace webimage {
namespace {

/// Qt limits the size of one bitmap, but a small GIF can hold thousands of large ones.
constexpr qint64 kMaxAnimationBytes = 256 << 20;

/// A reader that knows only the raster formats, and so never looks for another in outside data.
class Reader : public QImageReader {
public:
    explicit Reader(const QByteArray &data) {
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
        setDevice(&m_buffer);
        setAutoDetectImageFormat(false);
        setFormat(contentTypeForImageData(data).value_or("image/bmp").section('/', 1).toLatin1());
    }
    ~Reader() { setDevice(nullptr); }

    ImageOrientation orientation() const {
        // Qt hands out the EXIF value only in the form of its transformation flags.
        static constexpr int kExifValues[] = {1, 2, 4, 3, 6, 7, 5, 8};
        return orientationFromExif(kExifValues[transformation().toInt()]);
    }

private:
    const platform::QuietPictureReading m_quiet;
    QBuffer m_buffer;
};

Image stillImage(const QByteArray &data) {
    // A PNG is read once, by a reader that says nothing of a damaged one; Qt's gives it no
    // orientation.
    if (dataHasPNGSignature(data))
        return Image(platform::decodeImage(data));
    if (isCutShort(data))
        return {};
    Reader reader(data);
    const ImageOrientation orientation = reader.orientation();
    return Image(reader.read(), 1, orientation);
}

double scaleForKey(const QString &key) {
    if (key.size() < 8)
        return 1;
    const QStringView window = QStringView(key).last(8).first(5);
    return window.contains(u"@3x.") ? 3 : window.contains(u"@2x.") ? 2 : 1;
}

Image croppedFrame(const Image &frame, const QSizeF &size, const QRectF &target) {
    const int scale = platform::screenScale();
    QImage canvas((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.drawImage(target, frame.picture().toImage());
    painter.end();
    return Image(canvas, scale);
}

} // namespace

Image imageWithData(const QByteArray &data) {
    return contentTypeForImageData(data) == "image/gif" ? animatedGIFWithData(data)
                                                        : stillImage(data);
}

Image partialImageWithData(const QByteArray &data) {
    // Qt's PNG reader fails where the data ends, and lets the library say so on standard error.
    if (dataHasPNGSignature(data))
        return Image(platform::decodePartialPng(data));
    Reader reader(data);
    const ImageOrientation orientation = reader.orientation();
    return Image(reader.read(), 1, orientation);
}

ImageOrientation imageOrientationFromImageData(const QByteArray &data) {
    // Qt's reader turns no PNG, and so asking it would only read the picture once more.
    return dataHasPNGSignature(data) ? ImageOrientation::Up : Reader(data).orientation();
}

ImageOrientation orientationFromExif(int value) {
    using enum ImageOrientation;
    static constexpr ImageOrientation kOrientations[] = {
        Up, UpMirrored, Down, DownMirrored, LeftMirrored, Right, RightMirrored, Left};
    return value >= 1 && value <= 8 ? kOrientations[value - 1] : Up;
}

Image animatedGIFWithData(const QByteArray &data) {
    const auto durations = data.startsWith("GIF") ? gifFrameDurations(data) : std::nullopt;
    if (!durations || durations->size() <= 1)
        return stillImage(data);

    Reader reader(data);
    const int scale = platform::screenScale();
    QList<Image> frames;
    double total = 0;
    for (const float duration : *durations) {
        const QImage bitmap = reader.read();
        if (bitmap.isNull())
            break;
        if (bitmap.sizeInBytes() * durations->size() > kMaxAnimationBytes)
            return {};
        frames.append(Image(bitmap, scale));
        total += duration;
    }
    return Image::animated(frames, total);
}

Image animatedGIFNamed(const QString &name) {
    const int scale = platform::screenScale();
    auto data = scale > 1 ? platform::resourceData("data/" + name + "@2x.gif") : std::nullopt;
    if (!data)
        data = platform::resourceData("data/" + name + ".gif");
    return data ? animatedGIFWithData(*data)
                : Image(platform::Picture::named(name).toImage(), scale);
}

Image decodedImageWithImage(const Image &image) {
    const QImage &bitmap = image.bitmap();
    const QImage::Format format =
        bitmap.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.isAnimated() || bitmap.format() == format)
        return image;
    const Image decoded(bitmap.convertToFormat(format), image.scale(), image.orientation());
    return decoded ? decoded : image;
}

Image scaledImageForCacheKey(const QString &key, const Image &image) {
    if (!image.isAnimated())
        return Image(image.bitmap(), scaleForKey(key), image.orientation());
    QList<Image> frames;
    for (const Image &frame : image.frames())
        frames.append(scaledImageForCacheKey(key, frame));
    return Image::animated(frames, image.duration());
}

Image preparedImage(const Image &image, const QString &key, bool decompresses) {
    const Image scaled = scaledImageForCacheKey(key, image);
    return decompresses ? decodedImageWithImage(scaled) : scaled;
}

Image animatedImageByScalingAndCroppingToSize(const Image &image, const QSizeF &size) {
    if (!image || size == image.size() || size.isNull())
        return image;
    QRectF target({0, 0}, image.size().scaled(size, Qt::KeepAspectRatioByExpanding));
    target.moveCenter(QRectF({0, 0}, size).center());
    QList<Image> frames;
    for (const Image &frame : image.isAnimated() ? image.frames() : QList{image}) {
        if (const Image cropped = croppedFrame(frame, size, target))
            frames.append(cropped);
    }
    return Image::animated(frames, image.duration());
}

} // namespace webimage
