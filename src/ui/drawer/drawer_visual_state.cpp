#include "ui/drawer/drawer_visual_state.h"

#include <cmath>
#include <numbers>

namespace ui {
namespace {

constexpr double kSmallestScale = 0.9;
constexpr double kDrift = 50;
/// One over the distance of the eye, in points.
constexpr double kPerspective = 0.001;

double travel(const DrawerController &container, DrawerSide side) {
    return std::max(container.maximumDrawerWidth(side), container.visibleDrawerWidth(side));
}

QTransform shift(double x) {
    return QTransform::fromTranslate(x, 0);
}

void setTransform(DrawerController &container, DrawerSide side, const QTransform &transform) {
    if (views::ViewController *drawer = container.sideDrawerViewControllerForSide(side))
        views::setTransform(drawer->view(), transform);
}

} // namespace

QTransform overshootTransform(const DrawerController &container, DrawerSide side, double percent) {
    return shift(direction(side) * container.maximumDrawerWidth(side) * (percent - 1) / 2) *
           QTransform::fromScale(percent, 1);
}

DrawerVisualStateBlock DrawerVisualState::slideAndScaleVisualStateBlock() {
    return [](DrawerController &container, DrawerSide side, double percent) {
        const double scale = std::lerp(kSmallestScale, 1.0, percent);
        setTransform(container, side,
                     QTransform::fromScale(scale, scale) *
                         shift(direction(side) * kDrift * (1 - percent)));
        if (views::ViewController *drawer = container.sideDrawerViewControllerForSide(side))
            views::setAlpha(drawer->view(), percent);
    };
}

DrawerVisualStateBlock DrawerVisualState::slideVisualStateBlock() {
    return parallaxVisualStateBlockWithParallaxFactor(1);
}

DrawerVisualStateBlock DrawerVisualState::swingingDoorVisualStateBlock() {
    return [](DrawerController &container, DrawerSide side, double percent) {
        if (side != DrawerSide::Left)
            side = DrawerSide::Right;
        const double sign = direction(side);
        const double width = travel(container, side);
        // A transform works about the view's middle, so the hinge is first brought there.
        const QTransform hinge = shift(-sign * container.maximumDrawerWidth(side) / 2);
        if (percent > 1) {
            return setTransform(container, side,
                                hinge * shift(sign * width / 2) *
                                    QTransform::fromScale(percent, 1));
        }
        const double angle = sign * (percent - 1) * std::numbers::pi / 2;
        const QTransform swing(std::cos(angle), 0, kPerspective * std::sin(angle), 0, 1, 0, 0, 0,
                               1);
        setTransform(container, side, hinge * swing * shift(sign * width * (percent - 0.5)));
    };
}

DrawerVisualStateBlock
DrawerVisualState::parallaxVisualStateBlockWithParallaxFactor(double factor) {
    return [factor](DrawerController &container, DrawerSide side, double percent) {
        const double lag = factor == 0 ? 0 : travel(container, side) * (percent - 1) / factor;
        setTransform(container, side,
                     percent > 1 ? overshootTransform(container, side, percent)
                                 : shift(direction(side) * lag));
    };
}

} // namespace ui
