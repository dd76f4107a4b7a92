#include "feedback/screen/full_screen_photo_view.h"

#include "platform/data/text.h"
#include "platform/views/gesture.h"

namespace feedback {
namespace {

constexpr double kZoomSeconds = 0.4;

} // namespace

FullScreenPhotoView::FullScreenPhotoView()
    : colorView(views::add<views::View>(this, rect())),
      imageView(views::add<views::ImageView>(this, {})) {
    loadColorView();
    new views::TapRecognizer(this, [this] { dismissView(); });
}

void FullScreenPhotoView::addImage(const QImage &image, const QRectF &thumbRect,
                                   std::function<void()> dismissed) {
    m_originalThumbRect = thumbRect;
    updateThumbRect();
    m_callBack = std::move(dismissed);
    m_animationFinish = false;
    imageView->setPicture(image);
    views::animate(
        this, {.duration = kZoomSeconds}, [this](double progress) { setZoom(progress); },
        [this](bool) { m_animationFinish = true; });
}

void FullScreenPhotoView::dismissView() {
    if (!std::exchange(m_animationFinish, false))
        return;
    views::animate(
        this, {.duration = kZoomSeconds}, [this](double progress) { setZoom(1 - progress); },
        [this](bool) {
            remove();
            if (m_callBack)
                m_callBack();
        });
}

void FullScreenPhotoView::resetViewFrame() {
    loadColorView();
    updateThumbRect();
    setZoom(m_zoom);
}

void FullScreenPhotoView::loadColorView() {
    if (colorView->parent() != this) {
        colorView->setParent(this);
        colorView->lower();
        colorView->show();
    }
    views::fillParent(colorView);
}

void FullScreenPhotoView::updateThumbRect() {
    const QRectF &given = m_originalThumbRect;
    // Before version 8 a window's coordinates did not turn with the device.
    if (platform::doubleValue(platform::systemVersion()) >= 8 ||
        !platform::isLandscape(orientation))
        m_thumbRect = given;
    else
        m_thumbRect = {{views::screenBounds().width() - given.bottom(), given.x()}, given.size()};
}

QRectF FullScreenPhotoView::photoRect() const {
    const QRectF screen = views::screenBounds();
    const QSizeF size = imageView->picture().size();
    if (size.width() <= screen.width() && size.height() <= screen.height())
        return views::contentRect(size, screen, views::ContentMode::Center);
    const QSizeF shape = m_originalThumbRect.isEmpty() ? size : m_originalThumbRect.size();
    return views::contentRect(shape, screen, views::ContentMode::AspectFit);
}

void FullScreenPhotoView::setZoom(double zoom) {
    m_zoom = zoom;
    colorView->setBackgroundColor(QColor::fromRgbF(0, 0, 0, float(zoom)));
    views::setFrame(imageView, views::interpolate(m_thumbRect, photoRect(), zoom));
    views::setAlpha(imageView, views::interpolate(0.1, 1.0, zoom));
}

} // namespace feedback
