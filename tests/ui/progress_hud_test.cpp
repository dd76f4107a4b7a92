#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "support/environment.h"
#include "support/screen.h"
#include "ui/hud/progress_hud.h"
#include "ui/hud/progress_views.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace support;
using ui::ProgressHUD;
using Mode = ProgressHUD::Mode;

class ProgressHud : public testing::Test {
protected:
    void SetUp() override {
        platform::freezeClock();
        host = showRoot()->view();
    }

    views::View *host = nullptr;
};

TEST_F(ProgressHud, TwoQuickLoadsLeaveNoHudBehind) {
    const QPointer first = ProgressHUD::showHUDAddedTo(host, true);
    first->setLabelText("Loading...");
    advance(1);
    screenshot("progress_spinner");
    ProgressHUD::showHUDAddedTo(host, true);
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
    EXPECT_FALSE(first->isHiding());
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, true));
    advance(0.31);
    EXPECT_FALSE(first);
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(host, false), 0);
}

TEST_F(ProgressHud, KeepsToItsGraceMinimumAndDelayedTimes) {
    auto *hud = new ProgressHUD(host);
    int hidden = 0;
    QObject::connect(hud, &ProgressHUD::hudWasHidden, [&] { ++hidden; });
    hud->change([](auto &properties) {
        properties.graceTime = 0.5;
        properties.minShowTime = 2;
        properties.animationType = ui::ProgressHUDAnimation::ZoomOut;
    });
    hud->show(true);
    advance(1);
    EXPECT_FALSE(hud->isVisible());

    hud->change([](auto &properties) { properties.taskInProgress = true; });
    hud->show(true);
    hud->hide(false, 0.7);
    advance(0.5);
    EXPECT_NEAR(views::transform(hud).m11(), 1.5, 0.01);
    advance(0.5);
    EXPECT_FALSE(hud->isHiding());
    hud->hide(true);
    advance(1.49);
    EXPECT_EQ(views::alpha(hud), 1);
    advance(0.3);
    EXPECT_NEAR(views::transform(hud).m11(), 0.5, 0.01);
    advance(0.02);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(hidden, 1);
}

TEST_F(ProgressHud, FollowsATaskOnAnotherThreadAndHidesAtItsEnd) {
    auto *hud = new ProgressHUD(host);
    bool completed = false;
    platform::SerialQueue queue("task");
    for (platform::SerialQueue *where : {&queue, static_cast<platform::SerialQueue *>(nullptr)}) {
        const QString text = where ? "queue" : "pool";
        const auto task = [text](ui::ProgressHUDHandle handle) {
            EXPECT_FALSE(platform::isMainThread());
            handle.setLabelText(text);
        };
        hud->showAnimated(true, task, where, [&] { completed = true; });
        ASSERT_TRUE(waitUntil([&] { return hud->isHiding(); }));
        EXPECT_TRUE(findByText(text));
        EXPECT_FALSE(completed);
        advance(1);
        EXPECT_TRUE(std::exchange(completed, false));
    }
}

TEST_F(ProgressHud, ItsStepsHoldWhenCalledAlone) {
    auto *hud = new ProgressHUD(host);
    int hidden = 0;
    QObject::connect(hud, &ProgressHUD::hudWasHidden, [&] { ++hidden; });

    // A grace time's end shows nothing without a task in progress.
    hud->handleGraceTimer();
    EXPECT_FALSE(hud->isVisible());
    hud->change([](auto &properties) { properties.taskInProgress = true; });
    hud->handleGraceTimer();
    EXPECT_EQ(views::alpha(hud), 1);

    // Ending a fade half-way hides the HUD once, not again when the fade would have ended.
    hud->hideUsingAnimation(true);
    advance(0.1);
    hud->done();
    EXPECT_FALSE(hud->isVisible());
    advance(1);
    EXPECT_EQ(hidden, 1);

    // The task runs once, here or on its queue, whichever takes it first.
    platform::SerialQueue queue("task");
    std::promise<void> release;
    queue.post([wait = release.get_future().share()] { wait.wait(); });
    int runs = 0;
    bool completed = false;
    hud->showAnimated(
        false, [&](ui::ProgressHUDHandle) { ++runs; }, &queue, [&] { completed = true; });
    hud->launchExecution();
    EXPECT_EQ(runs, 1);
    release.set_value();
    std::atomic<bool> drained = false;
    queue.post([&] { drained = true; });
    ASSERT_TRUE(waitUntil([&] { return drained.load(); }));
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(hud->properties().taskInProgress);
    EXPECT_EQ(hidden, 2);
}

TEST_F(ProgressHud, ATaskMayOutliveItsHud) {
    auto *hud = new ProgressHUD(host);
    std::promise<void> gone;
    const auto ended = std::make_shared<std::atomic<bool>>();
    hud->showWhileExecuting(
        [ended, wait = gone.get_future().share()](ui::ProgressHUDHandle handle) {
            wait.wait();
            handle.setProgress(1);
            *ended = true;
        },
        false);
    delete hud;
    gone.set_value();
    EXPECT_TRUE(waitUntil([&] { return ended->load(); }));
    settle();
}

TEST_F(ProgressHud, TheIndicatorFollowsTheModeAndTheProgress) {
    auto *hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setLabelText("正在下载");
    hud->setDetailsLabelText("已完成一部分，这段说明长到需要换行才放得下，而且还要再长一些");
    const struct {
        Mode mode;
        double progress;
        QPoint filled, empty;
    } cases[] = {
        {Mode::AnnularDeterminate, 0.4, {35, 18}, {26, 12}},
        {Mode::Determinate, 0.4, {26, 12}, {10, 12}},
        {Mode::DeterminateHorizontalBar, 0.01, {8, 10}, {11, 10}},
        {Mode::DeterminateHorizontalBar, 0.95, {113, 10}, {115, 10}},
        {Mode::DeterminateHorizontalBar, 0.5, {59, 10}, {61, 10}},
    };
    for (const auto &[mode, progress, filled, empty] : cases) {
        hud->setProgress(progress);
        hud->setMode(mode);
        const QImage image = screenshot(QString("progress_mode_%1").arg(int(mode)));
        EXPECT_GT(image.pixelColor(hud->indicator()->pos() + filled).red(), 200) << progress;
        EXPECT_LT(image.pixelColor(hud->indicator()->pos() + empty).red(), 100) << progress;
    }
}

TEST_F(ProgressHud, ACustomViewShowsOnlyInItsMode) {
    auto *hud = new ProgressHUD(host);
    auto *custom = new QWidget;
    custom->resize(37, 37);
    hud->setCustomView(custom);
    hud->show(false);
    EXPECT_FALSE(custom->isVisible());
    hud->setMode(Mode::CustomView);
    EXPECT_TRUE(custom->isVisible());
}

TEST_F(ProgressHud, SizesItsPanel) {
    auto *narrow = views::add<views::View>(host, {0, 0, 170, 480});
    auto *hud = ProgressHUD::showHUDAddedTo(narrow, false);
    auto *custom = new QWidget;
    custom->resize(80, 40);
    hud->setCustomView(custom);
    hud->setMode(Mode::CustomView);
    EXPECT_EQ(hud->panelFrame(), QRectF(25, 200, 120, 80));
    hud->change([](auto &properties) {
        properties.square = properties.dimBackground = true;
        properties.minSize = {140, 0};
        properties.yOffset = 10;
    });
    EXPECT_EQ(hud->panelFrame(), QRectF(15, 190, 140, 120));
    EXPECT_EQ(custom->geometry(), QRect(45, 230, 80, 40));
    EXPECT_NEAR(screenshot("progress_dim").pixelColor(2, 2).red(), 64, 1);
}

} // namespace
