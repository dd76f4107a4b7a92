#pragma once

#include <QFlags>

namespace ui {

/// Where a child is looked up by side, `None` stands for the centre.
enum class DrawerSide { None = 0, Left = 1, Right = 2 };

/// What the centre accepts while a drawer is open.
enum class CenterInteraction { None = 0, Full = 1, NavigationBarOnly = 2 };

/// Where a touch may start that opens a drawer.
enum class OpenGestureMode {
    None = 0,
    PanNavigationBar = 2,
    PanCenter = 4,
    /// The outermost 20 points of a side that has a drawer.
    BezelPan = 8,
    /// Wherever `gestureShouldRecognizeTouch` says.
    Custom = 16,
    All = 30,
};
Q_DECLARE_FLAGS(OpenGestureModes, OpenGestureMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpenGestureModes)

/// Where a touch may start that closes the open drawer.
enum class CloseGestureMode {
    None = 0,
    PanNavigationBar = 2,
    PanCenter = 4,
    /// The outermost 20 points of the side opposite the drawer.
    BezelPan = 8,
    TapNavigationBar = 16,
    TapCenter = 32,
    PanDrawer = 64,
    Custom = 128,
    All = 254,
};
Q_DECLARE_FLAGS(CloseGestureModes, CloseGestureMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(CloseGestureModes)

/// The way along x that the centre moves to reveal `side`: 1, -1 or 0.
constexpr int direction(DrawerSide side) {
    return side == DrawerSide::Left ? 1 : side == DrawerSide::Right ? -1 : 0;
}

/// The side that shows while the centre's left edge is at `x`.
constexpr DrawerSide sideRevealedAt(double x) {
    return x > 0 ? DrawerSide::Left : x < 0 ? DrawerSide::Right : DrawerSide::None;
}

constexpr DrawerSide opposite(DrawerSide side) {
    return sideRevealedAt(-direction(side));
}

} // namespace ui
