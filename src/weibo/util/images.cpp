#include "weibo/util/images.h"

#include "platform/log.h"
#include "platform/storage/files.h"

#include <QPainter>

#include <stdexcept>

namespace weibo {
namespace {

using platform::Picture;

int centerCap(double length) {
    return std::max(0, int(std::ceil(length / 2)) - 1);
}

/// Where a side is cut into its first cap, what stretches, and its last cap.
std::array<double, 4> cuts(double length, int firstCap, int lastCap) {
    if (firstCap == 0)
        return {0, 0, length, length};
    const double shrink = std::min(1.0, length / (firstCap + lastCap));
    return {0, firstCap * shrink, length - lastCap * shrink, length};
}

bool isSideways(ImageOrientation orientation) {
    using enum ImageOrientation;
    return orientation == Left || orientation == Right || orientation == LeftMirrored ||
           orientation == RightMirrored;
}

QImage atScaleOne(QImage image) {
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

int StretchableImage::rightCapWidth() const {
    return int(picture.size().width()) - leftCapWidth - 1;
}

int StretchableImage::bottomCapHeight() const {
    return int(picture.size().height()) - topCapHeight - 1;
}

Picture StretchableImage::stretchedTo(QSize size) const {
    if (picture.isNull() || size.isEmpty())
        return {};
    const QImage source = picture.toImage();
    const double scale = source.devicePixelRatio();
    QImage result(size * scale, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);

    const auto cell = [&](QSizeF whole, int column, int row) {
        const auto x = cuts(whole.width(), leftCapWidth, rightCapWidth());
        const auto y = cuts(whole.height(), topCapHeight, bottomCapHeight());
        return QRectF(QPointF(x[column], y[row]) * scale,
                      QPointF(x[column + 1], y[row + 1]) * scale);
    };
    QPainter painter(&result);
    for (int index = 0; index < 9; ++index) {
        if (const QRectF from = cell(picture.size(), index % 3, index / 3); !from.isEmpty())
            painter.drawImage(cell(size, index % 3, index / 3), source, from);
    }
    painter.end();
    result.setDevicePixelRatio(scale);
    return result;
}

StretchableImage stretchableImageByCenter(const Picture &picture) {
    return {picture, centerCap(picture.size().width()), centerCap(picture.size().height())};
}

StretchableImage stretchableImageByHeightCenter(const Picture &picture) {
    return {picture, 0, centerCap(picture.size().height())};
}

StretchableImage stretchableImageByWidthCenter(const Picture &picture) {
    return {picture, centerCap(picture.size().width()), 0};
}

Picture bundlePicture(const QString &name) {
    return Picture::named("weibo/" + name);
}

QImage resizedImage(const QImage &image, QSizeF size, const ResizeOptions &options) {
    return resizedImage(image, size, transformForOrientation(options.orientation, size),
                        isSideways(options.orientation), options);
}

QImage resizedImage(const QImage &image, QSizeF size, const QTransform &transform,
                    bool drawTransposed, const ResizeOptions &options) {
    const QSize pixels = QRectF({}, size).toAlignedRect().size();
    if (image.isNull() || pixels.isEmpty())
        return {};
    const QSize drawn = drawTransposed ? pixels.transposed() : pixels;
    const auto flip = [](int height) { return QTransform(1, 0, 0, -1, 0, height); };

    QImage result(pixels, QImage::Format_RGB32);
    result.fill(options.background);
    QPainter painter(&result);
    painter.setTransform(flip(drawn.height()) * transform * flip(pixels.height()));
    painter.drawImage(0, 0,
                      atScaleOne(image.scaled(drawn, Qt::IgnoreAspectRatio, options.quality)));
    return result;
}

QTransform transformForOrientation(ImageOrientation orientation, QSizeF size) {
    using enum ImageOrientation;
    QTransform transform;
    if (orientation == Down || orientation == DownMirrored)
        transform.translate(size.width(), size.height()).rotate(180);
    else if (orientation == Left || orientation == LeftMirrored)
        transform.translate(size.width(), 0).rotate(90);
    else if (orientation == Right || orientation == RightMirrored)
        transform.translate(0, size.height()).rotate(-90);
    if (orientation >= UpMirrored)
        transform.translate(isSideways(orientation) ? size.height() : size.width(), 0).scale(-1, 1);
    return transform;
}

QImage resizedImageWithContentMode(const QImage &image, Qt::AspectRatioMode mode, QSizeF bounds,
                                   const ResizeOptions &options) {
    if (mode == Qt::IgnoreAspectRatio)
        throw std::invalid_argument("Unsupported content mode: " + std::to_string(mode));
    QSizeF size = image.deviceIndependentSize();
    if (isSideways(options.orientation))
        size.transpose();
    return resizedImage(image, size.scaled(bounds, mode).toSize().expandedTo({1, 1}), options);
}

QImage resizedImageWithCompressionLevelHighResolution(const QImage &image) {
    return resizedImageWithContentMode(image, Qt::KeepAspectRatio,
                                       image.deviceIndependentSize().boundedTo({1600, 1600}));
}

QImage croppedImage(const QImage &image, const QRectF &rect) {
    const double scale = image.devicePixelRatio();
    QImage cropped = cropImageWithSourceImage(
        image, QTransform::fromScale(scale, scale).mapRect(rect).toAlignedRect());
    cropped.setDevicePixelRatio(scale);
    return cropped;
}

QImage cropImageWithSourceImage(const QImage &image, const QRect &rect) {
    return rect.intersects(image.rect()) ? atScaleOne(image.copy(rect & image.rect())) : QImage();
}

QImage imageByScalingAndCroppingForSize(const QImage &image, QSize size) {
    if (image.isNull() || size.isEmpty()) {
        platform::log("could not scale image");
        return {};
    }
    const QImage large =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QSize overflow = large.size() - size;
    return cropImageWithSourceImage(large,
                                    {QPoint(overflow.width() / 2, overflow.height() / 2), size});
}

QImage imageWithSize(const QImage &image, QSize size) {
    return atScaleOne(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage imageWithPureColorBackgroundImage(const QColor &color, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage rotatedImageWithtransform(const QImage &image, const QTransform &transform,
                                 const std::optional<QRect> &rect) {
    const QImage rotated = image.transformed(transform, Qt::SmoothTransformation);
    return rect ? croppedImage(rotated, *rect) : rotated;
}

QImage resizeImageToMaxSize(int maxPixels, const QString &sourcePath) {
    const QImage image = platform::decodeImage(platform::readFile(sourcePath).value_or(""));
    if (std::max(image.width(), image.height()) <= maxPixels)
        return image;
    return image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSize imageSizeWithoutLoadingWithPath(const QString &path) {
    return platform::imageSizeOfFile(path);
}

} // namespace weibo
