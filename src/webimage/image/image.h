#pragma once

#include "platform/pictures/picture.h"

#include <QList>

#include <memory>

namespace webimage {

/// How a bitmap has to be turned to stand upright.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7
};

/// A bitmap with a scale and an orientation, or a list of such frames with a duration, or nothing.
/// Copies share one value that never changes, and only they are equal. Any thread.
class Image {
public:
    Image() = default;
    /// No image for a null bitmap.
    explicit Image(QImage bitmap, double scale = 1,
                   ImageOrientation orientation = ImageOrientation::Up);
    /// No image without frames. The bitmap, scale and orientation are the first frame's.
    static Image animated(QList<Image> frames, double duration);

    explicit operator bool() const { return m_data != nullptr; }

    /// The pixels as they were stored, not turned.
    const QImage &bitmap() const;
    /// Pixels per point.
    double scale() const;
    ImageOrientation orientation() const;
    /// In points, upright.
    QSizeF size() const;

    bool isAnimated() const { return !frames().isEmpty(); }
    const QList<Image> &frames() const;
    /// The seconds that all frames take together.
    double duration() const;

    /// What a view shows: upright and at its scale.
    platform::Picture picture() const;

    bool operator==(const Image &) const = default;

private:
    struct Data;
    const Data &data() const;

    std::shared_ptr<const Data> m_data;
};

} // namespace webimage
