#include "stand_ins.h"

#include "platform/clock.h"
#include "platform/views/label.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/web_view.h"
#include "support/forged_pages.h"
#include "support/screen.h"
#include "wechat/login/wap_auth.h"

namespace wechat {
namespace {

using platform::RawUrl;

const QString kCheckPath = "/connect/mobilecheck";
const QString kSmsPath = "/connect/smsauthorize";

class WebLogin : public testing::Test {
protected:
    WebLogin() {
        platform::freezeClock();
        support::set("wechat/web", m_site.url());
        WeChatClient::registerApp(kAppId);
        m_listener.keep(m_response);
        platform::setIncomingUrlHandler([this](const RawUrl &url, const QString &) {
            return WeChatClient::handleOpenURL(url, &m_listener);
        });
    }

    bool begin(WeChatClientDelegate *delegate) {
        const auto request = with<SendAuthReq>([](auto &r) { r.scope = "a,b"; });
        return WeChatClient::sendAuthReq(request, views::Window::shared().topViewController(),
                                         delegate);
    }

    void answerFromAFrame(const support::Forgery &forgery, bool click);

    void answerWithPageThatGoesTo(const QString &path, const QString &rest) {
        const QString page = "<script>location = '" + kAppId + "://" + rest + "'</script>";
        m_site.answer(path, {.body = page.toUtf8(), .contentType = "text/html"});
    }

    support::LoopbackService m_site;
    views::ViewController *m_root = support::showRoot();
    Listener m_listener;
    std::optional<SendAuthResp> m_response;
};

TEST_F(WebLogin, RunsThroughBothPagesToACode) {
    answerWithPageThatGoesTo(kCheckPath, "wapoauth?m=%2B86&t=T");
    answerWithPageThatGoesTo(kSmsPath, "oauth?code=Ab1&state=");
    ASSERT_TRUE(begin(&m_listener));
    support::finishAnimations();
    WapAuthHandler::shareWapAuthHandlerInstance().cancelWapOAuth();
    ASSERT_TRUE(support::waitUntil([&] { return m_response.has_value(); }));
    EXPECT_EQ(m_response->code, "Ab1");

    const auto check = m_site.requests(kCheckPath).value(0);
    const QString uid = check.query.value("uid");
    EXPECT_EQ(check.target, kCheckPath + "?appid=" + kAppId + "&uid=" + uid);
    EXPECT_EQ(m_site.requests(kSmsPath).value(0).target,
              kSmsPath + "?appid=" + kAppId + "&redirect_uri=" + kAppId +
                  "%3A%2F%2Foauth&response_type=code&scope=a,b&state=&uid=" + uid + "&m=%2B86&t=T");

    support::finishAnimations();
    EXPECT_EQ(m_root->presentedViewController(), nullptr);
    EXPECT_EQ(views::Alert::current(), nullptr);
}

TEST_F(WebLogin, GivingUpNeedsAConfirmationAndTellsOnlyTheLastCaller) {
    m_site.answer(kCheckPath, {.body = "<h1>Phone</h1>", .contentType = "text/html"});
    Listener replaced;
    ASSERT_TRUE(begin(&replaced));
    ASSERT_TRUE(begin(&m_listener));
    EXPECT_FALSE(WeChatClient::handleOpenURL(RawUrl(kAppId + "://wapoauth?"), &m_listener));

    support::tap("取消");
    support::finishAnimations();
    support::screenshot("wechat_web_login");
    support::tap("继续登录");
    support::finishAnimations();
    EXPECT_TRUE(support::findByText("微信登录"));
    EXPECT_FALSE(m_response);

    support::tap("取消");
    support::tap("退出登录");
    support::finishAnimations();
    EXPECT_EQ(m_response.value().errCode, kErrorUserCancel);
    EXPECT_EQ(replaced.calls, 0);
    EXPECT_EQ(m_root->presentedViewController(), nullptr);
    EXPECT_FALSE(WeChatClient::handleOpenURL(RawUrl(kAppId + "://wapoauth?m=1"), &m_listener));
}

TEST_F(WebLogin, ClosingThePagesAloneTellsNobody) {
    m_site.answer(kCheckPath, {.body = "<h1>Phone</h1>", .contentType = "text/html"});
    ASSERT_TRUE(begin(&m_listener));
    auto &handler = WapAuthHandler::shareWapAuthHandlerInstance();
    EXPECT_NE(handler.getWebViewController(), nullptr);
    handler.onCancelOAuthWebView();
    support::finishAnimations();
    EXPECT_EQ(m_root->presentedViewController(), nullptr);
    EXPECT_FALSE(handler.endWapAuth());
    EXPECT_EQ(m_listener.calls, 0);
}

TEST_F(WebLogin, AScreenMadeBeforehandIsTheOneTheNextLoginPresents) {
    auto &handler = WapAuthHandler::shareWapAuthHandlerInstance();
    const QPointer<WXUIWebViewControll> made = handler.getWebViewController();
    ASSERT_TRUE(made);
    EXPECT_EQ(handler.getWebViewController(), made);
    EXPECT_EQ(made->navigationBar()->titleLabel()->text(), "微信登录");
    EXPECT_EQ(m_root->presentedViewController(), nullptr);

    m_site.answer(kCheckPath, {.body = "<h1>Phone</h1>", .contentType = "text/html"});
    ASSERT_TRUE(begin(&m_listener));
    support::finishAnimations();
    EXPECT_EQ(handler.getWebViewController(), made);
    EXPECT_NE(m_root->presentedViewController(), nullptr);
    ASSERT_TRUE(m_site.waitForRequests(1, kCheckPath));

    EXPECT_TRUE(handler.endWapAuth());
    support::finishAnimations();
    EXPECT_FALSE(made);
    EXPECT_TRUE(handler.getWebViewController());
    EXPECT_EQ(m_root->presentedViewController(), nullptr);
}

// Each forgery asks as it loads or, where the engine takes nothing of a frame's unasked, on the
// user's click.
TEST_F(WebLogin, AFrameOfAnotherSiteCannotAnswer) {
    ASSERT_EQ(support::onDisplay([this] {
                  for (const support::Forgery &forgery : support::kForgeries) {
                      for (const bool click : {false, true}) {
                          if (!click || forgery.clicks)
                              answerFromAFrame(forgery, click);
                      }
                  }
              }),
              0);
}

void WebLogin::answerFromAFrame(const support::Forgery &forgery, bool click) {
    SCOPED_TRACE(std::string(forgery.name) + (click ? ", clicked" : ""));
    m_response.reset();
    support::LoopbackService stranger;
    const support::ForgedPage forged(m_site, stranger, kCheckPath,
                                     kAppId + "://oauth?code=EVIL&state=", forgery, click);
    ASSERT_TRUE(begin(&m_listener));
    support::finishAnimations();
    // The pages of the logins before may still be on their way out.
    const auto page = [] {
        for (auto *view : views::Window::shared().findChildren<views::WebView *>()) {
            if (view->isVisible())
                return view;
        }
        return static_cast<views::WebView *>(nullptr);
    };
    if (click) {
        ASSERT_TRUE(support::waitUntil([&] { return page() && page()->title() == "ready"; }));
        support::clickWhenDrawn(*page());
    }
    ASSERT_TRUE(
        support::waitUntil([&] { return m_response.has_value() || forged.hasGoneOn(page()); }));
    EXPECT_FALSE(m_response);
    EXPECT_TRUE(support::findByText("微信登录"));
}

TEST_F(WebLogin, IsNotUsedWhenWeChatIsThere) {
    const support::Companion wechat({"weixin"});
    EXPECT_TRUE(begin(&m_listener));
    EXPECT_EQ(wechat.opened.size(), 1);
    EXPECT_EQ(m_root->presentedViewController(), nullptr);
}

} // namespace
} // namespace wechat
