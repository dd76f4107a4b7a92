#include "page_world.h"

#include "platform/data/digest.h"
#include "qq/screens/ui_kit.h"

namespace qq {
namespace {

using support::findByText;
using support::finishAnimations;

class WebWindow : public PageWorld {
protected:
    WebWindow() {
        servePage("/page");
        server.answer("/stalled", {.fault = support::LoopbackService::Fault::Stall});
    }

    const std::shared_ptr<TCWebViewKitDelegate> owner =
        std::make_shared<TCWebViewKitDelegate>(TCWebViewKitDelegate{
            .didFinishedWithError = [this](const auto &) { events << "finished"; },
            .didLoadWithContentError = [this](const auto &) { events << "content"; },
            .didLoadWithNetworkError =
                [this](const auto &error) { events << QString::number(error.code); }});
    TCWebViewKit kit;
};

TEST_F(WebWindow, APageCanUseItsControlsAndCloseButDoNothingElse) {
    kit.openWithUrl(server.url("/page"), "first", owner);
    finishAnimations();
    go("TCWebViewKit://setNavigationTitle-/My%20Page");
    EXPECT_TRUE(findByText("My Page"));
    go("TCWebViewKit://setRightNavigationBarButton-bindingJS-/完成/fetch('%2Ftapped')");
    support::tap("完成");
    awaitRequest("/tapped");

    go("TCWebViewKit://openWithUrl-webTitle-delegate-/x/other");
    go("TCWebViewKit://setNavigationBarHidden-animated-/YES");
    EXPECT_FALSE(findByText("关闭"));
    EXPECT_EQ(page()->size(), views::Window::shared().size());

    go("TCWebViewKit://doClose");
    kit.doCloseWithNotAnimation();
    EXPECT_TRUE(kit.isOpen());
    finishAnimations();
    EXPECT_FALSE(page());
    EXPECT_EQ(events, QStringList{"finished"});
}

TEST_F(WebWindow, AFrameOfAnotherSiteCannotUseThem) {
    ASSERT_EQ(support::onDisplay([this] {
                  forgeEachWay("TCWebViewKit://doClose",
                               [this] { kit.openWithUrl(server.url("/page"), "first", owner); });
                  EXPECT_TRUE(page());
                  EXPECT_TRUE(events.isEmpty());
              }),
              0);
}

TEST_F(WebWindow, ACancelledLoadIsTriedFourMoreTimes) {
    kit.openWithUrl(server.url("/stalled"), {}, owner);
    for (int loads = 1; loads <= 5; ++loads) {
        ASSERT_TRUE(server.waitForRequests(loads, "/stalled"));
        EXPECT_TRUE(events.isEmpty());
        kit.webViewController()->stopLoad();
    }
    ASSERT_TRUE(awaitEvents(1));
    EXPECT_EQ(events, QStringList{"content"});
}

TEST_F(WebWindow, APageThatDoesNotComeTimesOut) {
    kit.openWithUrl(server.url("/stalled"), {}, owner);
    awaitRequest("/stalled");
    support::advance(31);
    ASSERT_TRUE(awaitEvents(1));
    EXPECT_EQ(events, QStringList{"-1001"});
}

TEST_F(WebWindow, StaysInTheOrientationsThatItsOwnerAllows) {
    using enum platform::Orientation;
    owner->allowsOrientation = [](auto orientation) { return orientation != LandscapeLeft; };
    kit.openWithUrl("http://page.invalid/", {}, owner);
    for (const auto turned : {LandscapeRight, LandscapeLeft}) {
        platform::setOrientation(turned);
        support::settle();
        EXPECT_EQ(platform::orientation(), LandscapeRight);
    }
}

TEST_F(WebWindow, MovesTheOtherLayersAwayAndBackButLeavesItselfAndWhatWasAwayAlready) {
    auto *screens = views::Window::shared().rootViewController()->view()->parentWidget();
    const int width = screens->width();
    auto *away = new views::Overlay;
    away->move(-width, 0);
    kit.openWithUrl("http://page.invalid/", {}, owner);
    finishAnimations();
    ASSERT_EQ(kit.windowsArray().size(), 1);
    QWidget *window = kit.windowsArray()[0];
    ASSERT_TRUE(window->isAncestorOf(kit.webViewController()->view()));
    const auto positions = [&] { return QList<int>({screens->x(), away->x(), window->x()}); };

    kit.MoveOtherWindowOutOfFrame();
    EXPECT_EQ(positions(), QList<int>({0, -width, 0}));
    finishAnimations();
    EXPECT_EQ(positions(), QList<int>({width, -width, 0}));
    EXPECT_EQ(kit.windowsArray(), QList<QWidget *>({window, away}));

    kit.MoveOhterWindowIntoFrame(false);
    EXPECT_EQ(positions(), QList<int>({0, -width, 0}));
    EXPECT_EQ(kit.windowsArray(), QList<QWidget *>{window});
    away->remove();
}

TEST_F(WebWindow, TheScreenKitShowsAPageOrHandsItOutWithoutAWindow) {
    servePage("/other");
    TCUiKit screens(kAppId);
    EXPECT_TRUE(screens.popWebViewWnd(server.url("/page"), "first", owner));
    finishAnimations();
    ASSERT_TRUE(awaitPage());
    EXPECT_TRUE(findByText("first"));

    auto handedOut = screens.getWebViewController(server.url("/other"), "second", owner);
    finishAnimations();
    EXPECT_FALSE(page());
    ASSERT_TRUE(handedOut);
    views::Window::shared().setRootViewController(std::move(handedOut));
    awaitRequest("/other");
    EXPECT_TRUE(awaitPage());
}

class Dialogs : public PageWorld {
protected:
    Dialogs() { loggedInSession(); }

    /// Presses one of the page's buttons, and waits for the dialog's answer.
    void press(const QString &button) {
        const qsizetype before = events.size();
        ASSERT_TRUE(awaitPage());
        page()->evaluate("document.getElementById('" + button + "').click()");
        ASSERT_TRUE(awaitEvents(before + 1));
        finishAnimations();
        EXPECT_FALSE(page());
    }
};

TEST_F(Dialogs, AStoryIsPostedByItsPage) {
    server.answer("/dialog/SendStory", {.body = R"({"ret":0,"id":"a b"})"});
    delegate->sendStoryResponse = [&](const APIResponse &answer) {
        events << "story " + answer.jsonResponse["id"].toString();
    };
    ASSERT_TRUE(session->sendStory(
        {{"title", " <b>标题</b> "}, {"summary", "摘要"}, {"userData", "mine"}}, {"F1", "F2"}));
    ASSERT_TRUE(awaitPage());
    finishAnimations();
    EXPECT_FALSE(findByText("关闭"));
    EXPECT_EQ(evaluate("document.querySelector('#card p').innerText"), "<b>标题</b>");
    EXPECT_TRUE(waitUntil(
        [] { return support::screenshot("qq-story").pixelColor(5, 5) == views::kTintColor; }));
    press("send");

    EXPECT_EQ(events, QStringList{"story a b"});
    const Query expected{{"iface", "SendStory"},    {"source", "4"},         {"keytype", "21"},
                         {"receiver", "F1,F2"},     {"platform", "iosqz"},   {"openid", "OPENID"},
                         {"access_token", "TOKEN"}, {"userData", "(absent)"}};
    EXPECT_EQ(restrictedTo(expected, awaitRequest("/dialog/SendStory").form()), expected);
    awaitRequest("/report/report", "nValue=10784");
}

TEST_F(Dialogs, AFrameOfAnotherSiteCannotAnswer) {
    ASSERT_EQ(support::onDisplay([this] {
                  forgeEachWay("tencent" + kAppId + "://SendChallenge/success?ret=0", [this] {
                      ASSERT_TRUE(session->sendChallenge("R", "pk", "p", " m ", "s"));
                  });
                  EXPECT_TRUE(page());
                  EXPECT_TRUE(events.isEmpty());
              }),
              0);
}

TEST_F(Dialogs, TheOthersCarryTheTokensDigestAndCanFailOrBeCancelled) {
    ASSERT_TRUE(session->sendChallenge("R", "pk", "p", " m ", "s"));
    press("send");
    const Query expected{
        {"type", "pk"},
        {"msg", "m"},
        {"img", "p"},
        {"encrytoken",
         platform::md5Hex("mobilex&kit&wsxed***62817%%TOKEN1104937162OPENIDbrick7.2")}};
    EXPECT_EQ(restrictedTo(expected, awaitRequest("/dialog/AppChallenge").form()), expected);
    ASSERT_TRUE(session->sendAppInvitationWithDescription("d", "", ""));
    press("cancel");
    ASSERT_TRUE(session->sendGiftRequest({.type = "freegift"}));
    press("cancel");

    ASSERT_EQ(events, QStringList({"AppChallenge", "AppInvitation", "AppGiftRequest"}));
    EXPECT_EQ(std::pair(responses[0].retCode, responses[0].detailRetCode), std::pair(0, 12));
    EXPECT_EQ(std::pair(responses[1].retCode, responses[1].detailRetCode), std::pair(1, 2));
}

TEST_F(Dialogs, BadParametersGetAnAlertInstead) {
    EXPECT_FALSE(session->sendStory({{"title", " \n"}}, {}));
    EXPECT_EQ(alertTitle(), "分享失败");
    EXPECT_FALSE(session->sendChallenge("", "pk", "", "", ""));
    EXPECT_EQ(views::Alert::current()->content().message,
              "参数错误: (receiver.length > 0 && ([type isEqualToString:@\"pk\"] || "
              "[type isEqualToString:@\"brag\"]))");
    EXPECT_FALSE(session->sendGiftRequest({.type = "other"}));
    EXPECT_EQ(views::Alert::current()->content().message,
              "参数错误: (([type isEqualToString:@\"request\"] || [type "
              "isEqualToString:@\"freegift\"]))");
    EXPECT_FALSE(page());
}

} // namespace
} // namespace qq
