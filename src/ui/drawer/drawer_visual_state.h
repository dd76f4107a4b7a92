#pragma once

#include "ui/drawer/drawer_controller.h"

namespace ui {

/// Ready-made values for `DrawerController::drawerVisualState`.
namespace DrawerVisualState {

/// The drawer grows, fades in and drifts into place.
DrawerVisualStateBlock slideAndScaleVisualStateBlock();
/// The drawer moves with the centre.
DrawerVisualStateBlock slideVisualStateBlock();
/// The drawer is hinged on the centre's edge, and swings flat as it is revealed.
DrawerVisualStateBlock swingingDoorVisualStateBlock();
/// The drawer moves `factor` times slower than the centre. With 0 it stays in place.
DrawerVisualStateBlock parallaxVisualStateBlockWithParallaxFactor(double factor);

} // namespace DrawerVisualState

/// Widens a drawer that is pulled past its width, so that no gap opens beside the centre.
QTransform overshootTransform(const DrawerController &container, DrawerSide side,
                              double percentVisible);

} // namespace ui
