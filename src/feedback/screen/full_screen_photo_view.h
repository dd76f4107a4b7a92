#pragma once

#include "platform/views/image_view.h"
#include "platform/views/window.h"

namespace feedback {

/// Zooms a photo from its thumbnail to the whole window, and back at a tap. It then destroys
/// itself.
class FullScreenPhotoView : public views::Overlay {
    Q_OBJECT

public:
    FullScreenPhotoView();

    /// `thumbRect` is in the window's coordinates. `dismissed` is called once the viewer has left.
    void addImage(const QImage &image, const QRectF &thumbRect,
                  std::function<void()> dismissed = {});
    /// Ignored while the photo is moving.
    void dismissView();
    /// Lays the photo out for the screen as it is held now.
    void resetViewFrame();
    /// Puts the dark backdrop back under the photo, over the whole view.
    void loadColorView();
    /// Finds where the thumbnail is for the screen as it is held now; the photo leaves from and
    /// returns to there.
    void updateThumbRect();
    QRectF thumbRect() const { return m_thumbRect; }

    platform::Orientation orientation = platform::Orientation::Portrait;
    views::View *const colorView;
    views::ImageView *const imageView;

private:
    QRectF photoRect() const;
    void setZoom(double zoom);

    QRectF m_originalThumbRect;
    QRectF m_thumbRect;
    /// From 0 at the thumbnail to 1 on the whole screen.
    double m_zoom = 0;
    bool m_animationFinish = false;
    std::function<void()> m_callBack;
};

} // namespace feedback
