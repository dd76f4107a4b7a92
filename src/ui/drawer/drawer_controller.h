#pragma once

#include "platform/views/gesture.h"
#include "platform/views/view_controller.h"
#include "ui/drawer/drawer_types.h"

#include <QVariantMap>

#include <optional>

/// Interface components. All of them belong to the main thread unless they say otherwise.
namespace ui {

class DrawerCenterContainerView;
class DrawerController;

/// Gives a drawer its look for how far it is revealed: 0 is hidden, 1 open and more is stretched.
using DrawerVisualStateBlock =
    std::function<void(DrawerController &, DrawerSide, double percentVisible)>;

/// Shows a centre screen over a left and a right drawer, and slides it aside to reveal one.
class DrawerController : public views::ViewController {
    Q_OBJECT

public:
    using Child = std::unique_ptr<views::ViewController>;
    /// Gets false if the request was refused or cut short.
    using Done = std::function<void(bool finished)>;

    explicit DrawerController(Child center = {}, Child left = {}, Child right = {});

    // Opening and closing. Each is refused while another is animated. Without animation the centre
    // moves at once, but `openSide` changes and `done` is called from the event loop.

    /// The side that is open, or that a drag reveals.
    DrawerSide openSide() const { return m_openSide; }
    bool isAnimatingDrawer() const { return m_animating; }

    /// Refused for a side without a drawer.
    void openDrawerSide(DrawerSide side, bool animated, Done done = {});
    void openDrawerSide(DrawerSide side, bool animated, double velocity, const QEasingCurve &curve,
                        Done done = {});
    void closeDrawer(bool animated, Done done = {});
    void closeDrawer(bool animated, double velocity, const QEasingCurve &curve, Done done = {});
    void closeDrawerAnimated(bool animated, Done done = {}) {
        closeDrawer(animated, std::move(done));
    }
    void closeDrawerAnimated(bool animated, double velocity, const QEasingCurve &curve,
                             Done done = {}) {
        closeDrawer(animated, velocity, curve, std::move(done));
    }
    /// Refused while the other side is open.
    void toggleDrawerSide(DrawerSide side, bool animated, Done done = {});
    /// Nudges the centre aside to hint at a drawer. Refused while a side is open.
    void bouncePreviewForDrawerSide(DrawerSide side, double distance = 50, Done done = {});

    // Children. One that is replaced is destroyed later, so it may ask for that itself. A null
    // centre keeps the present one; a null drawer removes it.

    ViewController *centerViewController() const { return m_center; }
    ViewController *leftDrawerViewController() const { return m_left.controller; }
    ViewController *rightDrawerViewController() const { return m_right.controller; }
    /// Null for `DrawerSide::None`.
    ViewController *sideDrawerViewControllerForSide(DrawerSide side) const;
    /// The centre for `DrawerSide::None`, else that side's drawer.
    ViewController *childViewControllerForSide(DrawerSide side) const;
    /// The child that decides the look of the status bar: the open drawer, or else the centre.
    ViewController *childViewControllerForStatusBar() const;

    void setCenterViewController(Child center);
    /// With `animated` the new centre's appearance and its `didMoveToParent` are left to the
    /// caller, who animates it in.
    void setCenterViewController(Child center, bool animated);
    /// Without animation an open drawer stays open.
    void setCenterViewControllerWithCloseAnimation(Child center, bool animated, Done done = {});
    /// Slides the old centre off the screen and the new one in.
    void setCenterViewControllerWithFullCloseAnimation(Child center, bool animated, Done done = {});
    void setLeftDrawerViewController(Child drawer);
    void setRightDrawerViewController(Child drawer);
    void setDrawerViewController(Child drawer, DrawerSide side);

    // Widths. A side without a drawer reports 0, but keeps the width that it was given.

    double maximumDrawerWidth(DrawerSide side) const;
    double maximumLeftDrawerWidth() const { return maximumDrawerWidth(DrawerSide::Left); }
    double maximumRightDrawerWidth() const { return maximumDrawerWidth(DrawerSide::Right); }
    void setMaximumDrawerWidth(double width, DrawerSide side, bool animated, Done done = {});
    void setMaximumLeftDrawerWidth(double width, bool animated = false, Done done = {});
    void setMaximumRightDrawerWidth(double width, bool animated = false, Done done = {});
    /// How much of that side the centre leaves uncovered now.
    double visibleDrawerWidth(DrawerSide side) const;

    // Looks and behaviour.

    bool showsShadow() const;
    void setShowsShadow(bool shows);
    CenterInteraction centerHiddenInteractionMode() const { return m_interaction; }
    void setCenterHiddenInteractionMode(CenterInteraction mode);

    /// A 20-point bar at the top, above the children. Systems before version 7 have none.
    bool showsStatusBarBackgroundView() const { return !m_statusBar->isHidden(); }
    void setShowsStatusBarBackgroundView(bool shows);
    QColor statusBarViewBackgroundColor() const { return m_statusBar->backdrop().color; }
    void setStatusBarViewBackgroundColor(const QColor &color);

    /// In points per second.
    double animationVelocity = 840;
    /// A drawer can be pulled past its width, and grows with it.
    bool shouldStretchDrawer = true;
    OpenGestureModes openDrawerGestureModeMask;
    CloseGestureModes closeDrawerGestureModeMask;
    /// Replaces the stretching look. There are ready-made ones in `DrawerVisualState`.
    DrawerVisualStateBlock drawerVisualState;
    /// Asked for the `Custom` modes. The recogniser knows where the touch is.
    std::function<bool(DrawerController &, views::GestureRecognizer &)> gestureShouldRecognizeTouch;
    /// Called when the opening or closing that a gesture caused has ended.
    std::function<void(DrawerController &, views::GestureRecognizer &)> gestureCompletion;

    // Restoration. A child is known by its `objectName`.

    QVariantMap encodeRestorableState() const;
    /// `make` is asked for each child that is not in place already; null leaves that one as it is.
    void decodeRestorableState(const QVariantMap &state,
                               const std::function<Child(const QString &name)> &make);

    void willRotate(platform::Orientation to, double duration) override;

    // The steps of opening, closing and dragging, for containers that drive them themselves.

    /// Shows that side's drawer at its closed look, and hides the other.
    void prepareToPresentDrawer(DrawerSide side, bool animated);
    /// The look of a drawer so far revealed: `drawerVisualState`, or else stretching.
    void updateDrawerVisualStateForDrawerSide(DrawerSide side, double percentVisible);
    /// Widens a drawer pulled past its width, so that no gap opens beside the centre.
    void applyOvershootScaleTransformForDrawerSide(DrawerSide side, double percentVisible);
    void resetDrawerVisualStateForDrawerSide(DrawerSide side);
    void updateShadowForCenterView();
    /// The time that a slide of that many points takes at `animationVelocity`.
    double animationDurationForAnimationDistance(double distance) const;

    // Gestures, in drawer_gestures.cpp.

    void setupGestureRecognizers();
    /// Whether one of the modes in the masks, or the owner's own rule, takes the touch.
    bool gestureRecognizer(views::GestureRecognizer &recognizer);
    /// What the touch that `recognizer` holds could do while nothing is open.
    OpenGestureModes
    possibleOpenGestureModesForGestureRecognizer(views::GestureRecognizer &recognizer) const;
    /// What the touch that `recognizer` holds could do while a side is open.
    CloseGestureModes
    possibleCloseGestureModesForGestureRecognizer(views::GestureRecognizer &recognizer) const;
    // Points in the coordinates of the view that holds the children.
    bool isPointContainedWithinNavigationRect(const QPointF &point) const;
    bool isPointContainedWithinCenterViewContentRect(const QPointF &point) const;
    bool isPointContainedWithinLeftBezelRect(const QPointF &point) const;
    bool isPointContainedWithinRightBezelRect(const QPointF &point) const;
    void panGestureCallback();
    void tapGestureCallback();
    /// Where the centre's left edge may stand for a drag to `x`: stretched past a drawer's width,
    /// and held at it without stretching or without a drawer.
    double roundedOriginXForDrawerConstriants(double x) const;
    /// Opens or closes the side that a drag revealed, by the speed of its release.
    void finishAnimationForPanGestureWithXVelocity(double velocity, Done done);

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    struct Drawer {
        ViewController *controller = nullptr;
        double width = 280;
    };

    Drawer &drawerAt(DrawerSide side) { return side == DrawerSide::Left ? m_left : m_right; }
    void installCenter(Child center);
    void retire(ViewController *child);
    void slideNewCenterIn(Child center, Done done);
    void placeDrawer(DrawerSide side);
    void arrange();

    double centerX() const;
    void moveCenter(double x);
    /// Moves the centre to `x`, and the look of `side` along with it.
    void slide(DrawerSide side, double x, const views::Timing &timing, Done done);
    double percentVisible(DrawerSide side, double x) const;
    void setOpenSide(DrawerSide side);
    void setAnimatingDrawer(bool animating);

    // In drawer_gestures.cpp.
    QRectF navigationRect() const;
    void followFinger(double x);
    Done gestureDone(views::GestureRecognizer &recognizer);

    ViewController *m_center = nullptr;
    Drawer m_left;
    Drawer m_right;

    views::View *m_childContainer;
    DrawerCenterContainerView *m_centerContainer;
    views::View *m_statusBar;
    views::PanRecognizer *m_pan = nullptr;
    views::TapRecognizer *m_tap = nullptr;

    DrawerSide m_openSide = DrawerSide::None;
    CenterInteraction m_interaction = CenterInteraction::NavigationBarOnly;
    bool m_animating = false;
    /// Where the centre was when the drag that is under way began.
    std::optional<double> m_panStartX;
    views::Animation m_bounce;
    views::Animation m_widthChange;
};

/// The nearest container above `controller`, or null.
DrawerController *drawerController(const views::ViewController *controller);

/// Where `controller` lies if it, or its navigation controller, is a drawer; otherwise null.
QRectF visibleDrawerFrame(const views::ViewController *controller);

} // namespace ui
