#include "page_world.h"

#include "platform/application/bundle.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "qq/core/tc_api_tool.h"
#include "qq/login/login_view_kit.h"
#include "qq/login/page_token.h"

namespace qq {
namespace {

using support::finishAnimations;

const QString kLoginPath = "/oauth2.0/m_authorize";
const QString kRedirect = "auth://www.qq.invalid";
const QString kCallback = "tencent1104937162://callback.qq.invalid/";

class WebLogin : public PageWorld {
protected:
    WebLogin() {
        servePage(kLoginPath, "document.title = 'QQ登录';"
                              "var app = {done: fields => fetch('/ran/' + fields.openid)};");
        servePage("/");
        makeSession();
    }

    /// Has the page ask for the browser mode, and gives the query of the page that follows.
    Query startBrowserMode() {
        const qsizetype before = server.requests(kLoginPath).size();
        EXPECT_TRUE(session->authorize({"a"}));
        go("auth://browser");
        EXPECT_TRUE(server.waitForRequests(int(before) + 2, kLoginPath) && awaitPage());
        return server.requests(kLoginPath).last().query;
    }

    /// What QZone's pages find in their storage once the token has been put there.
    QVariant storedForPages(const QString &key) {
        EXPECT_TRUE(waitUntil([] { return !TCWebViewLoadJs::getInstance().isLoading(); }));
        const std::unique_ptr<views::WebView> view(
            views::add<views::WebView>(&views::Window::shared(), {0, 0, 10, 10}));
        view->load({.url = server.url("/")});
        EXPECT_TRUE(awaitPage());
        return evaluate("localStorage[" + scriptLiteral(key) + "]");
    }
};

TEST_F(WebLogin, TakesTheTokenFromTheRedirectAndLogsNoneOfIt) {
    ASSERT_TRUE(session->authorize({"get_user_info", "add_share"}));
    EXPECT_EQ(QQOAuth::authorizeState(), AuthorizeState::WebLogin);
    EXPECT_EQ(session->loginDict().size(), 1);
    ASSERT_TRUE(session->reachHost());
    EXPECT_EQ(session->reachHost()->key(), platform::setting("qq/portal_host"));
    EXPECT_TRUE(session->timer().isActive());
    const Query expected{{"response_type", "token"},
                         {"client_id", kAppId},
                         {"redirect_uri", kRedirect},
                         {"display", "mobile"},
                         {"sdkv", "2.9.3"}};
    EXPECT_EQ(
        restrictedTo(expected, awaitRequest(kLoginPath, "scope=get_user_info%2Cadd_share").query),
        expected);
    finishAnimations();
    ASSERT_TRUE(waitUntil([] { return support::findByText("QQ登录"); }));
    support::screenshot("qq-login");

    go(kRedirect + "#access_token=SECRET&openid=O'1&expires_in=60&pay_token=P&state=test"
                   "&encrytoken=SECRET%27)%3B%5C");
    const QDateTime expiry = platform::currentDateTime().addSecs(60);
    finishAnimations();

    EXPECT_FALSE(page());
    EXPECT_EQ(events, QStringList{"login"});
    EXPECT_TRUE(session->loginDict().empty());
    EXPECT_FALSE(session->timer().isActive());
    EXPECT_EQ(session->accessToken(), "SECRET");
    EXPECT_EQ(session->expirationDate(), expiry);
    EXPECT_EQ(session->passData, QVariantMap({{"pay_token", "P"}}));
    EXPECT_EQ(storedForPages("O'1_1104937162"), "SECRET')%3B%5C");
    EXPECT_FALSE(log.contains("SECRET"));
    EXPECT_FALSE(
        platform::readFile(platform::documentsDirectory() + "/QQApi.log")->contains("SECRET"));
}

// There is one, and only the class makes it.
static_assert(!std::is_default_constructible_v<TCWebViewLoadJs> &&
              !std::is_destructible_v<TCWebViewLoadJs>);

TEST_F(WebLogin, ThePageTokenNeedsAllThreeValuesAndAClearEndsItsLoadOnly) {
    TCWebViewLoadJs &shared = TCWebViewLoadJs::getInstance();
    shared.loadJS(kAppId, std::nullopt, "key");
    EXPECT_FALSE(shared.isLoading());
    shared.loadJS(kAppId, "open", "key");
    EXPECT_TRUE(shared.isLoading());
    TCWebViewLoadJs::clear();
    EXPECT_FALSE(shared.isLoading());
    shared.loadJS(kAppId, "open", "key");
    EXPECT_TRUE(TCWebViewLoadJs::getInstance().isLoading());
    EXPECT_EQ(&TCWebViewLoadJs::getInstance(), &shared);
}

TEST_F(WebLogin, AFrameOfAnotherSiteLogsNobodyIn) {
    ASSERT_EQ(support::onDisplay([this] {
                  forgeEachWay(kRedirect + "#access_token=EVIL&openid=O&expires_in=60",
                               [this] { ASSERT_TRUE(session->authorize({"a"})); });
                  EXPECT_TRUE(page());
                  EXPECT_TRUE(events.isEmpty());
                  EXPECT_NE(session->accessToken(), "EVIL");
              }),
              0);
}

TEST_F(WebLogin, AsksForAnOpenIdThatTheRedirectLacks) {
    server.answer("/granted",
                  {.status = 302,
                   .headers = {{"Location", kRedirect.toUtf8() +
                                                "?access_token=T&expires_in=9999&encrytoken=E"}}});
    for (const char *answer : {"<html>", "callback( {\"openid\":\"FOUND\"} );\n"}) {
        server.answer("/oauth2.0/m_me", {.body = answer});
        const qsizetype before = events.size();
        ASSERT_TRUE(session->authorize({}));
        go(server.url("/granted"));
        ASSERT_TRUE(waitUntil([] { return !page()->isLoading(); }));
        finishAnimations();
        ASSERT_TRUE(awaitEvents(before + 1));
    }
    EXPECT_EQ(events, QStringList({"failed", "login"}));
    EXPECT_EQ(session->openId(), "FOUND");
    EXPECT_EQ(storedForPages("FOUND_1104937162"), "E");
}

TEST_F(WebLogin, AnAddressThatOnlyResemblesTheRedirectLogsNobodyIn) {
    servePage("/other");
    ASSERT_TRUE(session->authorize({}));
    const QString result = "#access_token=T&openid=O&expires_in=60";
    go(kRedirect + ".evil.invalid" + result);
    go(server.url("/other?" + kRedirect + result));
    finishAnimations();
    EXPECT_TRUE(page());

    go("tencent1104937162://cancel");
    finishAnimations();
    EXPECT_EQ(events, QStringList{"cancelled"});
    EXPECT_FALSE(session->accessToken());
}

TEST_F(WebLogin, ClosingTheWindowCancelsAndTheDelegateMayStartAgainAtOnce) {
    ASSERT_TRUE(loggedInSession().incrAuthWithPermissions({"more"}));
    awaitRequest(kLoginPath, "isadd=1");
    delegate->tencentFailedUpdate = [&](UpdateFailure reason) {
        EXPECT_EQ(reason, UpdateFailure::Cancelled);
        EXPECT_TRUE(session->authorize({"again"}));
    };
    support::tap("关闭");
    awaitRequest(kLoginPath, "scope=again");
    finishAnimations();
    EXPECT_TRUE(events.isEmpty());

    delegate->tencentDidNotLogin = [&](bool) { session.reset(); };
    support::tap("关闭");
    EXPECT_FALSE(session);
    EXPECT_FALSE(page());
}

TEST_F(WebLogin, APageThatDoesNotLoadFailsOnce) {
    support::set("qq/open_api", "https://nowhere.invalid:443");
    ASSERT_TRUE(session->authorize({}));
    ASSERT_TRUE(awaitEvents(1));
    support::tap("关闭");
    finishAnimations();
    EXPECT_EQ(events, QStringList{"failed"});
}

TEST_F(WebLogin, DoesNotStartWithoutANetworkOrTheScheme) {
    support::setNetwork("none");
    EXPECT_FALSE(session->authorize({}));
    EXPECT_EQ(events, QStringList{"no network"});
    EXPECT_EQ(alertTitle(), "");

    platform::setMainBundle({});
    EXPECT_FALSE(session->authorize({}));
    EXPECT_EQ(alertTitle(), "配置错误");
    EXPECT_FALSE(page());
}

TEST_F(WebLogin, LosingTheNetworkShowsOneAlert) {
    ASSERT_TRUE(session->authorize({}));
    support::setNetwork("none");
    support::advance(3);
    EXPECT_EQ(events, QStringList{"no network"});
    EXPECT_EQ(alertTitle(), "网络错误");
    support::tap("我知道啦");
    support::advance(3);
    EXPECT_EQ(alertTitle(), "");
}

TEST_F(WebLogin, TheBrowserModeBringsACodedTokenToItsOwnSerialOnly) {
    const Query query = startBrowserMode();
    EXPECT_EQ(query["redirect_uri"], "tencent1104937162://www.qq.invalid");
    EXPECT_EQ(query["browser"], "1");
    const QString result = "#cb=app.done&expires_in=60&access_token=" +
                           *TcApiTool::encryAccessToken("TOKEN", query["token_key"]);

    EXPECT_TRUE(QQOAuth::CanHandleOpenURL(RawUrl(kCallback)));
    QQOAuth::HandleOpenURL(RawUrl(kCallback + result + "&openid=stranger&serial=1"));
    finishAnimations();
    ASSERT_TRUE(page());

    go(kCallback + result + "&openid=O&serial=" + query["serial"]);
    awaitRequest("/ran/O");
    finishAnimations();
    EXPECT_EQ(events, QStringList{"login"});
    EXPECT_EQ(session->accessToken(), "TOKEN");
    EXPECT_TRUE(server.requests("/ran/stranger").isEmpty());
}

TEST_F(WebLogin, ABrowserModeCallbackCanRefuseButCannotRunAScript) {
    for (const char *result : {"error=access_denied", "error_code=1"}) {
        const QString serial = startBrowserMode()["serial"];
        QQOAuth::HandleOpenURL(
            RawUrl(kCallback + "?cb=app%3Dnull%3Bvoid&" + result + "&serial=" + serial));
        support::settle();
        EXPECT_EQ(evaluate("app !== null"), true);
        finishAnimations();
    }
    EXPECT_EQ(events, QStringList({"cancelled", "failed"}));
}

TEST_F(WebLogin, ABrowserHandOffFallsBackOnThePlainPageOrAnErrorPage) {
    servePage("/sorry");
    ASSERT_TRUE(session->authorize({}));
    go("auth://browser?fall_to_wv=1");
    awaitRequest(kLoginPath, "browser_error=1");
    go("auth://browser?redir=" + escaped(server.url("/sorry"), Escape::Strict));
    awaitRequest("/sorry");
    finishAnimations();
    EXPECT_TRUE(support::findByText("错误"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(WebLogin, TheKitOpensForItsStoredValuesWithTheFieldsItIsGiven) {
    TCLoginViewKit kit({});
    EXPECT_FALSE(kit.openWithExtraParams({{"display", "pc"}}));
    EXPECT_TRUE(server.requests(kLoginPath).isEmpty());
    ASSERT_TRUE(kit.openWithAppId(kAppId, kRedirect, {"a", "b"}));
    awaitRequest(kLoginPath, "scope=a%2Cb");
    ASSERT_TRUE(kit.openWithExtraParams({{"display", "pc"}}));
    const Query query = awaitRequest(kLoginPath, "display=pc").query;
    EXPECT_EQ(query.value("client_id"), kAppId);
    EXPECT_EQ(query.value("redirect_uri"), kRedirect);
}

TEST(WebLoginKit, TheStoredValuesNameTheCallbackItTakes) {
    TCLoginViewKit kit({});
    kit.setAuthorData("1104937162", "auth://www.x.invalid", {"a"});
    EXPECT_EQ(kit.getOwnBaseUrl(), "tencent1104937162://www.x.invalid");
    EXPECT_TRUE(kit.canHandleOpenURL(RawUrl("tencent1104937162://www.x.invalid/?a=1")));

    kit.clearData();
    EXPECT_NE(kit.getOwnBaseUrl(), "tencent1104937162://www.x.invalid");
    EXPECT_FALSE(kit.canHandleOpenURL(RawUrl("tencent1104937162://www.x.invalid/?a=1")));
}

} // namespace
} // namespace qq
