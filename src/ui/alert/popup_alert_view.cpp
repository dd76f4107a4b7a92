#include "ui/alert/popup_alert_view.h"

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "ui/alert/text_style.h"

#include <cmath>

namespace ui {
namespace {

using namespace views;

constexpr double kCardWidth = 270;
constexpr double kMessageWidth = 220;
constexpr double kButtonMargin = 40;
const QColor kCancelColor(200, 200, 200);
const QColor kOtherColor(255, 92, 79);

struct Pulse {
    double from, to, duration, delay;
};
constexpr Pulse kPulses[] = {{0, 1.2, 0.23, 0}, {1.2, 0.9, 0.09, 0.02}, {0.9, 1, 0.05, 0.02}};

constexpr double kSpringSeconds = 0.8;

/// A half-damped spring that sets out at one distance a second, and has settled at the end.
double spring(double progress) {
    constexpr double kDamping = 0.5;
    constexpr double kInitialVelocity = 1;
    constexpr double kDecay = 8.5;
    if (progress >= 1)
        return 1;
    const double time = progress * kSpringSeconds;
    const double frequency = kDecay / kDamping * std::sqrt(1 - kDamping * kDamping);
    return 1 - std::exp(-kDecay * time) *
                   (std::cos(frequency * time) +
                    (kDecay - kInitialVelocity) / frequency * std::sin(frequency * time));
}

} // namespace

PopupAlertView::PopupAlertView(const std::optional<QString> &title, const QString &message,
                               const std::optional<QString> &cancelTitle,
                               const std::optional<QString> &otherTitle,
                               std::function<void(int)> clickBlock)
    : Overlay(WindowLevel::Alert), clickBlock(std::move(clickBlock)) {
    hide();
    auto *backdrop = add<ImageView>(this, rect(), platform::Picture::named("ui/alert_backdrop"),
                                    ContentMode::AspectFill);
    // The whole screen, and shown for a moment now and then.
    backdrop->setKeepsRendering(false);
    fillParent(backdrop);
    m_card = add<View>(this, {}, Backdrop{Qt::white, 6});
    if (title) {
        add<Label>(m_card, {0, 10, kCardWidth, 20}, *title,
                   TextStyle{.font = boldFont(17), .alignment = Qt::AlignHCenter});
    }
    auto *label =
        add<Label>(m_card, {}, message,
                   TextStyle{.font = views::font(14), .alignment = Qt::AlignHCenter, .lines = 0});
    const QSizeF needed =
        getLableRectWithMaxWidth(label, {.characterSpace = 2, .lineSpace = 3}, kMessageWidth);
    const double messageHeight = std::clamp(needed.height(), 60.0, 120.0);
    setFrame(label, {25, title ? 40.0 : 10.0, kMessageWidth, messageHeight});
    setFrame(m_card, {0, 0, kCardWidth, messageHeight + 90});
    addButtons(cancelTitle, otherTitle);

    connect(this, &View::resized, this, [this] { setCenter(m_card, restingCenter()); });
}

void PopupAlertView::addButtons(const std::optional<QString> &cancelTitle,
                                const std::optional<QString> &otherTitle) {
    const double width = cancelTitle && otherTitle ? 85 : 190;
    int index = 0;
    for (const auto &[title, color] :
         {std::pair{cancelTitle, kCancelColor}, {otherTitle, kOtherColor}}) {
        if (!title)
            continue;
        const double x = index == 0 ? kButtonMargin : kCardWidth - kButtonMargin - width;
        auto *button = add<Button>(m_card, {x, m_card->height() - 40.0, width, 30}, *title);
        button->setFont(views::font(15));
        button->setBackdrop({color, 3});
        button->onTap(this, [this, index] { btnClick(index); });
        ++index;
    }
}

void PopupAlertView::showAlertView() {
    endEditing(window());
    bringToFront();
    setShowAnimation();
}

void PopupAlertView::setShowAnimation() {
    const QPointF rest = restingCenter();
    setCenter(m_card, rest);
    switch (animationStyle) {
    case AnimationStyle::Scale:
        return pulse(0);
    case AnimationStyle::FromLeft:
        return springFrom({-kCardWidth, rest.y()});
    case AnimationStyle::FromTop:
        return springFrom({rest.x(), -double(m_card->height())});
    }
}

void PopupAlertView::btnClick(int index) {
    if (clickBlock)
        clickBlock(index);
    if (!dontDissmiss)
        dismissAlertView();
}

QPointF PopupAlertView::restingCenter() const {
    return {width() / 2.0, height() * (animationStyle == AnimationStyle::FromTop ? 0.75 : 0.5)};
}

void PopupAlertView::pulse(size_t stage) {
    if (stage == std::size(kPulses))
        return;
    const Pulse &next = kPulses[stage];
    animate(
        this, {.duration = next.duration, .delay = next.delay},
        [this, next](double progress) {
            const double scale = std::lerp(next.from, next.to, progress);
            setTransform(m_card, QTransform::fromScale(scale, scale));
        },
        [this, stage](bool) { pulse(stage + 1); });
}

void PopupAlertView::springFrom(const QPointF &start) {
    animate(this, {.duration = kSpringSeconds, .curve = QEasingCurve::Linear},
            [this, start](double progress) {
                setCenter(m_card, interpolate(start, restingCenter(), spring(progress)));
            });
}

platform::Picture imageWithColor(const QColor &color) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace ui
