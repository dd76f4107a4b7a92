#include "platform/clock.h"
#include "support/environment.h"
#include "support/screen.h"
#include "ui/alert/popup_alert_view.h"
#include "ui/alert/text_style.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace support;
using ui::PopupAlertView;
using Style = PopupAlertView::AnimationStyle;

class PopupAlert : public testing::Test {
protected:
    void SetUp() override {
        platform::freezeClock();
        showRoot();
    }
};

TEST_F(PopupAlert, ReportsTheButtonsPositionAndGoesUnlessToldToStay) {
    QList<int> presses;
    const auto record = [&](int index) { presses.append(index); };
    const QPointer both = new PopupAlertView(
        {}, "喜欢的话，就给我们一个好评吧，您的支持是我们的动力", "以后再说", "去评分", record);
    EXPECT_TRUE(visibleTexts().isEmpty());
    both->animationStyle = Style::FromTop;
    both->dontDissmiss = true;
    both->showAlertView();
    advance(1);
    screenshot("alert_two_buttons");
    tap("去评分");
    tapAt({5, 5});
    ASSERT_TRUE(both);
    both->dontDissmiss = false;
    tap("以后再说");
    EXPECT_FALSE(both);

    auto *single = new PopupAlertView("提示", QString("很长的消息").repeated(40), {}, "好", record);
    single->showAlertView();
    advance(1);
    screenshot("alert_long");
    EXPECT_EQ(single->alertView()->size(), QSize(270, 210));
    EXPECT_EQ(findByText("好")->geometry(), QRect(40, 170, 190, 30));
    tap("好");
    EXPECT_EQ(presses, (QList{1, 0, 0}));
}

TEST_F(PopupAlert, EntersInThreeWays) {
    const struct {
        Style style;
        QPoint start;
        double startScale;
        int restingTop;
    } cases[] = {{Style::Scale, {53, 259}, 0, 259},
                 {Style::FromLeft, {-405, 259}, 1, 259},
                 {Style::FromTop, {53, -225}, 1, 425},
                 {Style(7), {53, 259}, 1, 259}};
    for (const auto &[style, start, startScale, restingTop] : cases) {
        auto *alert = new PopupAlertView({}, "", {}, {});
        const QWidget *card = alert->alertView();
        alert->animationStyle = style;
        alert->showAlertView();
        EXPECT_EQ(card->pos(), start);
        EXPECT_EQ(views::transform(card).m11(), startScale);
        advance(1);
        EXPECT_EQ(card->geometry(), QRect(53, restingTop, 270, 150));
        EXPECT_TRUE(views::transform(card).isIdentity());
        alert->dismissAlertView();
    }
}

TEST_F(PopupAlert, DrawsItsBackdropWithoutKeepingARenderingOfTheWholeScreen) {
    // A rendering of a full-screen drawing is a megabyte that outlives the alert.
    const platform::Picture backdrop = platform::Picture::named("ui/alert_backdrop");
    auto *alert = new PopupAlertView({}, "消息", "取消", {});
    alert->showAlertView();
    advance(1);
    const QImage shown = screenshot();
    EXPECT_FALSE(backdrop.hasRenderings());
    QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&drawn);
    backdrop.paint(painter, drawn.rect());
    painter.end();
    backdrop.forgetRenderings();
    // The corners are clear of the card, and show the drawing as it is.
    for (const QPoint corner : {QPoint(2, 2), QPoint(shown.width() - 3, shown.height() - 3)})
        EXPECT_EQ(shown.pixel(corner), drawn.pixel(corner)) << corner.x();
    tap("取消");
}

TEST(LabelTextStyle, SpacesTheTextAndMarksFirstOccurrences) {
    views::Label label("拦截广告\n拦截", {.font = views::font(20), .lines = 0});
    const QSizeF plain = ui::getLableRectWithMaxWidth(&label, {.keywords = "absent"}, 200);
    EXPECT_TRUE(label.spans().isEmpty());
    const QSizeF styled = ui::getLableRectWithMaxWidth(&label,
                                                       {.characterSpace = 2.7,
                                                        .lineSpace = 3,
                                                        .keywords = "拦截",
                                                        .keywordsColor = Qt::red,
                                                        .underlineStr = "告"},
                                                       200);
    EXPECT_NEAR(styled.width() - plain.width(), 8, 2);
    EXPECT_EQ(styled.height() - plain.height(), 3);
    ASSERT_EQ(label.spans().size(), 2);
    EXPECT_EQ(label.spans()[0].start, 0);
    EXPECT_EQ(label.spans()[0].format.foreground().color(), Qt::red);
    EXPECT_EQ(label.spans()[1].start, 3);
    EXPECT_TRUE(label.spans()[1].format.fontUnderline());
}

} // namespace
