#include "qq/screens/notify_view.h"

#include <cmath>

namespace qq {

UINotifyView::UINotifyView(const platform::Picture &image, const QString &text, QWidget *parent)
    : View({.cornerRadius = 10, .borderWidth = 1}, parent),
      m_icon(new views::ImageView(image, views::ContentMode::Stretch, this)),
      m_label(new views::Label(text, {views::boldFont(14), Qt::white, Qt::AlignHCenter, 0}, this)) {
    setGeometry(kDefaultFrame);
    views::setInteractive(this, false);
    setCurrentOpacity(0);
    ajustTextAndImagePosition();
}

void UINotifyView::setImage(const platform::Picture &image) {
    m_icon->setPicture(image);
    ajustTextAndImagePosition();
}

void UINotifyView::setText(const QString &text) {
    m_label->setText(text);
    ajustTextAndImagePosition();
}

void UINotifyView::setRoundness(double radius) {
    views::Backdrop box = backdrop();
    box.cornerRadius = radius;
    setBackdrop(box);
}

void UINotifyView::setBorderColor(const QColor &color) {
    views::Backdrop box = backdrop();
    box.borderColor = color;
    setBackdrop(box);
}

void UINotifyView::setCurrentOpacity(double opacity) {
    m_opacity = opacity;
    m_icon->setVisible(opacity > 0);
    m_label->setVisible(opacity > 0);
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, float(opacity)));
}

void UINotifyView::presentWithDuration(double duration, double speed, std::function<void()> done) {
    m_isAnimating = true;
    animateOpacity(destinationOpacity, {speed}, [=, this] { fadeAfter(duration, speed, done); });
}

void UINotifyView::fadeAfter(double delay, double speed, std::function<void()> done) {
    animateOpacity(0, {speed, delay}, [this, done] {
        m_isAnimating = false;
        if (done)
            done();
    });
}

void UINotifyView::ajustTextAndImagePosition() {
    const QSizeF icon = m_icon->picture().isNull() ? QSizeF(0, 0) : m_icon->picture().size() / 2;
    const double textWidth =
        std::ceil(views::textSize(m_label->text(), m_label->textStyle()).width());
    const double left = std::floor((width() - icon.width() - textWidth) / 2);
    views::setFrame(m_icon, {{left, (height() - icon.height()) / 2}, icon});
    views::setFrame(m_label, {left + icon.width(), 0, textWidth, double(height())});
}

void UINotifyView::animateOpacity(double to, const views::Timing &timing,
                                  std::function<void()> done) {
    m_fade.stop();
    m_fade = views::animate(
        this, timing,
        [this, from = m_opacity, to](double progress) {
            setCurrentOpacity(views::interpolate(from, to, progress));
        },
        [done](bool finished) {
            if (finished)
                done();
        });
}

} // namespace qq
