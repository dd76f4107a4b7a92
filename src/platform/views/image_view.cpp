#include "platform/views/image_view.h"

#include "platform/clock.h"

#include <QPainter>

#include <cmath>

namespace views {

using platform::Picture;

QRectF contentRect(const QSizeF &size, const QRectF &bounds, ContentMode mode) {
    if (mode == ContentMode::Stretch || size.isEmpty())
        return bounds;
    QRectF rect({0, 0}, size);
    if (mode != ContentMode::Center)
        rect.setSize(size.scaled(bounds.size(), mode == ContentMode::AspectFit
                                                    ? Qt::KeepAspectRatio
                                                    : Qt::KeepAspectRatioByExpanding));
    rect.moveCenter(bounds.center());
    // On whole points a picture is copied instead of filtered, which is sharper and quicker.
    return QRect(rect.topLeft().toPoint(), rect.size().toSize());
}

ImageView::ImageView(const Picture &picture, ContentMode mode, QWidget *parent)
    : View({}, parent), m_picture(picture), m_mode(mode) {
    setInteractive(this, false);
}

ImageView::~ImageView() {
    dropRendering();
}

void ImageView::dropRendering() {
    m_release.stop();
    m_held = {};
}

void ImageView::hideEvent(QHideEvent *event) {
    dropRendering();
    View::hideEvent(event);
}

void ImageView::setPicture(const Picture &picture) {
    m_picture = picture;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

void ImageView::setHighlightedPicture(const Picture &picture) {
    m_highlightedPicture = picture;
    update();
}

void ImageView::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void ImageView::startAnimating(const QList<Picture> &frames, double duration) {
    stopAnimating();
    m_frames = frames;
    if (frames.isEmpty())
        return;
    const double perFrame = duration > 0 ? duration / double(frames.size()) : 1.0 / 30;
    m_animation = animateForever(this, [this, perFrame](double seconds) {
        const auto frame = qsizetype(std::fmod(seconds / perFrame, double(m_frames.size())));
        if (std::exchange(m_frame, frame) != frame)
            update();
    });
}

void ImageView::stopAnimating() {
    m_animation.stop();
    m_frame = 0;
    update();
}

const Picture &ImageView::shownPicture() const {
    if (isAnimating())
        return m_frames[m_frame];
    return m_highlighted && !m_highlightedPicture.isNull() ? m_highlightedPicture : m_picture;
}

void ImageView::paintEvent(QPaintEvent *event) {
    View::paintEvent(event);
    const Picture &picture = shownPicture();
    const QRectF target = contentRect(picture.size(), rect(), m_mode);
    QPainter painter(this);
    if (backdrop().cornerRadius <= 0) {
        if (m_keepsRendering)
            return picture.paint(painter, target);
        // Drawn afresh, the picture costs little while only small parts of it change, as under
        // an animation. Painted whole at every frame while it moves, as when it is dragged, it
        // would cost a full rendering each time, so one is kept while whole paints in new places
        // come within a quarter of a second of each other, and dropped at any other paint, when
        // they stop, and when the view goes. What fades over it leaves it in place, and keeps none.
        constexpr double kInARow = 0.25;
        const QRect painted = event->region().boundingRect();
        const bool whole =
            2 * qint64(painted.width()) * painted.height() > qint64(width()) * height();
        const double now = platform::monotonicSeconds();
        const QPoint place = mapTo(window(), QPoint());
        const bool inARow = whole && place != m_lastWholePlace && now - m_lastWholePaint < kInARow;
        if (whole) {
            m_lastWholePaint = now;
            m_lastWholePlace = place;
        }
        if (!inARow) {
            dropRendering();
            return picture.paintAfresh(painter, target);
        }
        // Kept here rather than in the pixmap cache, which refuses a rendering larger than its
        // limit, such as one of a large screen at twice the density, and would push the small
        // pictures of other views out to make room for one that it takes.
        const double ratio = painter.device()->devicePixelRatio();
        const QSize pixels = (target.size() * ratio).toSize();
        if (m_held.picture != picture || m_held.rendering.size() != pixels) {
            QPixmap rendering(pixels);
            rendering.fill(Qt::transparent);
            QPainter layer(&rendering);
            picture.paintAfresh(layer, QRectF(QPointF(), pixels));
            layer.end();
            rendering.setDevicePixelRatio(ratio);
            m_held = {picture, rendering};
        }
        m_release.start(kInARow, [this] { dropRendering(); });
        return painter.drawPixmap(target.topLeft(), m_held.rendering);
    }

    // A clip path would leave the corners jagged, so the picture is drawn into their shape.
    QImage rounded(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    rounded.setDevicePixelRatio(devicePixelRatio());
    rounded.fill(Qt::transparent);
    QImage content = rounded;
    QPainter layer(&content);
    picture.paint(layer, target);
    layer.end();
    layer.begin(&rounded);
    Backdrop{Qt::black, backdrop().cornerRadius}.paint(layer, rect());
    layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
    layer.drawImage(0, 0, content);
    layer.end();
    painter.drawImage(0, 0, rounded);
}

} // namespace views
