#include "app/common/app_color.h"
#include "app/common/image_archive.h"
#include "app/launched_app.h"
#include "app/screens/good_reputation_view_controller.h"
#include "app/screens/help_page.h"
#include "app/screens/user_guide_view_controller.h"
#include "platform/modules/media.h"
#include "platform/random.h"
#include "platform/views/scroll_view.h"
#include "platform/views/web_view.h"
#include "support/loopback_service.h"
#include "support/share_peers.h"
#include "ui/drawer/drawer_controller.h"
#include "webimage/cache/image_cache.h"

#include <numbers>

namespace app {
namespace {

using namespace support;
using testing::ElementsAre;

/// Saves a picture of the screen, and fails for any label that is cut and any picture that is
/// missing.
void inspect(const QString &name) {
    finishAnimations();
    views::Window &window = views::Window::shared();
    screenshot(QString("%1-%2").arg(window.width()).arg(name));
    for (const auto *label : window.findChildren<views::Label *>()) {
        views::TextStyle unlimited = label->textStyle();
        unlimited.lines = 0;
        if (label->isVisible()) {
            EXPECT_LE(views::textSize(label->text(), unlimited, label->width()).height(),
                      label->height() + 2)
                << label->text().toStdString();
        }
    }
    for (const auto *image : window.findChildren<views::ImageView *>()) {
        if (image->isVisible() && !dynamic_cast<const views::Button *>(image->parent())) {
            EXPECT_FALSE(image->picture().isNull()) << name.toStdString();
        }
    }
}

class EveryScreen : public LaunchedApp, public testing::WithParamInterface<const char *> {};

TEST_P(EveryScreen, OpensShowsAllItsTextAndCloses) {
    set("device/screen", GetParam());
    set("device/idiom", QString(GetParam()) == "768x1024" ? "tablet" : "phone");
    const Companion companions(kWechatSchemes + kQQSchemes + kWeiboSchemes);
    launchToMainScreen();
    inspect("main");
    tap("分享");
    inspect("share");
    tap("取消");

    tap("帮助");
    inspect("help");
    QStringList questions = visibleTexts();
    questions.removeDuplicates();
    questions.removeIf([](const QString &text) { return text == "返回" || text == "帮   助"; });
    ASSERT_EQ(questions.size(), 6);
    for (const QString &question : questions) {
        tap(question);
        inspect(QString("help%1").arg(questions.indexOf(question)));
        const QWidget *page = delegate.window()
                                  .topViewController()
                                  ->view()
                                  ->findChild<views::ScrollView *>()
                                  ->content();
        EXPECT_TRUE(page->rect().contains(page->childrenRect()));
        tap("返回");
    }
    tap("返回");

    tap("菜单");
    inspect("menu");
    for (const auto &[row, name] :
         {std::pair{"皮肤中心", "skins"}, {"设置中心", "settings"}, {"关于我们", "about"}}) {
        openMenuRow(row);
        inspect(name);
        tap("返回");
        finishAnimations();
    }
    openMenuRow("评价我们");
    advance(2);
    tap("下次再说");
    openMenuRow("新手教程");
    inspect("guide");
    tap("跳过");

    views::ViewController *root = delegate.window().rootViewController();
    root->present(std::make_unique<HelpPage>(HelpTopic::Tencent), false);
    inspect("help6");
    tap("返回");
    root->present(std::make_unique<GoodReputationViewController>(), false);
    inspect("form");
    tap("提交");
    EXPECT_TRUE(shows("感谢您的评价!~O(∩_∩)O~"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryScreen, testing::Values("320x568", "375x667", "768x1024"));

using Screens = LaunchedApp;

TEST_F(Screens, KeepsNoRenderingOfTheLaunchPictureOnceItIsGone) {
    platform::UserDefaults::standard().set("firstLaunch", true);
    launch();
    screenshot();
    const platform::Picture picture = platform::Picture::named("launch");
    ASSERT_TRUE(picture.hasRenderings());
    advance(2);
    screenshot();
    EXPECT_FALSE(picture.hasRenderings());
}

TEST_F(Screens, KeepsNoFullScreenRenderingOfTheSkinWhileTheMainScreenMoves) {
    launchToMainScreen();
    const QImage screen = screenshot();
    advance(1.0 / 3);
    const platform::Picture skin = platform::Picture::named(skinName(1));
    EXPECT_FALSE(skin.hasRenderings());
    // Drawn all the same: the corner, where nothing lies over it, is the drawing's own.
    const QColor shown = screen.pixelColor(4, 4);
    const QColor drawn = skin.toImage().pixelColor(4, 4);
    EXPECT_NEAR(shown.red(), drawn.red(), 2);
    EXPECT_NEAR(shown.green(), drawn.green(), 2);
    EXPECT_NEAR(shown.blue(), drawn.blue(), 2);
}

TEST_F(Screens, RedSpansCoverExactlyTheirWords) {
    auto *page = showRoot<HelpPage>(HelpTopic::All);
    QStringList red;
    for (const auto *label : page->view()->findChildren<views::Label *>()) {
        for (const QTextLayout::FormatRange &span : label->spans())
            red.append(label->text().mid(span.start, span.length));
    }
    EXPECT_THAT(red, ElementsAre("Wi-fi", "Wi-fi", "Wi-fi", "开启无广告模式", "安装", "锁屏密码",
                                 "Wi-fi密码", "直接点击下一步", "重启Wi-fi", "重启Wi-fi",
                                 "重启Wi-fi", "“开启无广告模式”"));
}

TEST_F(Screens, TheAboutPageOpensTheSiteAndNeedsQQForTheGroups) {
    set("app/group_key", "abc");
    launchToMainScreen();
    openMenuRow("关于我们");
    tap("http://www.quorbela.invalid");
    EXPECT_THAT(browser.opened, ElementsAre("http://www.quorbela.invalid"));
    tap("加入群");
    EXPECT_TRUE(shows("您的手机没有安装手机QQ，请安装手机QQ后重试"));
    tap("确定");

    const Companion qq({"mqqapi"});
    tap("加入群");
    EXPECT_THAT(qq.opened,
                ElementsAre("mqqapi://card/show_pslcard?src_type=internal&version=1&uin=abc"
                            "&card_type=group&source=external"));
}

TEST_F(Screens, TakingAPhotoWithoutACameraSaysSo) {
    if (platform::mediaDevices()->hasCamera())
        GTEST_SKIP() << "This machine has a camera";
    launchToMainScreen();
    for (const QString text : {"菜单", "头像", "拍照"})
        tap(text);
    EXPECT_TRUE(shows("设备不支持相机拍照"));
}

TEST_F(Screens, MenuRowsHoldTheirIconAndTitleTenPointsFromTheTop) {
    set("device/screen", "414x736");
    launchToMainScreen();
    tap("菜单");
    finishAnimations();
    for (const QString title : {"皮肤中心", "问题修复", "关于我们"}) {
        QWidget *label = findByText(title);
        ASSERT_NE(label, nullptr);
        const auto *cell = label->parentWidget();
        ASSERT_GT(cell->height(), 50) << "the rows grow with the screen";
        for (const auto *child : cell->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(child->y(), 10) << title.toStdString();
    }
    screenshot("menu");
}

TEST_F(Screens, TheGuidesLastArrowGoesWhileTheGuideIsCoveredAndComesBack) {
    launchToMainScreen();
    openMenuRow("新手教程");
    auto *guide = dynamic_cast<UserGuideViewController *>(
        delegate.window().rootViewController()->topViewController());
    ASSERT_NE(guide, nullptr);
    QWidget *arrow = guide->downArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_GT(arrow->parentWidget()->y(), 0) << "the arrow of a later page";
    EXPECT_TRUE(arrow->isVisibleTo(guide->view()));
    screenshot("guide-arrow");

    guide->present(std::make_unique<HelpPage>(HelpTopic::Tencent), false);
    finishAnimations();
    EXPECT_FALSE(arrow->isVisibleTo(guide->view()));
    tap("返回");
    finishAnimations();
    EXPECT_TRUE(arrow->isVisibleTo(guide->view()));
}

TEST_F(Screens, TheForumShowsItsHudOnlyWhileLoadingAndCanBeLeftMeanwhile) {
    LoopbackService forum;
    // The link lies beyond the screen's edge until the page is scaled to fit.
    forum.answer("/forum.php/",
                 {.body = "<a href=/slow style='display:block;margin-left:400px;width:350px;"
                          "height:1000px'>topic</a>",
                  .contentType = "text/html"});
    forum.answer("/slow", {.fault = LoopbackService::Fault::Stall});
    set("app/forum", forum.url());
    launchToMainScreen();
    const auto hudIs = [](bool shown) {
        return waitUntil([shown] {
            advance(0.1);
            return shows("Loading...") == shown;
        });
    };

    auto &images = webimage::ImageCache::sharedImageCache();
    images.storeImage(webimage::Image(platform::Picture::named("back").toImage()), "key");

    tap("论坛");
    ASSERT_TRUE(forum.waitForRequests(1, "/forum.php/"));
    ASSERT_TRUE(hudIs(false));
    tap("上一页");
    ASSERT_TRUE(waitUntil([&] {
        tapAt({300, 300});
        return shows("Loading...");
    }));
    EXPECT_TRUE(images.imageFromMemoryCacheForKey("key"));
    tap("返回");
    finishAnimations();
    EXPECT_FALSE(shows("Loading..."));
    EXPECT_TRUE(shows("拦截次数"));

    // The page took the memory level with it, so not even a disk hit is kept there.
    EXPECT_TRUE(images.imageFromDiskCacheForKey("key"));
    EXPECT_FALSE(images.imageFromMemoryCacheForKey("key"));
}

TEST_F(Screens, AForumThatCannotBeReachedSaysSoUntilAPageComes) {
    // The forum's address is still the default one, which fails at once.
    launchToMainScreen();
    const QString notice = "论坛打不开，请检查网络后再试";
    const auto noticeIs = [&](bool shown) {
        return waitUntil([&] {
            advance(0.1);
            return shows(notice) == shown;
        });
    };
    tap("论坛");
    ASSERT_TRUE(noticeIs(true));
    inspect("forum-unreachable");

    LoopbackService forum;
    forum.answer("/topic", {.body = "<p>topic</p>", .contentType = "text/html"});
    delegate.window().topViewController()->view()->findChild<views::WebView *>()->load(
        {.url = forum.url() + "/topic"});
    ASSERT_TRUE(noticeIs(false));
}

TEST(GuideMotions, RunOnTheClockAddUpAndStayAtTheirEnds) {
    platform::freezeClock();
    using Guide = UserGuideViewController;
    QWidget *screen = showRoot()->view();
    const auto widget = [screen] { return views::add<views::View>(screen, {100, 200, 40, 40}); };

    QWidget *rising = widget();
    Guide::run(rising, Guide::moveY(rising, 2, -50));
    Guide::run(rising, Guide::opacityForever_Animation(rising, 2));
    QWidget *turning = widget();
    Guide::run(turning, Guide::moveZ(turning, 2, std::numbers::pi));
    QWidget *growing = widget();
    Guide::run(growing, Guide::scale(growing, 1, 2, 1, 2));
    QWidget *grouped = widget();
    Guide::run(grouped, Guide::groupAnimation({Guide::moveY(grouped, 2, 100)}, 1, 1));

    advance(0.5);
    EXPECT_EQ(rising->pos(), QPoint(100, 200 - 13));
    EXPECT_NEAR(views::alpha(rising), 1 - QEasingCurve(QEasingCurve::InSine).valueForProgress(0.25),
                1e-6);
    EXPECT_EQ(views::transform(turning), QTransform().rotateRadians(std::numbers::pi / 4));
    EXPECT_EQ(views::transform(growing), QTransform::fromScale(1.5, 1.5));
    EXPECT_EQ(grouped->pos(), QPoint(100, 225));

    advance(2);
    EXPECT_EQ(rising->pos(), QPoint(100, 200 - 13)) << "forever, from where it stood";
    EXPECT_EQ(views::transform(growing), QTransform::fromScale(2, 2))
        << "two repeats, then the end";
    EXPECT_EQ(grouped->pos(), QPoint(100, 250)) << "the group ends its motions with it";
}

TEST(GuideMotions, TheArrowsMoveAddsToItsRise) {
    platform::freezeClock();
    auto *guide = showRoot<UserGuideViewController>();
    QWidget *arrow = guide->downArrow();
    ASSERT_NE(arrow, nullptr);
    settle();
    const QPoint start = arrow->pos();
    guide->move();
    advance(1);
    // Half of the rise of 50, and half of the way of the centre to 10 points above the frame.
    EXPECT_EQ(arrow->pos(), start + QPoint(0, -25 - 15));
    advance(2);
    EXPECT_EQ(arrow->pos(), start + QPoint(0, -25 - 15));

    // Asked again, it starts anew in the place of the first.
    guide->move();
    EXPECT_EQ(arrow->pos(), start + QPoint(0, -25));
    advance(0.25);
    EXPECT_EQ(arrow->pos(), start + QPoint(0, -31 - 4));
}

TEST(Palette, ReadsHexadecimalAndDrawsInOrder) {
    EXPECT_EQ(getColor("#0C68EB"), mainBlueColor);
    EXPECT_EQ(getColor("#80FF0000"), QColor(Qt::red));
    platform::setRandomSource([next = 98U]() mutable { return ++next; });
    EXPECT_EQ(randomBlueColor().name(), QColor(149, 100, 246).name());
}

} // namespace
} // namespace app
