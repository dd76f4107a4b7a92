#include "page_world.h"

#include "qq/net/config_manager.h"
#include "qq/share/datastore.h"
#include "qq/share/qq_share_client.h"
#include "qq/share/web_share.h"
#include "qq/share/web_share_address.h"

namespace qq {
namespace {

using support::finishAnimations;

const QString kFriendPage = "/open/connect/widget/mobile/qqshare/index.html";
const QString kCallback = "tencent1104937162://callback.qq.invalid/?#action=";
const RawUrl kLink("http://a/");

class WebShare : public PageWorld {
protected:
    WebShare() {
        loggedInSession();
        servePage("/api/check2");
        servePage(kFriendPage, "function uploadImageCallback(result) {"
                               "  fetch('/uploaded/' + result.context + '/' + result.data.url); }");
        platform::setIncomingUrlHandler([this](const RawUrl &url, const QString &) {
            return QQShareClient::handleOpenURL(url, {.onResp = [this](const QQBaseResp &answer) {
                                                    events << answer.result.value_or("none");
                                                }});
        });
    }

    ~WebShare() override { platform::setIncomingUrlHandler({}); }

    static void openRicherPage(ObjectPointer object) {
        ASSERT_EQ(QQWebViewKit::instance().openSDKWebQQShare({std::move(object)}),
                  QQApiSendResult::Sent);
    }
};

TEST_F(WebShare, TakesOverFromAQQThatCannotShareToQZoneAndAnswersLikeIt) {
    qqApp.schemes = {"mqq", "mqqapi"};
    const SendMessageToQQReq request(
        QQApiNewsObject::objectWithURL(kLink, QString(41, 't'), QString(200, 'd')));
    EXPECT_EQ(QQShareClient::SendReqToQZone(request), QQApiSendResult::Sent);
    const Query expected{{"title", QString(39, 't')}, {"summary", QString(200, 'd')},
                         {"targeturl", "http://a/"},  {"appId", kAppId},
                         {"page", "qzshare.html"},    {"access_token", "(absent)"}};
    EXPECT_EQ(restrictedTo(expected, awaitRequest("/api/check2").query), expected);
    awaitRequest(kStatisticsPath, "call_source=2");

    go(kCallback + "shareToQQ&result=complete&response=%7B%22ret%22%3A0%7D");
    finishAnimations();
    EXPECT_EQ(events, QStringList{"0"});
    EXPECT_FALSE(page());
    EXPECT_TRUE(qqApp.opened.isEmpty());
}

TEST_F(WebShare, TheLastPageCanBeShownAgainAndItsTimerStops) {
    openRicherPage(QQApiTextObject::objectWithText("t"));
    ASSERT_TRUE(awaitPage());
    QQWebViewKit::instance().webViewKit().doClose();
    finishAnimations();
    ASSERT_FALSE(page());
    bool fired = false;
    QQWebViewKit::instance().timer().start(0.2, [&] { fired = true; });

    QQWebViewKit::instance().openWebKit();
    finishAnimations();
    EXPECT_TRUE(awaitPage());
    EXPECT_TRUE(server.waitForRequests(2, kFriendPage));
    EXPECT_FALSE(fired);
}

TEST_F(WebShare, AFrameOfAnotherSiteCannotEndTheShare) {
    ASSERT_EQ(support::onDisplay([this] {
                  const auto open = [] { openRicherPage(QQApiTextObject::objectWithText("t")); };
                  forgeEachWay("openjsbridge://updateShareResult?ret=0", open);
                  forgeEachWay(kCallback + "shareToQQ&result=complete&response=%7B%22ret%22%3A0%7D",
                               open);
                  EXPECT_TRUE(page());
                  EXPECT_TRUE(events.isEmpty());
                  support::tap("关闭");
                  ASSERT_TRUE(awaitEvents(1));
                  EXPECT_EQ(events, QStringList{"-4"});
              }),
              0);
}

TEST_F(WebShare, OnlyTheRealCallbackAddressIsAResult) {
    for (const QString &address :
         {kCallback + "share&result=cancel", kCallback + "share&result=other",
          kCallback + "share&result=complete&response=%7B", kCallback + "login&result=cancel",
          "http://evil.invalid/" + kCallback + "share&result=cancel",
          QString("tencent1104937162://callback.qq.invalid.evil/?#action=share&result=cancel")})
        platform::deliverUrl(RawUrl(address));
    EXPECT_EQ(events, QStringList({"-4", "-5", "(null)"}));
    EXPECT_TRUE(log.contains("JSONValue errcode = "));
}

TEST_F(WebShare, EachKindHasItsPageTypeOrItsRefusal) {
    const Bytes picture = "P";
    const std::pair<ObjectPointer, const char *> cases[] = {
        {QQApiNewsObject::objectWithURL(kLink, {}, {}, picture), "2 1"},
        {QQApiNewsObject::objectWithURL(kLink, {}, {}, kLink), "3 "},
        {QQApiAudioObject::objectWithURL(kLink), "4 "},
        {QQApiAudioObject::objectWithURL(kLink, {}, {}, picture), "7 2"},
        {QQApiVideoObject::objectWithURL(kLink), "5 "},
        {QQApiVideoObject::objectWithURL(kLink, {}, {}, picture), "8 3"},
        {QQApiImageObject::objectWithData(picture, {}, {}, {}), "1 4"},
        {QQApiTextObject::objectWithText("t"), "6 "}};
    for (const auto &[object, expected] : cases) {
        const Query query = rawQuery(sdkWebShareAddress({object}).value());
        EXPECT_EQ(query["shareType"] + ' ' + query["uploadid"], expected);
    }

    const auto refusal = [](ObjectPointer object) {
        return int(QQWebViewKit::instance().openWebQQShare({std::move(object)}));
    };
    EXPECT_EQ(refusal(QQApiTextObject::objectWithText("t")), 1);
    EXPECT_EQ(refusal(QQApiNewsObject::objectWithURL(kLink, "")), 5);
    QQApiDatastore::instance().appId = "7";
    EXPECT_EQ(refusal(QQApiNewsObject::objectWithURL(kLink, "t")), 1);
    QQApiDatastore::instance().appId.reset();
    EXPECT_EQ(refusal(QQApiNewsObject::objectWithURL(kLink, "t")), -1);
}

TEST_F(WebShare, EachStepFillsTheParametersOnlyWhenItSucceeds) {
    QQWebViewKit &kit = QQWebViewKit::instance();
    Query param{{"kept", "1"}};
    EXPECT_EQ(kit.setShareParam({QQApiNewsObject::objectWithURL(kLink, "")}, param),
              QQApiSendResult::ContentInvalid);
    EXPECT_EQ(kit.setSDKWebShareParam({std::make_shared<QQApiPayObject>()}, param),
              QQApiSendResult::ApiUnsupported);
    EXPECT_EQ(param, (Query{{"kept", "1"}}));

    const QQApiMessage link{QQApiNewsObject::objectWithURL(kLink, "t")};
    ASSERT_EQ(kit.setShareParam(link, param), QQApiSendResult::Sent);
    EXPECT_EQ(param["targeturl"], kLink.text());
    const QString address = kit.shareToFriend(link, param);
    EXPECT_EQ(param["page"], "shareindex.html");
    EXPECT_EQ(rawQuery(address)["kept"], "1");
    EXPECT_EQ(rawQuery(kit.webShareToQZone(link, param))["logintype"], "qzone");
    EXPECT_TRUE(param.contains("access_token"));

    EXPECT_EQ(QQWebViewKit::parseJSURLParamter(RawUrl("openjsbridge://x?a=%E4%B8%AD=b&c=1&c=2")),
              (Query{{"a", "中"}, {"c", "2"}}));
}

TEST_F(WebShare, TheRicherPageUploadsSetsTheAllowanceAndStatesItsResult) {
    const QString uploadPath = "/cgi-bin/qconn_share/upload_share_image";
    server.answer("/picture", {.body = "GIF89a"});
    server.answer(uploadPath, {.body = R"({"retcode":0,"url":"there"})"});
    openRicherPage(
        QQApiWebImageObject::objectWithPreviewImageURL(RawUrl(server.url("/picture")), {}, {}));
    EXPECT_EQ(awaitRequest(kFriendPage).query["access_token"], "TOKEN");

    go("openjsbridge://uploadImage?openid=O&access_token=T&context=c");
    awaitRequest("/uploaded/c/there");
    EXPECT_TRUE(awaitRequest(uploadPath).body.contains("GIF89a"));

    const ConfigManager &config = ConfigManager::GetInstance();
    go("openjsbridge://updateSDKWebShare?appid=1&sdkWebShare=1");
    go("openjsbridge://updateSDKWebShare?appid=1104937162&sdkWebShare=3");
    EXPECT_EQ(config.getServerSDKWebQQShare(), WebShareAllowance::Unsaid);
    go("openjsbridge://updateSDKWebShare?appid=1104937162&sdkWebShare=1");
    EXPECT_EQ(config.getServerSDKWebQQShare(), WebShareAllowance::Allowed);

    go("openjsbridge://updateShareResult?ret=0");
    support::tap("关闭");
    finishAnimations();
    EXPECT_EQ(events, QStringList{"0"});
}

TEST_F(WebShare, ClosingTheRicherPageCancelsOnce) {
    openRicherPage(QQApiTextObject::objectWithText("t"));
    go("openjsbridge://updateShareResult?%zz");
    support::tap("关闭");
    finishAnimations();
    openRicherPage(QQApiTextObject::objectWithText("t"));
    go(kCallback + "share&result=cancel");
    finishAnimations();
    EXPECT_EQ(events, QStringList({"-4", "-4"}));
}

TEST_F(WebShare, AFavouriteThatQQCannotTakeShowsAnErrorPage) {
    const auto text = QQApiTextObject::objectWithText("t");
    text->cflag = QQApiObject::kShareToFavourites;
    EXPECT_EQ(int(QQShareClient::sendReq(SendMessageToQQReq(text))), 8);
    awaitRequest("/favorite/favorite_error.html");
    finishAnimations();
    EXPECT_TRUE(support::findByText("出错提示"));
}

} // namespace
} // namespace qq
