#include "weibo/pages/progress_view.h"

#include <QGraphicsDropShadowEffect>

namespace weibo {

WBWebViewProgressView::WBWebViewProgressView(QWidget *parent) : View({}, parent) {
    views::setInteractive(this, false);
    arrange();
}

void WBWebViewProgressView::setProgress(double progress, bool animated, Completion done) {
    animateProgress(progress, animated ? 0.4 : 0, std::move(done));
}

void WBWebViewProgressView::animateProgress(double progress, double duration, Completion done) {
    m_animation.stop();
    m_progress = std::clamp(progress, 0.0, 1.0);
    const auto step = [this, from = m_shown](double fraction) {
        m_shown = views::interpolate(from, m_progress, fraction);
        arrange();
    };
    m_animation = views::animate(this, {.duration = duration}, step, std::move(done));
}

void WBWebViewProgressView::resetProgress() {
    setProgress(0, false);
}

void WBWebViewProgressView::setProgressEdgeInsets(const QMarginsF &insets) {
    m_insets = insets;
    arrange();
}

void WBWebViewProgressView::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    arrange();
}

void WBWebViewProgressView::setAutoSetCornerRadiusToHalfHeight(bool automatic) {
    m_roundsEnds = automatic;
    arrange();
}

void WBWebViewProgressView::setShadowColor(const QColor &color, QPointF offset, double radius,
                                           double opacity, QWidget *layer) {
    setShadow(layer, {.color = color, .offset = offset, .radius = radius, .opacity = opacity});
}

void WBWebViewProgressView::setProgressShadowColor(const QColor &color, QPointF offset,
                                                   double radius, double opacity) {
    setShadowColor(color, offset, radius, opacity, m_fill);
}

void WBWebViewProgressView::setContainerShadowColor(const QColor &color, QPointF offset,
                                                    double radius, double opacity) {
    setShadowColor(color, offset, radius, opacity, m_container);
}

void WBWebViewProgressView::resizeEvent(QResizeEvent *event) {
    arrange();
    View::resizeEvent(event);
}

void WBWebViewProgressView::arrange() {
    QRectF filled = QRectF(rect()) - m_insets;
    filled.setWidth(m_shown * filled.width());
    m_container->setGeometry(rect());
    views::setFrame(m_fill, filled);
    for (views::ImageView *component : {m_container, m_fill}) {
        views::Backdrop backdrop = component->backdrop();
        backdrop.cornerRadius = std::clamp(m_roundsEnds ? height() / 2.0 : m_cornerRadius, 0.0,
                                           component->height() / 2.0);
        component->setBackdrop(backdrop);
    }
}

void setShadow(QWidget *widget, const WBWebViewProgressView::Shadow &shadow) {
    QColor color = shadow.color;
    color.setAlphaF(float(color.alphaF() * std::clamp(shadow.opacity, 0.0, 1.0)));
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setColor(color);
    effect->setOffset(shadow.offset);
    effect->setBlurRadius(shadow.radius);
    widget->setGraphicsEffect(effect);
}

} // namespace weibo
