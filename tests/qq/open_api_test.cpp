#include "qq_world.h"

#include "qq/net/request_parameters.h"

namespace qq {
namespace {

using Delegate = TencentSessionDelegate;

class OpenApiCalls : public QQWorld {
protected:
    OpenApiCalls() { loggedInSession(); }

    void record(SessionAnswer answer) {
        (*delegate).*answer = [this](const APIResponse &response) { responses << response; };
    }

    APIResponse nextResponse() {
        EXPECT_TRUE(waitUntil([&] { return !responses.isEmpty(); }));
        return responses.isEmpty() ? APIResponse() : responses.takeFirst();
    }
};

TEST_F(OpenApiCalls, EachOperationHasItsPathMethodAndAnswer) {
    using Send = std::function<bool(QQOAuth &, const QVariantMap &)>;
    const auto plain = [](bool (QQOAuth::*operation)()) -> Send {
        return [operation](QQOAuth &oauth, const auto &) { return (oauth.*operation)(); };
    };
    const struct {
        Send send;
        SessionAnswer answer;
        const char *method, *path;
        bool converts = false;
    } cases[] = {
        {plain(&QQOAuth::getUserInfo), &Delegate::getUserInfoResponse, "GET",
         "/user/get_simple_userinfo"},
        {plain(&QQOAuth::getListAlbum), &Delegate::getListAlbumResponse, "GET",
         "/photo/list_album"},
        {&QQOAuth::getListPhotoWithParams, &Delegate::getListPhotoResponse, "GET",
         "/photo/list_photo"},
        {&QQOAuth::addShareWithParams, &Delegate::addShareResponse, "POST", "/share/add_share"},
        {&QQOAuth::uploadPicWithParams, &Delegate::uploadPicResponse, "POST", "/photo/upload_pic"},
        {&QQOAuth::addAlbumWithParams, &Delegate::addAlbumResponse, "POST", "/photo/add_album"},
        {&QQOAuth::addOneBlogWithParams, &Delegate::addOneBlogResponse, "POST",
         "/blog/add_one_blog"},
        {&QQOAuth::checkPageFansWithParams, &Delegate::checkPageFansResponse, "GET",
         "/user/check_page_fans"},
        {&QQOAuth::addTopicWithParams, &Delegate::addTopicResponse, "POST", "/shuoshuo/add_topic"},
        {plain(&QQOAuth::getVipInfo), &Delegate::getVipInfoResponse, "GET", "/user/get_vip_info",
         true},
        {plain(&QQOAuth::getVipRichInfo), &Delegate::getVipRichInfoResponse, "GET",
         "/user/get_vip_rich_info", true},
        {&QQOAuth::matchNickTips, &Delegate::matchNickTipsResponse, "GET",
         "/friends/match_nick_tips_weibo", true},
        {&QQOAuth::getIntimateFriends, &Delegate::getIntimateFriendsResponse, "GET",
         "/friends/get_intimate_friends_weibo", true}};
    QQOAuth loggedOut(kAppId, delegate);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        server.answer(c.path, {.body = R"({"ret":100031})"});
        record(c.answer);
        EXPECT_FALSE(c.send(loggedOut, {}));
        ASSERT_TRUE(c.send(*session, {}));

        const APIResponse response = nextResponse();
        EXPECT_EQ(response.retCode, 0);
        EXPECT_EQ(response.detailRetCode, c.converts ? 4 : 0);
        const Request request = awaitRequest(c.path);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ((request.method == "GET" ? request.query : request.form())["access_token"],
                  "TOKEN");
        (*delegate).*c.answer = nullptr;
    }
}

TEST_F(OpenApiCalls, AnAccountKeyTakesThePlaceOfTheToken) {
    server.answer("/api/user/get_simple_userinfo", {.body = R"({"nickname":"&lt;a&#39;\\n"})"});
    record(&Delegate::getUserInfoResponse);
    makeSession().setUin("U");
    session->skey = "S";
    ASSERT_TRUE(session->getUserInfo());
    nextResponse();
    EXPECT_EQ(session->userNick, "<a'\n");
    const Query expected{{"skey", "S"}, {"uin", "U"}, {"access_token", "(absent)"}};
    EXPECT_EQ(restrictedTo(expected, awaitRequest("/api/user/get_simple_userinfo").query),
              expected);
}

TEST_F(OpenApiCalls, TheDelegateMayWithholdAnAnswerThatLacksAPermission) {
    server.answer("/photo/list_album", {.body = R"({"ret":100030})"});
    record(&Delegate::getListAlbumResponse);
    delegate->tencentNeedPerformIncrAuth = [&](QQOAuth &, const QStringList &missing) {
        return (events << missing).size() > 1;
    };
    session->getListAlbum();
    ASSERT_TRUE(awaitEvents(1));
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_FALSE(session->cancel({}));

    session->getListAlbum();
    EXPECT_EQ(nextResponse().jsonResponse["ret"], 100030);
    EXPECT_EQ(events, QStringList({"list_album", "list_album"}));
}

TEST_F(OpenApiCalls, CancellingByUserDataStopsOneCall) {
    server.answer("/photo/upload_pic", {.body = R"({"ret":0})"});
    record(&Delegate::uploadPicResponse);
    QVariant progressOf;
    delegate->didSendBodyData = [&](QQOAuth &, qint64, qint64, qint64, const QVariant &userData) {
        progressOf = userData;
    };
    TCUploadPicDic photo;
    photo.paramPicture = QImage::fromData(png({2, 2}));
    photo.setParamUserData("mine");
    session->uploadPicWithParams(photo.params);
    session->uploadPicWithParams(photo.params);

    EXPECT_FALSE(session->cancel("other"));
    EXPECT_TRUE(session->cancel("mine"));
    EXPECT_EQ(nextResponse().userData, "mine");
    EXPECT_EQ(progressOf, "mine");
    EXPECT_FALSE(session->cancel("mine"));
}

TEST_F(OpenApiCalls, ADescribedRequestIsSentOnceAndIsSilentOnceCancelled) {
    server.answer("/t/add_t", {.body = R"({"ret":100014})"});
    const auto callback = std::make_shared<TCAPIRequestDelegate>(TCAPIRequestDelegate{
        [&](TCAPIRequest &, const APIResponse &answer) { responses << answer; }});
    const auto cancelled = session->cgiRequestWithURL(server.url("/t/add_t"), "get", {}, callback);
    ASSERT_TRUE(cancelled);
    cancelled->cancel();
    EXPECT_FALSE(session->cancel({}));
    EXPECT_FALSE(session->cgiRequestWithURL(server.url("/t/add_t"), "PUT", {}, callback));

    const auto post = std::make_shared<WeiBo_add_t_POST>();
    post->param_content = "hello";
    ASSERT_TRUE(session->sendAPIRequest(post, callback));
    EXPECT_FALSE(session->sendAPIRequest(post, callback));
    EXPECT_EQ(nextResponse().errorMsg, "请重新登录");
    EXPECT_EQ(server.requests("/t/add_t").last().form()["content"], "hello");
    EXPECT_FALSE(post->requestKey());
    EXPECT_FALSE(cancelled->response());
}

TEST_F(OpenApiCalls, AGenericRequestNamesItsPathInAParameter) {
    EXPECT_FALSE(session->requestWithParams({}, {}));
    ASSERT_TRUE(session->requestWithParams({{"method", "any/path"}}, {}));
    EXPECT_EQ(
        awaitRequest("/any/path").target,
        "/any/path?access_token=TOKEN&format=json&oauth_consumer_key=1104937162&openid=OPENID");
}

TEST_F(OpenApiCalls, ATokenFromElsewhereIsCompletedByItsOpenId) {
    const char *answers[] = {"callback( {\"openid\":\"FOUND\"} );\n", "callback(",
                             R"({"error":1})"};
    for (const char *answer : answers) {
        server.answer("/oauth2.0/m_me", {.body = answer});
        const qsizetype before = events.size();
        session->tencentDialogLogin("T", platform::currentDateTime().addDays(1));
        ASSERT_TRUE(awaitEvents(before + 1));
    }
    EXPECT_EQ(events, QStringList({"login", "failed", "failed"}));
    EXPECT_EQ(session->openId(), "FOUND");
}

TEST_F(OpenApiCalls, AnOpenIdThatComesAfterTheLogoutLogsNobodyIn) {
    server.answer("/oauth2.0/m_me", {.body = R"({"openid":"LATE"})"});
    session->tencentDialogLogin("T", platform::currentDateTime().addDays(1));
    session->logout();
    awaitRequest("/oauth2.0/m_me");

    // A later exchange gives that answer the time to arrive.
    record(&Delegate::getListAlbumResponse);
    session->setUin("1");
    session->skey = "S";
    ASSERT_TRUE(session->getListAlbum());
    nextResponse();
    EXPECT_EQ(events, QStringList{"logout"});
    EXPECT_FALSE(session->openId());
}

} // namespace
} // namespace qq
