#include "ui/drawer/drawer_controller.h"

#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"
#include "ui/drawer/appearance.h"
#include "ui/drawer/center_container_view.h"

#include <array>
#include <cmath>

namespace ui {
namespace {

using views::GestureRecognizer;
using views::GestureState;

constexpr double kBezelWidth = 20;
constexpr double kFlickSpeed = 200;
constexpr double kSlowestFlickSlide = 400;

constexpr double kOvershootShare = 0.1;
constexpr double kLinearShare = 0.75;
constexpr double kSoftening = 15000;

constexpr double kBounceSeconds = 0.8;
/// Three ever lower hops, in 128ths of the distance.
constexpr std::array<double, 32> kBounceProfile = {
    0,  32, 60, 83, 100, 114, 124, 128, 128, 124, 114, 100, 83, 60, 32, 0,
    24, 42, 54, 62, 64,  62,  54,  42,  24,  0,   18,  28,  32, 28, 18, 0};

/// Where a touch landed. Whatever is neither on the bar nor on the content is over a drawer.
struct Touch {
    bool isPan;
    bool onBar;
    bool onContent;
    /// The edge of the screen at which it landed on the content.
    DrawerSide bezel;
};

OpenGestureModes possibleOpenModes(const Touch &touch, bool bezelHasDrawer) {
    using enum OpenGestureMode;
    return OpenGestureModes()
        .setFlag(PanNavigationBar, touch.isPan && touch.onBar)
        .setFlag(PanCenter, touch.isPan && touch.onContent)
        .setFlag(BezelPan, touch.isPan && bezelHasDrawer);
}

CloseGestureModes possibleCloseModes(const Touch &touch, DrawerSide openSide) {
    using enum CloseGestureMode;
    return CloseGestureModes()
        .setFlag(touch.isPan ? PanNavigationBar : TapNavigationBar, touch.onBar)
        .setFlag(touch.isPan ? PanCenter : TapCenter, touch.onContent)
        .setFlag(BezelPan, touch.isPan && touch.bezel == opposite(openSide))
        .setFlag(PanDrawer, touch.isPan && !touch.onBar && !touch.onContent);
}

/// Follows the finger for a little way, and then ever less, up to twice that.
double overshoot(double excess, double room) {
    const double linear = room * kOvershootShare * kLinearShare;
    if (excess < linear)
        return excess;
    const double beyond = excess - linear;
    return std::round(linear + linear * beyond / std::sqrt(beyond * beyond + kSoftening));
}

double bounceHeight(double progress) {
    const double position = progress * double(kBounceProfile.size() - 1);
    const size_t index = std::min(size_t(position), kBounceProfile.size() - 2);
    return std::lerp(kBounceProfile[index], kBounceProfile[index + 1], position - double(index)) /
           128;
}

} // namespace

void DrawerController::setupGestureRecognizers() {
    m_pan = new views::PanRecognizer(view(), [this] { panGestureCallback(); });
    m_pan->shouldReceiveTouch = [this] { return gestureRecognizer(*m_pan); };
    m_tap = new views::TapRecognizer(view(), [this] { tapGestureCallback(); });
    m_tap->shouldReceiveTouch = [this] { return gestureRecognizer(*m_tap); };
}

QRectF DrawerController::navigationRect() const {
    const auto *navigation = qobject_cast<views::NavigationController *>(m_center);
    if (!navigation)
        return {};
    const QWidget *bar = navigation->visibleViewController()->navigationBar();
    return QRect(m_childContainer->mapFromGlobal(bar->mapToGlobal(QPoint())), bar->size()) &
           m_childContainer->rect();
}

bool DrawerController::isPointContainedWithinNavigationRect(const QPointF &point) const {
    return navigationRect().contains(point);
}

bool DrawerController::isPointContainedWithinCenterViewContentRect(const QPointF &point) const {
    return !isPointContainedWithinNavigationRect(point) &&
           QRectF(m_centerContainer->geometry() & m_childContainer->rect()).contains(point);
}

bool DrawerController::isPointContainedWithinLeftBezelRect(const QPointF &point) const {
    return isPointContainedWithinCenterViewContentRect(point) && point.x() < kBezelWidth;
}

bool DrawerController::isPointContainedWithinRightBezelRect(const QPointF &point) const {
    return isPointContainedWithinCenterViewContentRect(point) &&
           point.x() >= m_childContainer->width() - kBezelWidth;
}

// Where the recogniser's touch landed.
static Touch touchOf(const DrawerController &container, bool isPan, const QPointF &point) {
    Touch touch = {isPan, container.isPointContainedWithinNavigationRect(point),
                   container.isPointContainedWithinCenterViewContentRect(point), DrawerSide::None};
    if (container.isPointContainedWithinLeftBezelRect(point))
        touch.bezel = DrawerSide::Left;
    else if (container.isPointContainedWithinRightBezelRect(point))
        touch.bezel = DrawerSide::Right;
    return touch;
}

OpenGestureModes DrawerController::possibleOpenGestureModesForGestureRecognizer(
    GestureRecognizer &recognizer) const {
    const Touch touch = touchOf(*this, &recognizer == m_pan, recognizer.location(m_childContainer));
    return possibleOpenModes(touch, sideDrawerViewControllerForSide(touch.bezel));
}

CloseGestureModes DrawerController::possibleCloseGestureModesForGestureRecognizer(
    GestureRecognizer &recognizer) const {
    const Touch touch = touchOf(*this, &recognizer == m_pan, recognizer.location(m_childContainer));
    return possibleCloseModes(touch, m_openSide);
}

bool DrawerController::gestureRecognizer(GestureRecognizer &recognizer) {
    const bool isOpen = m_openSide != DrawerSide::None;
    const bool asksOwner = isOpen ? closeDrawerGestureModeMask.testFlag(CloseGestureMode::Custom)
                                  : openDrawerGestureModeMask.testFlag(OpenGestureMode::Custom);
    if (asksOwner && gestureShouldRecognizeTouch && gestureShouldRecognizeTouch(*this, recognizer))
        return true;
    if (isOpen)
        return closeDrawerGestureModeMask.testAnyFlags(
            possibleCloseGestureModesForGestureRecognizer(recognizer));
    return openDrawerGestureModeMask.testAnyFlags(
        possibleOpenGestureModesForGestureRecognizer(recognizer));
}

DrawerController::Done DrawerController::gestureDone(GestureRecognizer &recognizer) {
    return [this, &recognizer](bool) {
        if (gestureCompletion)
            gestureCompletion(*this, recognizer);
    };
}

void DrawerController::tapGestureCallback() {
    if (m_openSide != DrawerSide::None && !m_animating)
        closeDrawer(true, gestureDone(*m_tap));
}

void DrawerController::panGestureCallback() {
    const GestureState state = m_pan->state();
    if (state == GestureState::Began && m_animating) {
        m_pan->setEnabled(false);
        m_pan->setEnabled(true);
        return;
    }
    if (state == GestureState::Began) {
        m_bounce.finish();
        m_widthChange.finish();
        m_panStartX = centerX();
    }
    if (!m_panStartX)
        return;
    if (state == GestureState::Began || state == GestureState::Changed) {
        views::setInteractive(view(), false);
        return followFinger(std::floor(
            roundedOriginXForDrawerConstriants(*m_panStartX + m_pan->translation().x())));
    }
    m_panStartX.reset();
    const QPointer screen = view();
    finishAnimationForPanGestureWithXVelocity(m_pan->velocity().x(), gestureDone(*m_pan));
    if (screen)
        views::setInteractive(screen, true);
}

void DrawerController::followFinger(double x) {
    const DrawerSide side = sideRevealedAt(x);
    if (side != m_openSide) {
        appearance::change(sideDrawerViewControllerForSide(m_openSide), false);
        prepareToPresentDrawer(side, false);
        appearance::end(sideDrawerViewControllerForSide(side));
        setOpenSide(side);
    }
    moveCenter(x);
    updateDrawerVisualStateForDrawerSide(side, percentVisible(side, x));
}

double DrawerController::roundedOriginXForDrawerConstriants(double x) const {
    const DrawerSide side = sideRevealedAt(x);
    const double width = maximumDrawerWidth(side);
    const double excess = std::abs(x) - width;
    if (excess <= 0)
        return x;
    // Rounded as the open drawer is, or the centre would stop a point short of its edge.
    if (!shouldStretchDrawer || !sideDrawerViewControllerForSide(side))
        return direction(side) * std::round(width);
    return direction(side) * (width + overshoot(excess, m_centerContainer->width() - width));
}

void DrawerController::finishAnimationForPanGestureWithXVelocity(double velocity, Done done) {
    const DrawerSide side = m_openSide;
    const double opening = direction(side) * velocity;
    const double speed = std::max(std::abs(velocity), kSlowestFlickSlide);
    if (side == DrawerSide::None)
        done(false);
    else if (opening > kFlickSpeed)
        openDrawerSide(side, true, speed, QEasingCurve::OutSine, std::move(done));
    else if (opening < -kFlickSpeed)
        closeDrawer(true, speed, QEasingCurve::OutSine, std::move(done));
    else if (visibleDrawerWidth(side) < maximumDrawerWidth(side) / 2)
        closeDrawer(true, std::move(done));
    else
        openDrawerSide(side, true, std::move(done));
}

void DrawerController::bouncePreviewForDrawerSide(DrawerSide side, double distance, Done done) {
    m_bounce.finish();
    if (!sideDrawerViewControllerForSide(side) || m_openSide != DrawerSide::None || m_animating) {
        if (done)
            done(false);
        return;
    }
    prepareToPresentDrawer(side, true);
    updateDrawerVisualStateForDrawerSide(side, 1);
    m_bounce = views::animate(
        this, {.duration = kBounceSeconds, .curve = QEasingCurve::Linear},
        [=, this](double progress) {
            moveCenter(direction(side) * distance * bounceHeight(progress));
        },
        [=, this](bool) {
            if (ViewController *drawer = sideDrawerViewControllerForSide(side)) {
                appearance::end(drawer);
                drawer->view()->hide();
                appearance::change(drawer, false);
            }
            if (done)
                done(true);
        });
}

} // namespace ui
