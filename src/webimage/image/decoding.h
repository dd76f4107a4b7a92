#pragma once

#include "webimage/image/image.h"

/// From encoded bytes to images that are ready to draw. Any thread.
namespace webimage {

/// Decodes PNG, JPEG, GIF, WebP, TIFF or BMP, with its orientation. No image for anything else, for
/// damaged or cut bytes and for an enormous image.
Image imageWithData(const QByteArray &data);

/// As much of the first frame as the start of a file holds, at the size of the whole.
Image partialImageWithData(const QByteArray &data);

ImageOrientation imageOrientationFromImageData(const QByteArray &data);
/// Up for a value that EXIF does not define.
ImageOrientation orientationFromExif(int value);
inline ImageOrientation exifOrientationToiOSOrientation(int value) {
    return orientationFromExif(value);
}

/// The frames are at the screen's scale. A GIF of one frame is a still image, and frames from the
/// first undecodable one on are left out.
Image animatedGIFWithData(const QByteArray &data);

/// The resource data/NAME@2x.gif on a screen that is fine enough, else data/NAME.gif, else the
/// picture of that name.
Image animatedGIFNamed(const QString &name);

/// The image in a pixel format that is drawn without conversion. An animated one stays as it is.
Image decodedImageWithImage(const Image &image);

/// The image, or each of its frames, at scale 2 or 3 if the key ends like "@2x.png" or "@3x.jpeg",
/// and otherwise at 1.
Image scaledImageForCacheKey(const QString &key, const Image &image);

/// The two steps above, the second only if `decompresses`: what the cache and the downloader hand
/// out.
Image preparedImage(const Image &image, const QString &key, bool decompresses);

/// Each frame scaled to cover `size` and cut to it about its centre. A still image counts as one
/// frame. The image itself if `size` is its own or zero.
Image animatedImageByScalingAndCroppingToSize(const Image &image, const QSizeF &size);

} // namespace webimage
