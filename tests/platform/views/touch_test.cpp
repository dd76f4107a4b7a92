#include "platform/clock.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/list_view.h"
#include "support/environment.h"
#include "support/screen.h"

#include <gmock/gmock.h>

namespace views {
namespace {

using namespace support;
using testing::ElementsAre;

class Touch : public testing::Test {
protected:
    Touch() { platform::freezeClock(); }

    View *screen = showRoot()->view();
};

TEST_F(Touch, ADragTakesTheTouchFromAButtonAndALabelLetsItThrough) {
    QStringList events;
    add<Button>(screen, {0, 0, 300, 100})->onTap(screen, [&] { events.append("button"); });
    add<Label>(screen, {0, 0, 300, 100}, "above");
    new TapRecognizer(screen, [&] { events.append("tap"); });
    PanRecognizer *pan = new PanRecognizer(screen, [&] {
        if (pan->state() == GestureState::Ended)
            events.append(
                QString("pan %1 at %2").arg(pan->translation().x()).arg(pan->velocity().x()));
    });

    tapAt({50, 50});
    tapAt({50, 300});
    drag({50, 50}, {250, 50}, 1);
    tapAt({50, 50});
    EXPECT_THAT(events, ElementsAre("button", "tap", "pan 200 at 200", "button"));
}

TEST_F(Touch, APagingViewRestsOnPages) {
    auto *pages = add<ScrollView>(screen, {0, 0, 375, 500});
    pages->pagingEnabled = true;
    pages->setContentSize({375, 1100});
    const auto restAfter = [&](int distance, double seconds) {
        drag({100, 250}, {100, 250 - distance}, seconds);
        finishAnimations();
        return pages->contentOffset().y();
    };
    EXPECT_EQ(restAfter(200, 2), 0);
    EXPECT_EQ(restAfter(80, 0.1), 500);
    EXPECT_EQ(restAfter(80, 2), 600);
    turnWheel({100, 100}, {0, 1});
    finishAnimations();
    EXPECT_EQ(pages->contentOffset().y(), 500);
}

TEST_F(Touch, OverScrollResistsAndReturnsToTheInset) {
    auto *scroll = add<ScrollView>(screen, {0, 0, 375, 500});
    scroll->setContentSize({375, 1000});
    QObject::connect(scroll, &ScrollView::dragEnded, [&] {
        EXPECT_THAT(scroll->contentOffset().y(),
                    testing::AllOf(testing::Lt(-60), testing::Gt(-300)));
        scroll->setContentInset({0, 60, 0, 0});
    });
    drag({100, 100}, {100, 400});
    finishAnimations();
    EXPECT_EQ(scroll->contentOffset().y(), -60);
}

TEST_F(Touch, AListMakesOnlyTheVisibleCellsAndSurvivesAReloadFromATap) {
    auto *list = add<ListView>(screen, {0, 0, 375, 440});
    int made = 0;
    list->setSource({.rowCount = [](int) { return 100'000; },
                     .makeCell =
                         [&](IndexPath path, QSize) {
                             ++made;
                             return new ListCell(QString::number(path.row));
                         }});
    QObject::connect(list, &ListView::rowSelected, list, &ListView::reloadData);
    list->scrollToRow({0, 99'999}, Qt::AlignBottom, false);
    EXPECT_EQ(made, 20);
    tap("99995");
    EXPECT_EQ(list->selectedRow(), (IndexPath{0, 99'995}));
}

TEST_F(Touch, AnAnimationCallsBackOnceAndAnEndlessOneRestsWhileHidden) {
    QList<bool> endings;
    double progress = -1;
    const auto start = [&] {
        return animate(
            screen, {1, 0, QEasingCurve::Linear}, [&](double value) { progress = value; },
            [&](bool finished) { endings.append(finished); });
    };
    Animation stopped = start();
    advance(0.25);
    stopped.stop();
    stopped.stop();
    EXPECT_NEAR(progress, 0.25, 1e-6);
    start();
    advance(5);
    EXPECT_EQ(progress, 1);
    EXPECT_THAT(endings, ElementsAre(false, true));

    animateForever(screen, [&](double seconds) { progress = seconds; });
    advance(2);
    screen->hide();
    advance(2);
    EXPECT_NEAR(progress, 2, 1e-6);
}

TEST_F(Touch, FramesRestWhenNothingMovesOnScreen) {
    const auto framesAfter = [](double seconds) {
        advance(seconds);
        return framesAreRunning();
    };
    Animation endless = animateForever(screen, [](double) {});
    EXPECT_TRUE(framesAfter(0.1));
    screen->hide();
    EXPECT_FALSE(framesAfter(0.1));
    screen->show();
    settle();
    EXPECT_TRUE(framesAreRunning());
    endless.stop();
    EXPECT_FALSE(framesAfter(0.1));

    QList<double> steps;
    QList<bool> endings;
    animate(
        screen, {.duration = 1, .delay = 2}, [&](double progress) { steps.append(progress); },
        [&](bool finished) { endings.append(finished); });
    EXPECT_FALSE(framesAfter(1));
    EXPECT_TRUE(framesAfter(1.5));
    Window::shared().hide();
    EXPECT_FALSE(framesAfter(0.1));
    Window::shared().show();
    settle();
    EXPECT_TRUE(framesAreRunning());
    EXPECT_FALSE(framesAfter(2));
    EXPECT_EQ(steps.last(), 1);
    EXPECT_THAT(endings, ElementsAre(true));
}

} // namespace
} // namespace views
