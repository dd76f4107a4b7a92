#pragma once

#include "platform/views/image_view.h"

namespace weibo {

/// A bar that fills its track from the left. It lets the mouse through.
class WBWebViewProgressView : public views::View {
public:
    using Completion = std::function<void(bool finished)>;

    struct Shadow {
        QColor color = Qt::black;
        QPointF offset;
        double radius = 0;
        double opacity = 0;
    };

    explicit WBWebViewProgressView(QWidget *parent = nullptr);

    /// The track and the bar. Their pictures, colours and borders are set on them.
    views::ImageView *container() const { return m_container; }
    views::ImageView *fillView() const { return m_fill; }

    /// From 0 to 1; during an animation, where it ends.
    double progress() const { return m_progress; }
    /// Each starts from what is shown, and stops the animation before it.
    void setProgress(double progress, bool animated = true, Completion done = {});
    void animateProgress(double progress, double duration, Completion done = {});
    void resetProgress();

    void setProgressEdgeInsets(const QMarginsF &insets);
    /// Never more than half the height.
    void setCornerRadius(double radius);
    void setAutoSetCornerRadiusToHalfHeight(bool automatic);
    /// Gives `layer`, which is the bar, the track or another view, the shadow.
    static void setShadowColor(const QColor &color, QPointF offset, double radius, double opacity,
                               QWidget *layer);
    void setProgressShadowColor(const QColor &color, QPointF offset, double radius, double opacity);
    void setContainerShadowColor(const QColor &color, QPointF offset, double radius,
                                 double opacity);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    views::ImageView *m_container = new views::ImageView({}, views::ContentMode::Stretch, this);
    views::ImageView *m_fill = new views::ImageView({}, views::ContentMode::Stretch, this);
    double m_progress = 0;
    double m_shown = 0;
    QMarginsF m_insets;
    double m_cornerRadius = 0;
    bool m_roundsEnds = false;
    views::Animation m_animation;
};

/// Gives `widget` a shadow in place of any other effect.
void setShadow(QWidget *widget, const WBWebViewProgressView::Shadow &shadow);

} // namespace weibo
