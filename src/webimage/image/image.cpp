#include "webimage/image/image.h"

#include <QTransform>

namespace webimage {
namespace {

/// Mirroring comes first, then a quarter turn clockwise.
struct Turn {
    bool mirrorsX;
    bool mirrorsY;
    bool rotates;
};

Turn turnFor(ImageOrientation orientation) {
    static constexpr Turn kTurns[] = {
        {false, false, false}, // Up
        {true, true, false},   // Down
        {true, true, true},    // Left
        {false, false, true},  // Right
        {true, false, false},  // UpMirrored
        {false, true, false},  // DownMirrored
        {false, true, true},   // LeftMirrored
        {true, false, true},   // RightMirrored
    };
    return kTurns[int(orientation)];
}

} // namespace

struct Image::Data {
    QImage bitmap;
    double scale = 1;
    ImageOrientation orientation = ImageOrientation::Up;
    QList<Image> frames;
    double duration = 0;
};

Image::Image(QImage bitmap, double scale, ImageOrientation orientation) {
    if (!bitmap.isNull())
        m_data = std::make_shared<Data>(Data{std::move(bitmap), scale, orientation});
}

Image Image::animated(QList<Image> frames, double duration) {
    if (frames.isEmpty())
        return {};
    Data data = frames.first().data();
    data.frames = std::move(frames);
    data.duration = duration;
    Image image;
    image.m_data = std::make_shared<Data>(std::move(data));
    return image;
}

const Image::Data &Image::data() const {
    static const auto *nothing = new Data;
    return m_data ? *m_data : *nothing;
}

const QImage &Image::bitmap() const {
    return data().bitmap;
}

double Image::scale() const {
    return data().scale;
}

ImageOrientation Image::orientation() const {
    return data().orientation;
}

QSizeF Image::size() const {
    const QSizeF stored = QSizeF(bitmap().size()) / scale();
    return turnFor(orientation()).rotates ? stored.transposed() : stored;
}

const QList<Image> &Image::frames() const {
    return data().frames;
}

double Image::duration() const {
    return data().duration;
}

platform::Picture Image::picture() const {
    const Turn turn = turnFor(orientation());
    QImage upright = bitmap().mirrored(turn.mirrorsX, turn.mirrorsY);
    if (turn.rotates)
        upright = upright.transformed(QTransform().rotate(90));
    upright.setDevicePixelRatio(scale());
    return upright;
}

} // namespace webimage
