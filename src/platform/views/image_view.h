#pragma once

#include "platform/clock.h"
#include "platform/pictures/picture.h"
#include "platform/views/animation.h"
#include "platform/views/view.h"

#include <QPixmap>

namespace views {

enum class ContentMode { Stretch, AspectFit, AspectFill, Center };

/// Where a picture of `size` goes in `bounds`.
QRectF contentRect(const QSizeF &size, const QRectF &bounds, ContentMode mode);

/// Shows a picture over its backdrop, cut to the backdrop's corners. It lets the mouse through
/// until it is made interactive.
class ImageView : public View {
    Q_OBJECT

public:
    explicit ImageView(const platform::Picture &picture = {},
                       ContentMode mode = ContentMode::Stretch, QWidget *parent = nullptr);
    ~ImageView() override;

    const platform::Picture &picture() const { return m_picture; }
    void setPicture(const platform::Picture &picture);
    void setContentMode(ContentMode mode);

    /// Shown instead of the picture while the view is highlighted.
    const platform::Picture &highlightedPicture() const { return m_highlightedPicture; }
    void setHighlightedPicture(const platform::Picture &picture);
    void setHighlighted(bool highlighted);

    /// Shows `frames` in turn, all within each `duration`, instead of the picture. A duration of 0
    /// gives each frame a thirtieth of a second.
    void startAnimating(const QList<platform::Picture> &frames, double duration);
    void stopAnimating();
    bool isAnimating() const { return m_animation.isRunning(); }

    /// Off for a large picture that is shown rarely or under small animations: each paint of a
    /// part of it then draws it anew instead of keeping a rendering of it at this view's size,
    /// which is kept only while the whole view is painted in new places again and again, as while
    /// it is dragged. On by default.
    void setKeepsRendering(bool keeps) { m_keepsRendering = keeps; }
    /// Whether such a view keeps a rendering now.
    bool hasRendering() const { return !m_held.rendering.isNull(); }
    const QList<platform::Picture> &frames() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const platform::Picture &shownPicture() const;
    void dropRendering();

    platform::Picture m_picture;
    platform::Picture m_highlightedPicture;
    ContentMode m_mode;
    bool m_highlighted = false;
    bool m_keepsRendering = true;
    double m_lastWholePaint = -1e9;
    QPoint m_lastWholePlace;
    struct Held {
        platform::Picture picture;
        QPixmap rendering;
    };
    Held m_held;
    platform::Timer m_release;
    QList<platform::Picture> m_frames;
    qsizetype m_frame = 0;
    Animation m_animation;
};

} // namespace views
