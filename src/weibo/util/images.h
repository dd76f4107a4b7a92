#pragma once

#include "platform/pictures/picture.h"

#include <QTransform>

/// Resizing, cutting and stretching images. Sizes are in points; what is resized has a scale of 1.
namespace weibo {

/// A picture that grows by repeating the column and the row after its caps, so that its corners
/// keep their shape. A cap of 0 stretches that direction as a whole.
struct StretchableImage {
    platform::Picture picture;
    int leftCapWidth = 0;
    int topCapHeight = 0;

    int rightCapWidth() const;
    int bottomCapHeight() const;
    platform::Picture stretchedTo(QSize size) const;
};

StretchableImage stretchableImageByCenter(const platform::Picture &picture);
StretchableImage stretchableImageByHeightCenter(const platform::Picture &picture);
StretchableImage stretchableImageByWidthCenter(const platform::Picture &picture);

/// One of the client's own drawings.
platform::Picture bundlePicture(const QString &name);

/// How a camera's pixels have to be turned to stand upright. `platform::decodeImage` has done that.
enum class ImageOrientation {
    Up,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored
};

struct ResizeOptions {
    Qt::TransformationMode quality = Qt::SmoothTransformation;
    /// Shows where the image is transparent: the result is opaque.
    QColor background = Qt::white;
    ImageOrientation orientation = ImageOrientation::Up;
};

QImage resizedImage(const QImage &image, QSizeF size, const ResizeOptions &options = {});
/// `transform` takes the place of the orientation. Its origin is at the bottom left.
QImage resizedImage(const QImage &image, QSizeF size, const QTransform &transform,
                    bool drawTransposed, const ResizeOptions &options = {});
QTransform transformForOrientation(ImageOrientation orientation, QSizeF size);
/// Throws `std::invalid_argument` for a mode that does not keep the proportions.
QImage resizedImageWithContentMode(const QImage &image, Qt::AspectRatioMode mode, QSizeF bounds,
                                   const ResizeOptions &options = {});
/// Within 1600 by 1600, and never enlarged.
QImage resizedImageWithCompressionLevelHighResolution(const QImage &image);

/// The first keeps the image's scale; the second counts pixels.
QImage croppedImage(const QImage &image, const QRectF &rect);
QImage cropImageWithSourceImage(const QImage &image, const QRect &rect);
/// Fills `size` and cuts off what overflows, equally on both sides.
QImage imageByScalingAndCroppingForSize(const QImage &image, QSize size);
QImage imageWithSize(const QImage &image, QSize size);
QImage imageWithPureColorBackgroundImage(const QColor &color, QSize size);
/// Turns the image about its centre. `rect` is in the result's coordinates.
QImage rotatedImageWithtransform(const QImage &image, const QTransform &transform,
                                 const std::optional<QRect> &rect = {});
inline QImage customRotateImageWithtransform(const QImage &image, const QTransform &transform,
                                             const QRect &rect) {
    return rotatedImageWithtransform(image, transform, rect);
}

/// The file's image, upright, with no side longer than `maxPixels`.
QImage resizeImageToMaxSize(int maxPixels, const QString &sourcePath);
QSize imageSizeWithoutLoadingWithPath(const QString &path);

} // namespace weibo
