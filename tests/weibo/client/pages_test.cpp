#include "fixture.h"

#include "support/forged_pages.h"
#include "weibo/controls/geometry.h"
#include "weibo/controls/widget_buttons.h"
#include "weibo/pages/authorize_page.h"
#include "weibo/pages/service_pages.h"

namespace weibo {
namespace {

class Pages : public ClientTest {
protected:
    Pages() { registerWithAid(); }

    void serve(const QString &path, const QString &script) {
        service.answer(path, {.body = ("<p>page</p><script>" + script + "</script>").toUtf8(),
                              .contentType = "text/html"});
    }

    /// Sends the page on to where nothing listens, so that its load fails before anything comes.
    static support::LoopbackService::Reply unreachable() {
        return {.status = 302,
                .headers = {{"Location", (support::LoopbackService::deadUrl() + "/").toUtf8()}}};
    }

    static WBWebView *webView() {
        return descendantOrSelfWithClass<WBWebView>(WeiboClient::activityViewController()->view());
    }

    void commandFromAnotherSite();

    static auto imageShare() {
        const QImage image = imageWithPureColorBackgroundImage(Qt::red, {3200, 40});
        return WBSendMessageToWeiboRequest::requestWithMessage(
            {"hi", WBImageObject{platform::encodePng(image)}}, loginRequest(), "T");
    }
};

TEST_F(Pages, LoginIsTakenOnlyFromTheRedirectAddress) {
    // Neither a stranger's address that carries tokens nor the stranger's redirect to the redirect
    // address logs anybody in: the redirect address then loads as any page would, and fails.
    support::LoopbackService stranger;
    stranger.answer(
        "*",
        {.status = 302,
         .headers = {{"Location", "http://back.invalid/#access_token=EVIL&expires_in=60&uid=6"}}});
    serve("/oauth2/authorize",
          "location='" + stranger.url("/?access_token=EVIL&expires_in=1&uid=6") + "'");
    ASSERT_TRUE(WeiboClient::sendRequest(loginRequest()));
    support::finishAnimations();
    ASSERT_TRUE(waitForText("网络出错啦，请点击按钮重新加载"));
    EXPECT_EQ(stranger.requests().size(), 1);
    EXPECT_TRUE(responses.isEmpty());
    support::tap("关闭");
    const auto cancelled = onlyResponse();
    EXPECT_TRUE(cancelled && cancelled->statusCode == WBStatusCode::UserCancel);

    service.answer(
        "/oauth2/grant",
        {.status = 302,
         .headers = {{"Location", "http://back.invalid/#access_token=T&expires_in=60&uid=7"}}});
    serve("/oauth2/authorize", "location='/oauth2/grant'");
    const auto request = loginRequest();
    ASSERT_TRUE(WeiboClient::sendRequest(request));
    const QDateTime expiry = platform::currentDateTime().addSecs(60);
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->accessToken, "T");
    EXPECT_EQ(response->requestID, request->requestID);
    EXPECT_LE(std::abs(response->expirationDate->msecsTo(expiry)), 1);
    EXPECT_EQ(service.requests("/oauth2/authorize")[0].query.keys(),
              QStringList({"aid", "client_id", "key_hash", "packagename", "redirect_uri",
                           "response_type", "scope", "version"}));
}

// A frame of another site that fills the page asks for the command as it loads or, where the engine
// takes nothing of a frame's unasked, on the user's click.
TEST_F(Pages, ACommandFromAnotherSiteChangesNothing) {
    ASSERT_EQ(support::onDisplay([this] { commandFromAnotherSite(); }), 0);
}

void Pages::commandFromAnotherSite() {
    support::LoopbackService stranger;
    const QString close = "sinaweibo://browser/close?code=0&uid=666&access_token=EVIL";
    const QString login = "http://back.invalid/#access_token=EVIL&expires_in=60&uid=666";
    std::optional<QVariantMap> widgetResult = QVariantMap();
    const auto note = [&](WBBasicButton &, bool, const auto &result) { widgetResult = result; };
    views::add<WBRelationshipButton>(root->view(), {20, 100, 120, 36}, "T", "1", "2", note);
    const auto send = [](std::shared_ptr<WBBaseRequest> request) {
        return [request] { ASSERT_TRUE(WeiboClient::sendRequest(request)); };
    };
    const struct {
        std::function<void()> open;
        QString path;
        QString command;
    } cases[] = {
        {send(WBSendMessageToWeiboRequest::requestWithMessage({"hi"}, loginRequest(), "T")),
         "/share/mobilesdk.php", close},
        {send(WBAppRecommendRequest::requestWithUIDs(QStringList{"1"}, "T")),
         "/invitation/appinfo.php", close},
        {[] { support::tap("关注"); }, "/relationship/followsdk.php", close},
        {send(loginRequest()), "/oauth2/authorize", login},
    };
    for (const support::Forgery &forgery : support::kForgeries) {
        for (const bool click : {false, true}) {
            if (click && !forgery.clicks)
                continue;
            for (const auto &[open, path, command] : cases) {
                SCOPED_TRACE(path.toStdString() + ", " + forgery.name + (click ? ", clicked" : ""));
                const support::ForgedPage forged(service, stranger, path, command, forgery, click);
                widgetResult = QVariantMap();
                open();
                if (click) {
                    ASSERT_TRUE(support::waitUntil([] {
                        support::finishAnimations();
                        return webView() && webView()->internalWebView->title() == "ready";
                    }));
                    support::clickWhenDrawn(*webView()->internalWebView);
                }
                // A page that closed would be gone, and its answer given, once the animation has
                // run.
                ASSERT_TRUE(support::waitUntil([&] {
                    support::finishAnimations();
                    return !responses.isEmpty() || widgetResult != QVariantMap() ||
                           forged.hasGoneOn(webView() ? webView()->internalWebView : nullptr);
                }));
                EXPECT_TRUE(responses.isEmpty());
                EXPECT_EQ(widgetResult, QVariantMap());
                if (!responses.isEmpty() || widgetResult != QVariantMap()) {
                    responses.clear();
                    continue;
                }
                support::tap("关闭");
                const auto response = onlyResponse();
                if (path.startsWith("/relationship"))
                    EXPECT_EQ(widgetResult, std::nullopt);
                else
                    EXPECT_TRUE(response && response->statusCode == WBStatusCode::UserCancel);
            }
        }
    }
}

TEST_F(Pages, ALoginPageEndedWithACodeAnswersItsRequestWithTheInformation) {
    serve("/oauth2/authorize", "");
    const auto request = loginRequest();
    ASSERT_TRUE(WeiboClient::sendRequest(request));
    support::finishAnimations();
    auto *page = dynamic_cast<WBAuthorizeWebViewController *>(viewController(webView()));
    ASSERT_TRUE(page);
    const QVariantMap info = {{"error", "refused"}, {"error_code", "21330"}};
    page->authorizeDidFinishWithResponseCode(WBStatusCode::AuthDeny, info);
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, WBStatusCode::AuthDeny);
    EXPECT_EQ(response->requestID, request->requestID);
    EXPECT_EQ(response->userInfo(), info);
    EXPECT_EQ(response->accessToken, std::nullopt);
}

TEST_F(Pages, AFailedLoadCanBeRetriedAndClosingCancels) {
    service.answer("/oauth2/authorize", unreachable());
    ASSERT_TRUE(WeiboClient::sendRequest(loginRequest()));
    support::finishAnimations();
    ASSERT_TRUE(waitForText("网络出错啦，请点击按钮重新加载"));
    support::screenshot("weibo_page_error");

    service.answer("/oauth2/authorize", {.body = "<p>login",
                                         .contentType = "text/html",
                                         .fault = support::LoopbackService::Fault::Stall});
    support::tap("重新加载");
    ASSERT_TRUE(service.waitForRequests(2, "/oauth2/authorize"));
    EXPECT_FALSE(webView()->errorView->isVisible());
    EXPECT_EQ(webView()->progressView->progress(), 0.8);
    support::advance(1.1);
    EXPECT_EQ(webView()->progressView->progress(), 0.9);
    support::screenshot("weibo_page_loading");
    service.release();
    ASSERT_TRUE(support::waitUntil([] { return webView()->progressView->progress() == 1; }));
    support::advance(0.5);
    support::advance(0.5);
    EXPECT_FALSE(webView()->progressView->isVisible());

    support::tap("关闭");
    const auto response = onlyResponse<WBAuthorizeResponse>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, WBStatusCode::UserCancel);
}

TEST_F(Pages, ComposerUploadsThePictureFirst) {
    service.answer("/share/mobilesdk_uppic.php", {.body = R"({"data":"P1"})"});
    serve("/share/mobilesdk.php",
          "location='sinaweibo://browser/close?code=0&uid=7&access_token=N'");
    ASSERT_TRUE(WeiboClient::sendRequest(imageShare()));
    const auto response = onlyResponse<WBSendMessageToWeiboResponse>();
    ASSERT_TRUE(response && response->authResponse);
    EXPECT_EQ(response->statusCode, WBStatusCode::Success);
    EXPECT_EQ(response->authResponse->accessToken, "N");

    const auto upload = service.requests("/share/mobilesdk_uppic.php")[0];
    const QByteArray agent = "WeiboClient/003133000 (Quorbela1,1; iOS 9.3; Scale/2.00)";
    EXPECT_EQ(upload.headers.value("User-Agent"), agent);
    EXPECT_EQ(upload.headers.value("X-User-Agent"), agent);
    const QByteArray body = upload.body;
    const QByteArray field = body.mid(body.indexOf("\"img\"") + 5);
    EXPECT_EQ(
        QImage::fromData(QByteArray::fromBase64(field.left(field.indexOf("--"))), "JPEG").size(),
        QSize(1600, 20));
    const auto page = service.requests("/share/mobilesdk.php")[0];
    EXPECT_EQ(page.query["picinfo"], "P1");
    EXPECT_EQ(page.query["title"], "hi");
    EXPECT_EQ(page.headers.value("X-User-Agent"),
              "WeiboClient/003133000 (Quorbela1,1; iOS 9.3; Scale/2.00)");
}

TEST_F(Pages, AComposerPageThatFailedIsLoadedAgainWithoutASecondUpload) {
    service.answer("/share/mobilesdk_uppic.php", {.body = R"({"data":"P1"})"});
    // The first page is shown in part; the second never, so the engine has nothing to reload.
    const support::LoopbackService::Reply failures[] = {
        {.body = QByteArray(4096, 'x'),
         .contentType = "text/html",
         .fault = support::LoopbackService::Fault::Truncate},
        unreachable()};
    for (int round = 1; const auto &failure : failures) {
        SCOPED_TRACE(round);
        service.answer("/share/mobilesdk.php", failure);
        ASSERT_TRUE(WeiboClient::sendRequest(imageShare()));
        support::finishAnimations();
        ASSERT_TRUE(waitForText("网络出错啦，请点击按钮重新加载"));

        serve("/share/mobilesdk.php",
              "location='sinaweibo://browser/close?code=0&uid=7&access_token=N'");
        support::tap("重新加载");
        const auto response = onlyResponse<WBSendMessageToWeiboResponse>();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode, WBStatusCode::Success);
        EXPECT_EQ(service.requests("/share/mobilesdk_uppic.php").size(), round);
        const auto pages = service.requests("/share/mobilesdk.php");
        ASSERT_EQ(pages.size(), 2 * round);
        EXPECT_EQ(pages.last().target, pages[pages.size() - 2].target);
        EXPECT_EQ(pages.last().query["picinfo"], "P1");
        ++round;
    }
}

TEST_F(Pages, ARefusedUploadAndACodeThatIsNoNumberAreFailures) {
    serve("/invitation/appinfo.php", "location='sinaweibo://browser/close?code=oops'");
    const std::shared_ptr<WBBaseRequest> cases[] = {
        imageShare(), WBAppRecommendRequest::requestWithUIDs(QStringList{"1", "2"}, "T")};
    for (const auto &request : cases) {
        ASSERT_TRUE(WeiboClient::sendRequest(request));
        const auto response = onlyResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode, WBStatusCode::PageFailed);
        EXPECT_EQ(response->requestID, request->requestID);
    }
    EXPECT_EQ(service.requests("/invitation/appinfo.php")[0].query["uids"], "1,2");
}

TEST_F(Pages, ButtonsOpenTheirPagesAndReportTheResults) {
    serve("/relationship/followsdk.php",
          "location='sinaweibo://browser/datatransfer?result=1&x=a'");
    QList<std::optional<QVariantMap>> results;
    const auto note = [&](WBBasicButton &, bool success, const auto &result) {
        EXPECT_TRUE(success);
        results.append(result);
    };
    views::add<WBRelationshipButton>(root->view(), {20, 100, 120, 36}, "T", "1", "2", note);
    views::add<WBCommentButton>(root->view(), {160, 100, 120, 36}, "T", Text(), "u", Text(), note);
    ASSERT_TRUE(service.waitForRequests(1, "/2/friendships/show.json"));
    support::screenshot("weibo_buttons");

    support::tap("关注");
    const auto *page = dynamic_cast<WBNormalWebViewController *>(
        WeiboClient::activityViewController()->childViewControllers().first());
    ASSERT_TRUE(support::waitUntil([&] { return page->resultResponseInfo().has_value(); }));
    webView()->loadRequest({.url = "SINAWEIBO://BROWSER/CLOSE?x=b"});
    EXPECT_FALSE(onlyResponse());
    EXPECT_TRUE(support::findByText("已关注"));

    support::tap("微博热评");
    ASSERT_TRUE(service.waitForRequests(1, "/distribution/socail_comments_sdk.php"));
    support::tap("关闭");
    support::finishAnimations();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0], QVariantMap({{"result", "1"}, {"x", "b"}}));
    EXPECT_FALSE(results[1]);
}

} // namespace
} // namespace weibo
