#include "platform/clock.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"
#include "support/environment.h"
#include "support/screen.h"
#include "ui/drawer/drawer_bar_button_item.h"
#include "ui/drawer/drawer_controller.h"
#include "ui/drawer/drawer_visual_state.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using ui::DrawerController;
using enum ui::DrawerSide;

QStringList events;

/// A coloured screen with one button, which records what happens to it.
class Screen : public views::ViewController {
public:
    Screen(const QString &name, const QColor &color) {
        setObjectName(name);
        view()->setBackgroundColor(color);
        views::add<views::Button>(view(), {0, 200, 80, 44}, name)->onTap(this, [this] {
            record("tapped");
        });
    }

protected:
    void viewWillAppear(bool) override { record("will appear"); }
    void viewDidAppear(bool) override { record("did appear"); }
    void viewWillDisappear(bool) override { record("will go"); }
    void viewDidDisappear(bool) override { record("gone"); }

private:
    void record(const QString &event) { events.append(objectName() + ' ' + event); }
};

DrawerController::Child screen(const QString &name, const QColor &color = views::kTintColor) {
    return std::make_unique<Screen>(name, color);
}

std::string takeEvents() {
    return std::exchange(events, {}).join(", ").toStdString();
}

class Drawer : public testing::Test {
protected:
    void SetUp() override {
        platform::freezeClock();
        drawer = showRoot<DrawerController>(screen("center"), screen("left", Qt::red),
                                            screen("right", Qt::darkGreen));
        takeEvents();
    }

    double centerX() const {
        return drawer->visibleDrawerWidth(Left) - drawer->visibleDrawerWidth(Right);
    }

    void jumpTo(ui::DrawerSide side) {
        side == None ? drawer->closeDrawer(false) : drawer->openDrawerSide(side, false);
        advance(0);
        takeEvents();
    }

    void useNavigationCenter() {
        auto center = screen("center");
        center->navigationBar()->setLeftItem(
            new ui::DrawerBarButtonItem(drawer, [] { events.append("menu"); }));
        drawer->setCenterViewController(
            std::make_unique<views::NavigationController>(std::move(center)));
    }

    DrawerController::Done done() {
        return [](bool finished) { events.append(finished ? "done" : "refused"); };
    }

    DrawerController *drawer = nullptr;
};

TEST_F(Drawer, OpensAndClosesAtItsVelocityAndRefusesWhatCannotBeDone) {
    drawer->toggleDrawerSide(Left, true, done());
    drawer->closeDrawer(true, done());
    advance(0.33);
    EXPECT_EQ(takeEvents(), "left will appear, refused");
    advance(0.01);
    EXPECT_EQ(takeEvents(), "left did appear, done");
    EXPECT_EQ(centerX(), 280);
    const QImage open = screenshot("drawer_left");
    EXPECT_EQ(open.pixelColor(100, 400), Qt::red);
    EXPECT_LT(open.pixelColor(278, 400).red(), 200);
    drawer->setShowsShadow(false);
    EXPECT_EQ(screenshot().pixelColor(278, 400), Qt::red);

    drawer->animationVelocity = 4000;
    drawer->toggleDrawerSide(Right, true, done());
    drawer->toggleDrawerSide(Left, true, done());
    advance(0.14);
    EXPECT_EQ(takeEvents(), "refused, left will go");
    advance(0.02);
    EXPECT_EQ(takeEvents(), "left gone, done");
    EXPECT_EQ(visibleTexts(), QStringList("center"));

    drawer->setRightDrawerViewController(nullptr);
    drawer->openDrawerSide(Right, true, done());
    EXPECT_EQ(takeEvents(), "refused");
    EXPECT_EQ(drawer->maximumRightDrawerWidth(), 0);
}

TEST_F(Drawer, ReplacesItsChildrenWithTheirAppearanceInOrder) {
    jumpTo(Left);
    const QPointer first = drawer->centerViewController();
    drawer->setCenterViewControllerWithFullCloseAnimation(screen("b"), true, done());
    advance(0.2);
    EXPECT_EQ(centerX(), 375);
    EXPECT_EQ(drawer->leftDrawerViewController()->view()->width(), 375);
    advance(1);
    EXPECT_EQ(takeEvents(), "center will go, center gone, b will appear, left will go, "
                            "b did appear, left gone, done");
    EXPECT_EQ(drawer->leftDrawerViewController()->view()->width(), 280);
    EXPECT_FALSE(first);

    jumpTo(Right);
    drawer->setCenterViewControllerWithCloseAnimation(screen("c"), false, done());
    drawer->setRightDrawerViewController(screen("r"));
    EXPECT_EQ(takeEvents(), "b will go, b gone, c will appear, c did appear, done, "
                            "right will go, right gone, r will appear, r did appear");
    EXPECT_EQ(centerX(), -280);

    drawer->setCenterViewControllerWithCloseAnimation(screen("d"), true, done());
    advance(1);
    EXPECT_EQ(takeEvents(),
              "c will go, c gone, d will appear, r will go, r gone, d did appear, done");
    EXPECT_EQ(ui::drawerController(drawer->centerViewController()), drawer);
    EXPECT_EQ(ui::drawerController(drawer), nullptr);
}

TEST_F(Drawer, KeepsItsGeometryThroughWidthChangesRotationAndTheStatusBar) {
    jumpTo(Right);
    drawer->setMaximumRightDrawerWidth(200, true, done());
    advance(1);
    EXPECT_EQ(takeEvents(), "done");
    const QWidget *right = drawer->rightDrawerViewController()->view();
    EXPECT_EQ(right->geometry(), QRect(175, 0, 200, 667));

    drawer->closeDrawerGestureModeMask = ui::CloseGestureMode::All;
    press({50, 300});
    moveTo({90, 300});
    advance(1);
    platform::setOrientation(platform::Orientation::LandscapeLeft);
    advance(1);
    release({90, 300});
    EXPECT_EQ(centerX(), -200);
    EXPECT_EQ(right->geometry(), QRect(467, 0, 200, 375));

    drawer->setShowsStatusBarBackgroundView(true);
    drawer->setStatusBarViewBackgroundColor(Qt::yellow);
    EXPECT_EQ(screenshot().pixelColor(600, 19), Qt::yellow);
    EXPECT_EQ(drawer->centerViewController()->view()->size(), QSize(667, 355));
}

TEST_F(Drawer, RestoresItsChildrenAndItsOpenSide) {
    drawer->setLeftDrawerViewController(nullptr);
    jumpTo(Right);
    const QVariantMap state = drawer->encodeRestorableState();
    EXPECT_EQ(state, (QVariantMap{{"DrawerCenter", "center"},
                                  {"DrawerRightDrawer", "right"},
                                  {"DrawerOpenSide", 2}}));
    drawer = showRoot<DrawerController>();
    drawer->decodeRestorableState(state, [](const QString &name) { return screen(name); });
    advance(0);
    EXPECT_EQ(drawer->openSide(), Right);
    EXPECT_EQ(drawer->encodeRestorableState(), state);
}

TEST_F(Drawer, NarrowsTheCentersTouchesWhileOpen) {
    useNavigationCenter();
    jumpTo(Left);
    screenshot("drawer_bar");
    for (const auto &[mode, heard] : {std::pair{ui::CenterInteraction::NavigationBarOnly, "menu"},
                                      {ui::CenterInteraction::None, ""},
                                      {ui::CenterInteraction::Full, "menu, center tapped"}}) {
        drawer->setCenterHiddenInteractionMode(mode);
        tap("菜单");
        tap("center");
        EXPECT_EQ(takeEvents(), heard);
    }
}

TEST_F(Drawer, EachMaskBitAdmitsOnlyItsOwnTouches) {
    useNavigationCenter();
    drawer->gestureShouldRecognizeTouch = [](auto &container, auto &recognizer) {
        return recognizer.location(container.view()).y() > 600;
    };
    const struct {
        ui::DrawerSide from;
        QPoint at;
        int travel;
        int bits;
    } cases[] = {
        {None, {100, 30}, 200, 2},       {None, {100, 400}, 200, 4},
        {None, {10, 400}, 200, 4 | 8},   {None, {365, 400}, -200, 4 | 8},
        {None, {100, 650}, 200, 4 | 16}, {Left, {350, 30}, -200, 2},
        {Left, {300, 400}, -200, 4},     {Left, {365, 400}, -200, 4 | 8},
        {Right, {10, 400}, 200, 4 | 8},  {Left, {350, 30}, 0, 16},
        {Left, {300, 400}, 0, 32},       {Left, {250, 400}, -200, 64},
        {Left, {250, 650}, 0, 128},
    };
    for (const auto &[from, at, travel, bits] : cases) {
        for (int bit = 2; bit <= 128; bit *= 2) {
            drawer->openDrawerGestureModeMask = ui::OpenGestureModes::fromInt(bit);
            drawer->closeDrawerGestureModeMask = ui::CloseGestureModes::fromInt(bit);
            jumpTo(from);
            press(at);
            moveTo(at + QPoint(travel, 0));
            release(at + QPoint(travel, 0));
            advance(1);
            EXPECT_EQ(drawer->openSide() != from, (bit & bits) != 0)
                << "bit " << bit << " at " << at.x() << ',' << at.y() << " by " << travel;
        }
    }
}

TEST_F(Drawer, NamesTheRegionsOfATouchAndTheChildOfEachSide) {
    useNavigationCenter();
    const struct {
        QPointF point;
        bool bar, content, left, right;
    } cases[] = {
        {{100, 30}, true, false, false, false},
        {{100, 400}, false, true, false, false},
        {{10, 400}, false, true, true, false},
        {{365, 400}, false, true, false, true},
    };
    for (const auto &[point, bar, content, left, right] : cases) {
        EXPECT_EQ(drawer->isPointContainedWithinNavigationRect(point), bar) << point.x();
        EXPECT_EQ(drawer->isPointContainedWithinCenterViewContentRect(point), content) << point.x();
        EXPECT_EQ(drawer->isPointContainedWithinLeftBezelRect(point), left) << point.x();
        EXPECT_EQ(drawer->isPointContainedWithinRightBezelRect(point), right) << point.x();
    }
    EXPECT_EQ(drawer->childViewControllerForSide(None), drawer->centerViewController());
    EXPECT_EQ(drawer->childViewControllerForSide(Left)->objectName(), "left");
    EXPECT_EQ(drawer->childViewControllerForSide(Right)->objectName(), "right");
    EXPECT_DOUBLE_EQ(drawer->animationDurationForAnimationDistance(-420), 0.5);
    EXPECT_DOUBLE_EQ(drawer->roundedOriginXForDrawerConstriants(100), 100);

    // An animated replacement leaves the appearance to the caller.
    takeEvents();
    drawer->setCenterViewController(screen("quiet"), true);
    EXPECT_EQ(takeEvents(), "");
    EXPECT_EQ(drawer->centerViewController()->objectName(), "quiet");
    drawer->setCenterViewController(screen("heard"), false);
    EXPECT_EQ(takeEvents(), "heard will appear, heard did appear");
}

TEST_F(Drawer, ADragStretchesChangesSidesAndEndsBySpeedOrPosition) {
    drawer->openDrawerGestureModeMask = ui::OpenGestureMode::All;
    drawer->gestureCompletion = [](auto &, auto &) { events.append("ended"); };
    press({50, 400});
    for (const auto &[finger, x] : {std::pair{100, 100}, {285, 285}, {2000, 294}, {-30, -30}}) {
        moveTo({50 + finger, 400});
        EXPECT_EQ(centerX(), x);
    }
    drawer->shouldStretchDrawer = false;
    moveTo({-1000, 400});
    EXPECT_EQ(centerX(), -280);
    moveTo({50, 400});
    release({50, 400});
    EXPECT_EQ(takeEvents(),
              "left will appear, left did appear, left will go, left gone, "
              "right will appear, right did appear, right will go, right gone, ended");

    const struct {
        int travel;
        double seconds;
        ui::DrawerSide end;
    } releases[] = {{139, 2, None},  {140, 2, Left},   {50, 0.2, Left},
                    {-139, 2, None}, {-140, 2, Right}, {-50, 0.2, Right}};
    for (const auto &[travel, seconds, end] : releases) {
        jumpTo(None);
        drag({180, 400}, {180 + travel, 400}, seconds);
        advance(1);
        EXPECT_EQ(drawer->openSide(), end) << travel;
        EXPECT_EQ(events.count("ended"), 1);
    }
}

TEST_F(Drawer, BouncesToHintAtADrawer) {
    drawer->bouncePreviewForDrawerSide(Right, 50, done());
    advance(0.8 * 7.5 / 31);
    EXPECT_EQ(centerX(), -50);
    EXPECT_EQ(drawer->openSide(), None);
    advance(1);
    EXPECT_EQ(centerX(), 0);
    EXPECT_EQ(takeEvents(), "right will appear, right did appear, right will go, right gone, done");
}

TEST_F(Drawer, VisualStatesPlaceTheDrawersEdges) {
    using namespace ui::DrawerVisualState;
    const struct {
        const char *name;
        ui::DrawerVisualStateBlock block;
        double outer, inner, alpha;
    } cases[] = {
        {"scale", slideAndScaleVisualStateBlock(), -108, 158, 0.5},
        {"slide", slideVisualStateBlock(), -280, 0, 1},
        {"parallax", parallaxVisualStateBlockWithParallaxFactor(2), -210, 70, 1},
        {"door", swingingDoorVisualStateBlock(), -165.3, 0, 1},
    };
    drawer->openDrawerGestureModeMask = ui::OpenGestureMode::All;
    for (const auto &[name, block, outer, inner, alpha] : cases) {
        for (const auto side : {Left, Right}) {
            const int sign = ui::direction(side);
            const QWidget *view = drawer->sideDrawerViewControllerForSide(side)->view();
            drawer->drawerVisualState = block;
            jumpTo(None);
            press({180, 400});
            moveTo({180 + sign * 140, 400});
            screenshot(QString("drawer_%1_%2").arg(name).arg(int(side)));
            const QTransform transform = views::transform(view);
            EXPECT_NEAR(transform.map(QPointF(-sign * 140, 0)).x(), sign * outer, 0.1) << name;
            EXPECT_NEAR(transform.map(QPointF(sign * 140, 0)).x(), sign * inner, 0.1) << name;
            EXPECT_EQ(views::alpha(view), alpha);
            release({180 + sign * 140, 400});
            advance(1);
            EXPECT_TRUE(views::transform(view).isIdentity());
        }
    }
}

TEST_F(Drawer, TheBarButtonDrawsItsOwnBarsOnOldSystems) {
    EXPECT_EQ(ui::DrawerBarButtonItem(drawer, [] {}).buttonView(), nullptr);
    set("device/system_version", "6.1");
    auto *item = views::add<ui::DrawerBarButtonItem>(drawer->view(), {0, 0, 44, 44}, drawer,
                                                     [] { events.append("menu"); });
    item->setMenuButtonColor(Qt::yellow, views::ControlState::Normal);
    item->setMenuButtonColor(Qt::green, views::ControlState::Selected);
    EXPECT_FALSE(item->menuButtonColorForState(views::ControlState::Selected));
    EXPECT_EQ(screenshot("bar_button_old").pixelColor(22, 21), Qt::yellow);
    tap("菜单");
    EXPECT_EQ(takeEvents(), "menu");
}

} // namespace
