#include "support/environment.h"
#include "support/screen.h"
#include "ui/refresh/pull_refresh_view.h"

#include <gmock/gmock.h>

namespace {

using namespace support;

class PullRefresh : public testing::Test {
protected:
    void SetUp() override {
        platform::freezeClock();
        list = views::add<views::ScrollView>(showRoot()->view(), {0, 0, 375, 600});
        list->setBackgroundColor(QColor(200, 205, 215));
        list->setContentSize({375, 1000});
        strip->addHeardRefreshTo(
            list, [this] { ++refreshes; }, [this] { ++loads; });
    }

    views::ScrollView *list = nullptr;
    ui::PullRefreshView *strip = new ui::PullRefreshView;
    int refreshes = 0;
    int loads = 0;
};

TEST_F(PullRefresh, TheHeaderFiresOnceAndHoldsTheListOpenUntilTheEnd) {
    list->setContentOffset({0, -39});
    screenshot("refresh_pull");
    EXPECT_EQ(refreshes, 0);
    drag({100, 100}, {100, 400});
    advance(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 375, 40));
    EXPECT_TRUE(strip->refreshLoadingView()->isAnimating());

    platform::setClockDate(QDateTime({2020, 1, 1}, {15, 4}));
    strip->endRefresh();
    QList<double> tops;
    for (int frame = 0; frame < 5; ++frame) {
        tops.append(list->contentInset().top());
        EXPECT_NEAR(strip->y(), -40 - list->contentOffset().y(), 0.5)
            << "the strip goes with the list";
        advance(0.0625);
    }
    EXPECT_THAT(tops,
                testing::ElementsAre(40, testing::Lt(40), testing::Lt(30), testing::Lt(10), 0));
    EXPECT_TRUE(std::ranges::is_sorted(tops, std::greater()));
    advance(1);
    EXPECT_EQ(list->contentOffset().y(), 0);
    strip->beginHeardRefresh();
    advance(1);
    screenshot("refresh_header");
    EXPECT_TRUE(findByText("最后更新时间:15:04"));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(PullRefresh, EndingWhileTheListStillSpringsBackStartsNothingNew) {
    drag({100, 100}, {100, 500});
    strip->endRefresh();
    for (int frame = 0; frame < 30; ++frame)
        advance(0.02);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(strip->refreshLoadingView()->isAnimating());
    EXPECT_TRUE(strip->arrowImageView()->isVisible());
}

TEST_F(PullRefresh, TheFooterLoadsMoreOnlyBelowContentThatScrolls) {
    list->setContentOffset({0, 439});
    screenshot("refresh_footer");
    EXPECT_EQ(visibleTexts(), QStringList("上拉加载更多"));
    list->setContentOffset({0, 440});
    EXPECT_EQ(list->contentInset().bottom(), 40);
    list->setContentSize({375, 1500});
    strip->endRefresh();
    advance(0.125);
    EXPECT_NEAR(list->contentInset().bottom(), 20, 5) << "the inset closes over a quarter second";
    advance(0.125);
    EXPECT_EQ(strip->y(), 1500 - 440);
    EXPECT_EQ(list->contentInset().bottom(), 0);

    list->setContentSize({375, 600});
    drag({100, 500}, {100, 100});
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(refreshes, 0);
}

} // namespace
