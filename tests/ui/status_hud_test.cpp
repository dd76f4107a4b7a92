#include "platform/views/button.h"
#include "support/environment.h"
#include "support/screen.h"
#include "ui/hud/status_hud.h"
#include "ui/hud/status_hud_view.h"
#include "ui/hud/status_indicator.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using ui::StatusHUD;
using enum ui::StatusHUDStyle;

class StatusHud : public testing::Test {
protected:
    void SetUp() override {
        platform::freezeClock();
        screen = showRoot()->view();
        views::fillParent(views::add<views::ImageView>(
            screen, {}, platform::Picture::named("ui/alert_backdrop")));
    }

    QRect box() const { return hud.view()->contentView()->geometry(); }

    /// Whether the indicator has a solid line at a point of its 75-point square.
    bool isInked(int x, int y) const {
        const QPoint point = hud.view()->indicator()->mapTo(screen->window(), QPoint(x, y));
        return screenshot().pixelColor(point).blue() < 130;
    }

    views::View *screen = nullptr;
    StatusHUD &hud = StatusHUD::shared();
};

TEST_F(StatusHud, AnErrorBlocksTouchesUntilItDismissesItself) {
    int taps = 0;
    auto *button = views::add<views::Button>(screen, {0, 0, 80, 44}, "按钮");
    button->onTap(button, [&] { ++taps; });
    StatusHUD::showErrorWithStatus("设备不支持相机拍照");
    advance(1);
    screenshot("status_error");
    EXPECT_TRUE(findByText("设备不支持相机拍照"));
    EXPECT_EQ(box().width(), 265);
    tap(button);
    advance(0.69);
    EXPECT_TRUE(StatusHUD::isVisible());
    advance(0.02);
    EXPECT_FALSE(StatusHUD::isVisible());
    tap(button);
    EXPECT_EQ(taps, 1);
}

TEST_F(StatusHud, AChangeWaitsForTheMinimumTimeAndANewerOneDropsIt) {
    StatusHUD::show();
    advance(0.2);
    StatusHUD::showError();
    advance(0.19);
    EXPECT_EQ(hud.style(), Progress);
    advance(0.02);
    EXPECT_EQ(hud.style(), Error);

    StatusHUD::showSuccessWithStatus("older");
    StatusHUD::showWithStatus("newer");
    advance(10);
    EXPECT_EQ(hud.style(), Progress) << "An earlier show's dismissal must not end this one";
    EXPECT_EQ(visibleTexts(), QStringList("newer"));
}

TEST_F(StatusHud, AShowCancelsADismissalAtAnyStage) {
    int completions = 0;
    const auto count = [&] { ++completions; };
    StatusHUD::dismiss(count);
    StatusHUD::show();
    for (const auto &[wait, expected] : {std::pair{0.05, 0}, {0.25, 1}}) {
        advance(1);
        StatusHUD::dismiss(count);
        advance(wait);
        StatusHUD::show();
        advance(1);
        ASSERT_TRUE(StatusHUD::isVisible());
        EXPECT_EQ(views::alpha(hud.view()), 1);
        EXPECT_EQ(completions, expected);
    }
    StatusHUD::dismiss(count);
    StatusHUD::dismiss(count);
    advance(1);
    EXPECT_EQ(hud.style(), Hidden);
    EXPECT_EQ(completions, 3);
}

TEST_F(StatusHud, ADirectFadeSkipsTheWaitForANewShow) {
    int completions = 0;
    StatusHUD::dismissAnimated([&] { ++completions; });
    StatusHUD::show();
    advance(1);
    StatusHUD::dismissAnimated([&] { ++completions; });
    advance(0.05);
    EXPECT_LT(views::alpha(hud.view()), 1) << "the fade has begun at once";
    advance(0.3);
    EXPECT_FALSE(StatusHUD::isVisible());
    EXPECT_EQ(completions, 1);
}

TEST_F(StatusHud, EveryFormComesToOneShowOfAStyleAProgressAndParameters) {
    StatusHUD::showHUDWithProgress(0.25, Progress, StatusHUD::baseHUDParametersWithStatus("一"));
    EXPECT_EQ(StatusHUD::shared().style(), Progress);
    EXPECT_EQ(StatusHUD::shared().progress(), 0.25);
    EXPECT_EQ(StatusHUD::shared().status(), "一");
    advance(1);
    StatusHUD::showProgress(0.5, QString("二"));
    advance(1);
    EXPECT_EQ(StatusHUD::shared().progress(), 0.5);
    EXPECT_EQ(StatusHUD::shared().status(), "二");
    StatusHUD::sharedView().showProgress(ui::kIndeterminateProgress, std::nullopt, Error,
                                         ui::StatusHUDBackground::Solid, true, nullptr);
    advance(1);
    EXPECT_EQ(StatusHUD::shared().style(), Error);
    EXPECT_EQ(StatusHUD::shared().status(), std::nullopt);
    bool dismissed = false;
    StatusHUD::dismissWithCompletion([&] { dismissed = true; });
    advance(1);
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(StatusHUD::isVisible());
}

TEST(StatusHudImage, CropsToTheBitmapsPixels) {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixelColor(5, 2, Qt::blue);
    for (const auto &[rect, size] : {std::pair{QRect(5, 2, 4, 3), QSize(4, 3)},
                                     {QRect(15, 5, 20, 20), QSize(5, 5)},
                                     {QRect(30, 0, 5, 5), QSize(0, 0)}}) {
        const QImage part = StatusHUD::cropImage(image, rect);
        EXPECT_EQ(part.size(), size) << rect.x();
        if (rect.x() == 5) {
            EXPECT_EQ(part.pixelColor(0, 0), Qt::blue);
        }
    }
}

TEST_F(StatusHud, TheSpinnerBecomesARingThatShowsTheLatestProgress) {
    StatusHUD::show();
    advance(0.6);
    screenshot("status_spinner");
    EXPECT_EQ(box().size(), QSize(115, 115));
    StatusHUD::updateProgress(0.1, true);
    StatusHUD::updateProgress(1.7, true);
    advance(1);
    EXPECT_EQ(hud.progress(), 1);
    EXPECT_TRUE(isInked(2, 37));
    StatusHUD::updateProgress(0.4, false);
    StatusHUD::updateStatus("正在下载，请稍候。这段文字长到需要换行。");
    advance(1);
    screenshot("status_ring");
    EXPECT_TRUE(isInked(72, 37));
    EXPECT_FALSE(isInked(2, 37));
}

TEST_F(StatusHud, TheIndicatorsStepsEachDrawWhatTheyName) {
    StatusHUD::showProgress(1);
    advance(1);
    ui::StatusIndicator *indicator = hud.view()->indicator();
    EXPECT_TRUE(isInked(2, 37));
    indicator->updateProgress(0.4, false);
    EXPECT_FALSE(isInked(2, 37));
    EXPECT_TRUE(isInked(72, 37));
    indicator->cancelCircleAnimation();
    EXPECT_FALSE(isInked(72, 37));
    indicator->updateProgress(1, false);
    EXPECT_FALSE(isInked(72, 37)) << "without a ring there is nothing to move";
    indicator->setupProgressCircle();
    EXPECT_TRUE(isInked(72, 37));

    indicator->setupErrorUI();
    EXPECT_TRUE(isInked(37, 37)) << "the cross";
    indicator->setupSuccessUI();
    EXPECT_FALSE(isInked(37, 37));
    EXPECT_FALSE(isInked(50, 30));
    advance(0.6);
    EXPECT_TRUE(isInked(50, 30)) << "the check mark, drawn";

    // The spinner's gap turns past a point of the circle.
    indicator->setupInfiniteCircle();
    QList<bool> inked;
    for (int step = 0; step < 8; ++step, advance(0.125))
        inked << isInked(37, 2);
    EXPECT_TRUE(inked.contains(true) && inked.contains(false));
    indicator->animateUI();
    EXPECT_TRUE(isInked(72, 37)) << "the style is still the ring's, at its progress";
}

TEST_F(StatusHud, ItsViewMovesToAnotherHostAndItsBackgroundIsTakenAnewInItsOwnPlace) {
    StatusHUD::show({"请稍候", ui::StatusHUDBackground::Blurred, true});
    advance(1);
    QWidget *overlay = hud.view()->parentWidget();
    ASSERT_NE(overlay, screen);
    QPointer<QWidget> made = overlay;
    hud.addToView(screen);
    settle();
    EXPECT_EQ(hud.view()->parentWidget(), screen);
    EXPECT_EQ(hud.view()->geometry(), screen->rect());
    EXPECT_FALSE(made) << "the overlay made for it is gone";

    const auto pictures = [this] { return hud.view()->findChildren<views::ImageView *>().size(); };
    const qsizetype before = pictures();
    const ui::StatusHUDView::Content content = {"请稍候", true, hud.look()};
    hud.view()->setupBackground(content, ui::StatusHUDBackground::Blurred);
    EXPECT_EQ(pictures(), before);

    const QImage part = ui::blurredScreenShotWithRect({10, 20, 30, 40}, Qt::transparent);
    EXPECT_EQ(part.size() / part.devicePixelRatio(), QSize(30, 40));

    hud.addToCurrentWindow();
    EXPECT_NE(hud.view()->parentWidget(), screen);
    views::setAlpha(hud.view(), 0);
    hud.animateAppearance();
    advance(1);
    EXPECT_EQ(views::alpha(hud.view()), 1);
    StatusHUD::dismiss();
    advance(2);
    EXPECT_FALSE(StatusHUD::isVisible());
}

TEST_F(StatusHud, TheCheckMarkDrawsItself) {
    StatusHUD::show();
    advance(1);
    StatusHUD::showSuccessWithStatus("完成");
    advance(0.35);
    EXPECT_TRUE(isInked(26, 44));
    EXPECT_FALSE(isInked(50, 30));
    advance(0.2);
    EXPECT_TRUE(isInked(50, 30));
    screenshot("status_success");
}

TEST_F(StatusHud, FillsTheScreenInTheClassWideLook) {
    hud.look().backgroundFillColor = Qt::green;
    StatusHUD::appearance().backgroundFillColor = Qt::yellow;
    StatusHUD::show({"请稍候", ui::StatusHUDBackground::Solid, true});
    advance(1);
    EXPECT_EQ(screenshot().pixelColor(5, 5), Qt::yellow);
    StatusHUD::dismiss();
    advance(1);
    StatusHUD::showSuccess({.status = "完成", .fullScreen = true});
    advance(1);
    EXPECT_NEAR(screenshot("status_full_screen").pixelColor(5, 5).red(), 158, 4);
    StatusHUD::show();
    EXPECT_EQ(hud.look().circleSize, 90);
}

TEST_F(StatusHud, OutlivesItsHost) {
    auto *host = views::add<views::View>(screen, {0, 0, 200, 300});
    StatusHUD::show({.superview = host});
    EXPECT_EQ(hud.view()->size(), host->size());
    StatusHUD::dismiss();
    advance(0.2);
    delete host;
    EXPECT_FALSE(StatusHUD::isVisible());
    StatusHUD::show();
    advance(5);
    EXPECT_EQ(hud.style(), Progress);
}

} // namespace
