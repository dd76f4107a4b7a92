#include "ui/drawer/drawer_controller.h"

#include "platform/views/navigation_controller.h"
#include "ui/drawer/appearance.h"
#include "ui/drawer/center_container_view.h"
#include "ui/drawer/drawer_visual_state.h"
#include "ui/system_version.h"

#include <cmath>

namespace ui {
namespace {

using views::ViewController;
using enum DrawerSide;

constexpr double kShortestSlide = 0.15;
constexpr double kCenterSwapPause = 0.1;
constexpr int kStatusBarHeight = 20;

const QString kOpenSideKey = "DrawerOpenSide";
const std::pair<DrawerSide, QString> kChildKeys[] = {
    {Left, "DrawerLeftDrawer"}, {Right, "DrawerRightDrawer"}, {None, "DrawerCenter"}};

double slideDuration(double distance, double velocity) {
    return velocity == 0 ? kShortestSlide : std::max(std::abs(distance / velocity), kShortestSlide);
}

void report(const DrawerController::Done &done, bool finished) {
    if (done)
        done(finished);
}

} // namespace

DrawerController::DrawerController(Child center, Child left, Child right)
    : m_childContainer(views::add<views::View>(view(), view()->rect())),
      m_centerContainer(new DrawerCenterContainerView(m_childContainer)),
      m_statusBar(new views::View({Qt::black}, view())) {
    view()->setBackgroundColor(Qt::black);
    m_statusBar->hide();
    connect(view(), &views::View::resized, this, &DrawerController::arrange);
    setupGestureRecognizers();
    setCenterViewController(std::move(center));
    setLeftDrawerViewController(std::move(left));
    setRightDrawerViewController(std::move(right));
}

// Opening and closing

void DrawerController::openDrawerSide(DrawerSide side, bool animated, Done done) {
    openDrawerSide(side, animated, animationVelocity, views::Timing().curve, std::move(done));
}

void DrawerController::openDrawerSide(DrawerSide side, bool animated, double velocity,
                                      const QEasingCurve &curve, Done done) {
    m_bounce.finish();
    if (m_animating || !sideDrawerViewControllerForSide(side))
        return report(done, false);
    setAnimatingDrawer(animated);
    if (m_openSide != side)
        prepareToPresentDrawer(side, animated);
    const double x = direction(side) * maximumDrawerWidth(side);
    const double duration = animated ? slideDuration(x - centerX(), velocity) : 0;
    slide(side, x, {.duration = duration, .curve = curve}, [=, this](bool finished) {
        appearance::end(sideDrawerViewControllerForSide(side));
        setOpenSide(side);
        resetDrawerVisualStateForDrawerSide(side);
        if (animated)
            setAnimatingDrawer(false);
        report(done, finished);
    });
}

void DrawerController::closeDrawer(bool animated, Done done) {
    closeDrawer(animated, animationVelocity, views::Timing().curve, std::move(done));
}

void DrawerController::closeDrawer(bool animated, double velocity, const QEasingCurve &curve,
                                   Done done) {
    m_bounce.finish();
    if (m_animating)
        return report(done, false);
    setAnimatingDrawer(animated);
    const DrawerSide side = sideRevealedAt(centerX());
    const double duration = animated ? slideDuration(centerX(), velocity) : 0;
    updateDrawerVisualStateForDrawerSide(side, percentVisible(side, centerX()));
    appearance::begin(sideDrawerViewControllerForSide(side), false, animated);
    slide(side, 0, {.duration = duration, .curve = curve}, [=, this](bool finished) {
        appearance::end(sideDrawerViewControllerForSide(side));
        setOpenSide(None);
        resetDrawerVisualStateForDrawerSide(side);
        if (animated)
            setAnimatingDrawer(false);
        report(done, finished);
    });
}

void DrawerController::toggleDrawerSide(DrawerSide side, bool animated, Done done) {
    if (m_openSide == None)
        openDrawerSide(side, animated, std::move(done));
    else if (m_openSide == side)
        closeDrawer(animated, std::move(done));
    else
        report(done, false);
}

double DrawerController::centerX() const {
    return m_centerContainer->x();
}

void DrawerController::moveCenter(double x) {
    m_centerContainer->move(qRound(x), 0);
}

void DrawerController::slide(DrawerSide side, double x, const views::Timing &timing, Done done) {
    m_widthChange.finish();
    const auto step = [=, this, from = centerX()](double progress) {
        const double now = views::interpolate(from, x, progress);
        moveCenter(now);
        updateDrawerVisualStateForDrawerSide(side, percentVisible(side, now));
    };
    views::animate(this, timing, step, std::move(done));
}

double DrawerController::percentVisible(DrawerSide side, double x) const {
    // While the centre is swapped, the drawer is wider than its maximum without being stretched.
    ViewController *drawer = sideDrawerViewControllerForSide(side);
    double width = maximumDrawerWidth(side);
    if (drawer && drawer->view()->width() > width + 1)
        width = drawer->view()->width();
    return width > 0 ? std::max(0.0, direction(side) * x / width) : 0;
}

void DrawerController::setOpenSide(DrawerSide side) {
    if (std::exchange(m_openSide, side) == side)
        return;
    m_centerContainer->setTouchFilter(side, m_interaction);
    if (side != None)
        return;
    for (ViewController *drawer : {m_left.controller, m_right.controller}) {
        if (drawer)
            drawer->view()->hide();
    }
}

void DrawerController::setAnimatingDrawer(bool animating) {
    m_animating = animating;
    views::setInteractive(view(), !animating);
}

void DrawerController::prepareToPresentDrawer(DrawerSide side, bool animated) {
    if (ViewController *other = sideDrawerViewControllerForSide(opposite(side))) {
        other->view()->lower();
        other->view()->hide();
        appearance::change(other, false);
    }
    if (ViewController *drawer = sideDrawerViewControllerForSide(side))
        drawer->view()->show();
    resetDrawerVisualStateForDrawerSide(side);
    placeDrawer(side);
    updateDrawerVisualStateForDrawerSide(side, 0);
    appearance::begin(sideDrawerViewControllerForSide(side), true, animated);
}

void DrawerController::updateDrawerVisualStateForDrawerSide(DrawerSide side,
                                                            double percentVisible) {
    if (drawerVisualState)
        return drawerVisualState(*this, side, percentVisible);
    if (shouldStretchDrawer)
        applyOvershootScaleTransformForDrawerSide(side, percentVisible);
}

void DrawerController::applyOvershootScaleTransformForDrawerSide(DrawerSide side,
                                                                 double percentVisible) {
    if (ViewController *drawer = sideDrawerViewControllerForSide(side))
        views::setTransform(drawer->view(),
                            overshootTransform(*this, side, std::max(percentVisible, 1.0)));
}

double DrawerController::animationDurationForAnimationDistance(double distance) const {
    return slideDuration(distance, animationVelocity);
}

void DrawerController::resetDrawerVisualStateForDrawerSide(DrawerSide side) {
    if (ViewController *drawer = sideDrawerViewControllerForSide(side)) {
        views::setTransform(drawer->view(), {});
        views::setAlpha(drawer->view(), 1);
    }
}

// Children

ViewController *DrawerController::sideDrawerViewControllerForSide(DrawerSide side) const {
    return side == Left ? m_left.controller : side == Right ? m_right.controller : nullptr;
}

ViewController *DrawerController::childViewControllerForSide(DrawerSide side) const {
    return side == None ? m_center : sideDrawerViewControllerForSide(side);
}

ViewController *DrawerController::childViewControllerForStatusBar() const {
    return m_openSide == None ? m_center : sideDrawerViewControllerForSide(m_openSide);
}

void DrawerController::retire(ViewController *child) {
    if (!child)
        return;
    child->willMoveToParent(nullptr);
    child->view()->hide();
    child->removeFromParent().release()->setParent(this);
    child->deleteLater();
}

void DrawerController::installCenter(Child center) {
    retire(m_center);
    m_center = addChild(std::move(center));
    m_centerContainer->setContent(m_center->view());
}

void DrawerController::setCenterViewController(Child center) {
    if (!center)
        return;
    appearance::change(m_center, false);
    installCenter(std::move(center));
    if (isAppearing())
        appearance::change(m_center, true);
    m_center->didMoveToParent(this);
}

void DrawerController::setCenterViewController(Child center, bool animated) {
    if (!animated)
        return setCenterViewController(std::move(center));
    if (center)
        installCenter(std::move(center));
}

void DrawerController::setCenterViewControllerWithCloseAnimation(Child center, bool animated,
                                                                 Done done) {
    if (!animated || m_openSide == None) {
        setCenterViewController(std::move(center));
        return report(done, true);
    }
    const QPointer arriving = center.get();
    if (center) {
        appearance::change(m_center, false);
        installCenter(std::move(center));
    }
    updateDrawerVisualStateForDrawerSide(m_openSide, 1);
    appearance::begin(arriving, true, true);
    closeDrawer(true, [this, arriving, done](bool finished) {
        appearance::end(arriving);
        if (arriving)
            arriving->didMoveToParent(this);
        report(done, finished);
    });
}

void DrawerController::setCenterViewControllerWithFullCloseAnimation(Child center, bool animated,
                                                                     Done done) {
    if (!animated || m_openSide == None || m_animating) {
        setCenterViewController(std::move(center));
        return m_openSide == None ? report(done, true) : closeDrawer(animated, std::move(done));
    }
    m_widthChange.finish();
    setAnimatingDrawer(true);
    if (center)
        appearance::begin(m_center, false, true);

    const double offScreen = direction(m_openSide) * m_childContainer->width();
    const auto step = [this, offScreen, from = centerX(), side = m_openSide](double progress) {
        moveCenter(views::interpolate(from, offScreen, progress));
        if (ViewController *drawer = sideDrawerViewControllerForSide(side)) {
            views::setFrame(drawer->view(),
                            views::interpolate(visibleDrawerFrame(drawer),
                                               QRectF(m_childContainer->rect()), progress));
        }
    };
    views::animate(this, {.duration = slideDuration(offScreen - centerX(), animationVelocity)},
                   step, [this, done, waiting = std::make_shared<Child>(std::move(center))](bool) {
                       slideNewCenterIn(std::move(*waiting), done);
                   });
}

void DrawerController::slideNewCenterIn(Child center, Done done) {
    const DrawerSide side = m_openSide;
    const QPointer arriving = center.get();
    if (center) {
        appearance::end(m_center);
        installCenter(std::move(center));
    }
    updateDrawerVisualStateForDrawerSide(side, 1);
    appearance::begin(arriving, true, true);
    appearance::begin(sideDrawerViewControllerForSide(side), false, true);

    const double duration = slideDuration(m_childContainer->width(), animationVelocity);
    slide(side, 0, {.duration = duration, .delay = kCenterSwapPause}, [=, this](bool finished) {
        appearance::end(arriving);
        if (arriving)
            arriving->didMoveToParent(this);
        appearance::end(sideDrawerViewControllerForSide(side));
        resetDrawerVisualStateForDrawerSide(side);
        placeDrawer(side);
        setOpenSide(None);
        setAnimatingDrawer(false);
        report(done, finished);
    });
}

void DrawerController::setLeftDrawerViewController(Child drawer) {
    setDrawerViewController(std::move(drawer), Left);
}

void DrawerController::setRightDrawerViewController(Child drawer) {
    setDrawerViewController(std::move(drawer), Right);
}

void DrawerController::setDrawerViewController(Child drawer, DrawerSide side) {
    if (side == None)
        return;
    ViewController *&slot = drawerAt(side).controller;
    appearance::change(slot, false);
    retire(std::exchange(slot, nullptr));
    if (!drawer)
        return;
    slot = addChild(std::move(drawer));
    slot->view()->setParent(m_childContainer);
    slot->view()->lower();
    placeDrawer(side);
    slot->view()->setVisible(m_openSide == side);
    if (m_openSide == side)
        appearance::change(slot, true);
    slot->didMoveToParent(this);
}

// Geometry

double DrawerController::maximumDrawerWidth(DrawerSide side) const {
    if (!sideDrawerViewControllerForSide(side))
        return 0;
    return side == Left ? m_left.width : m_right.width;
}

void DrawerController::setMaximumDrawerWidth(double width, DrawerSide side, bool animated,
                                             Done done) {
    if (side == None)
        return report(done, true);
    const double oldWidth = std::exchange(drawerAt(side).width, width);
    if (m_openSide != side) {
        placeDrawer(side);
        return report(done, true);
    }
    m_widthChange.stop();
    const auto step = [=, this, from = std::abs(centerX())](double progress) {
        const int shown = qRound(views::interpolate(from, width, progress));
        moveCenter(direction(side) * shown);
        if (ViewController *drawer = sideDrawerViewControllerForSide(side)) {
            drawer->view()->setGeometry(side == Left ? 0 : view()->width() - shown, 0, shown,
                                        view()->height());
        }
    };
    const double duration = animated ? slideDuration(width - oldWidth, animationVelocity) : 0;
    m_widthChange = views::animate(this, {.duration = duration}, step, std::move(done));
}

void DrawerController::setMaximumLeftDrawerWidth(double width, bool animated, Done done) {
    setMaximumDrawerWidth(width, Left, animated, std::move(done));
}

void DrawerController::setMaximumRightDrawerWidth(double width, bool animated, Done done) {
    setMaximumDrawerWidth(width, Right, animated, std::move(done));
}

double DrawerController::visibleDrawerWidth(DrawerSide side) const {
    return std::max(0.0, direction(side) * centerX());
}

void DrawerController::placeDrawer(DrawerSide side) {
    if (ViewController *drawer = sideDrawerViewControllerForSide(side))
        views::setFrame(drawer->view(), visibleDrawerFrame(drawer));
}

void DrawerController::arrange() {
    const int top = showsStatusBarBackgroundView() ? kStatusBarHeight : 0;
    m_statusBar->resize(view()->width(), kStatusBarHeight);
    m_childContainer->setGeometry(view()->rect().adjusted(0, top, 0, 0));
    m_centerContainer->resize(m_childContainer->size());
    placeDrawer(Left);
    placeDrawer(Right);
}

// Looks

bool DrawerController::showsShadow() const {
    return m_centerContainer->showsShadow();
}

void DrawerController::setShowsShadow(bool shows) {
    m_centerContainer->setShowsShadow(shows);
    updateShadowForCenterView();
}

void DrawerController::updateShadowForCenterView() {
    m_centerContainer->placeShadow();
}

void DrawerController::setCenterHiddenInteractionMode(CenterInteraction mode) {
    m_interaction = mode;
    m_centerContainer->setTouchFilter(m_openSide, mode);
}

void DrawerController::setShowsStatusBarBackgroundView(bool shows) {
    m_statusBar->setVisible(shows && systemIsAtLeast(7));
    arrange();
}

void DrawerController::setStatusBarViewBackgroundColor(const QColor &color) {
    m_statusBar->setBackgroundColor(color);
}

// Restoration, rotation and appearance

QVariantMap DrawerController::encodeRestorableState() const {
    QVariantMap state = {{kOpenSideKey, int(m_openSide)}};
    for (const auto &[side, key] : kChildKeys) {
        if (const ViewController *child =
                side == None ? m_center : sideDrawerViewControllerForSide(side))
            state.insert(key, child->objectName());
    }
    return state;
}

void DrawerController::decodeRestorableState(const QVariantMap &state,
                                             const std::function<Child(const QString &)> &make) {
    const QVariantMap present = encodeRestorableState();
    for (const auto &[side, key] : kChildKeys) {
        if (!state.contains(key) || state[key] == present[key])
            continue;
        Child child = make(state[key].toString());
        if (side == None)
            setCenterViewController(std::move(child));
        else if (child)
            setDrawerViewController(std::move(child), side);
    }
    openDrawerSide(DrawerSide(state[kOpenSideKey].toInt()), false);
}

void DrawerController::willRotate(platform::Orientation to, double duration) {
    if (m_panStartX) {
        m_pan->setEnabled(false);
        m_pan->setEnabled(true);
        resetDrawerVisualStateForDrawerSide(m_openSide);
    }
    ViewController::willRotate(to, duration);
}

void DrawerController::viewWillAppear(bool animated) {
    appearance::begin(m_center, true, animated);
    appearance::begin(sideDrawerViewControllerForSide(m_openSide), true, animated);
}

void DrawerController::viewDidAppear(bool) {
    appearance::end(m_center);
    appearance::end(sideDrawerViewControllerForSide(m_openSide));
}

void DrawerController::viewWillDisappear(bool animated) {
    appearance::begin(m_center, false, animated);
    appearance::begin(sideDrawerViewControllerForSide(m_openSide), false, animated);
}

void DrawerController::viewDidDisappear(bool) {
    appearance::end(m_center);
    appearance::end(sideDrawerViewControllerForSide(m_openSide));
}

DrawerController *drawerController(const ViewController *controller) {
    while ((controller = controller->parentViewController())) {
        if (auto *container = qobject_cast<const DrawerController *>(controller))
            return const_cast<DrawerController *>(container);
    }
    return nullptr;
}

QRectF visibleDrawerFrame(const ViewController *controller) {
    DrawerController *container = drawerController(controller);
    if (!container)
        return {};
    const QSizeF bounds = container->view()->size();
    for (const DrawerSide side : {Left, Right}) {
        const ViewController *drawer = container->sideDrawerViewControllerForSide(side);
        if (!drawer || (drawer != controller && drawer != controller->navigationController()))
            continue;
        const double width = container->maximumDrawerWidth(side);
        return {side == Left ? 0 : bounds.width() - width, 0, width, bounds.height()};
    }
    return {};
}

} // namespace ui
