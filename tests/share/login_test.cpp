#include "platform/storage/files.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "platform/views/web_view.h"
#include "share/share_world.h"
#include "share/ui_helper.h"

#include <QDirIterator>

namespace share {
namespace {

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;

class Logins : public ShareWorld {
protected:
    Logins() {
        service.answer(
            "/sns/oauth2/access_token",
            {.body =
                 R"({"access_token":"TOKEN-wx","openid":"o","refresh_token":"TOKEN-r","expires_in":7200})"});
        service.answer("/sns/userinfo", {.body = R"({"nickname":"微","headimgurl":"http://wx/"})"});
        service.answer("/user/get_simple_userinfo",
                       {.body = R"({"ret":0,"nickname":"企","figureurl_qq_2":"http://qq/"})"});
        service.answer("/2/users/show.json",
                       {.body = R"({"id":7,"name":"博","avatar_large":"http://wb/"})"});
    }

    static REZuzoviAccountEntity account(const QString &name) {
        return REZuzoviAccountManager::socialAccountDictionary().value(name);
    }

    static QString grantOf(const QString &name) {
        if (name == kSina) {
            return weiboAnswer(0, {{"userID", "7"},
                                   {"accessToken", "TOKEN-wb"},
                                   {"refreshToken", "TOKEN-old"},
                                   {"expirationDate", platform::currentDateTime().addDays(1)}});
        }
        if (name == kQQ || name == kQzone)
            return qqLoginAnswer(
                {{"openid", "o"}, {"access_token", "TOKEN-qq"}, {"expires_in", "7200"}});
        return wechatLoginAnswer("code=TOKEN-code&state=");
    }

    void logInto(const QString &name) {
        const qsizetype before = codes.size();
        login(name);
        answer(grantOf(name));
        EXPECT_TRUE(waitForCodes(before + 1));
        advance(3);
        EXPECT_THAT(visibleTexts(), IsEmpty());
    }
};

TEST_F(Logins, EachRunsToAStoredAccountAndLeavesNoSecretBehind) {
    ASSERT_EQ(
        inEarlierLaunch([this] {
            const LogCapture log;
            testing::internal::CaptureStdout();
            shareLog().setOpenLog(true);
            weibo::WeiboClient::enableDebugMode(true);
            weibo::WeiboClient::setStatisticsLogEnabled(true);
            configure();
            for (const QString &name : {kWechatTimeline, kQzone, kSina})
                logInto(name);
            const QString logged =
                log.lines().join('\n') + testing::internal::GetCapturedStdout().c_str();
            EXPECT_FALSE(logged.contains("TOKEN-") || logged.contains("-secret"))
                << logged.toStdString();

            ASSERT_THAT(codes, ElementsAre(200, 200, 200));
            EXPECT_EQ(
                entities[0].data.value(kWechatTimeline),
                QVariantMap({{"usid", "o"}, {"accessToken", "TOKEN-wx"}, {"username", "微"}}));
            EXPECT_EQ(
                service.requests("/sns/oauth2/access_token").first().target,
                "/sns/oauth2/access_token?appid=wx6d0c2f91b4e87a35&secret=wx-secret&code=TOKEN-code"
                "&grant_type=authorization_code");
            EXPECT_EQ(account(kWechatTimeline).expirationDate,
                      platform::currentDateTime().addSecs(7200 - 9));
        }),
        0);

    for (QDirIterator files(homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext();) {
        const QString path = files.next();
        const QByteArray bytes = platform::readFile(path).value_or("");
        EXPECT_EQ(bytes.contains("TOKEN-") || bytes.contains("-secret"),
                  path.endsWith("/keychain.plist"))
            << path.toStdString();
    }
    for (const auto &[name, user, token] : {std::tuple{kWechatTimeline, "微", "TOKEN-wx"},
                                            {kQzone, "企", "TOKEN-qq"},
                                            {kSina, "博", "TOKEN-wb"}}) {
        EXPECT_EQ(account(name).userName, user);
        EXPECT_EQ(account(name).accessToken, token);
        EXPECT_TRUE(account(name).iconURL.startsWith("http://"));
    }
}

TEST_F(Logins, TheStoreKeepsTheAccountsItIsGivenWhole) {
    ASSERT_EQ(inEarlierLaunch([] {
                  ZOZOdodAzedevo &store = ZOZOdodAzedevo::shareInstance();
                  store.setSnsAccountDictionary(
                      {{kQQ, {.platformName = kQQ, .accessToken = "1"}},
                       {kSina, {.platformName = kSina, .userName = "博", .accessToken = "2"}}});
                  store.setSnsAccountDictionary(
                      {{kSina, {.platformName = kSina, .userName = "博", .accessToken = "3"}}});
              }),
              0);
    EXPECT_THAT(ZOZOdodAzedevo::shareInstance().snsAccountDictionary().keys(), ElementsAre(kSina));
    EXPECT_EQ(account(kSina).accessToken, "3");
    EXPECT_EQ(account(kSina).userName, "博");
}

TEST_F(Logins, APlatformWithAWebPageLogsInThereAndOnlyThePageItselfEndsIt) {
    set("share/service", service.url());
    REZuzoviSnsPlatform page{.platformName = "web",
                             .displayName = "网页",
                             .haveWebViewAuth = true,
                             .oauthBaseURLString = "share/auth",
                             .oauthCallBackPath = "/web/main"};
    REZuzoviSnsPlatformManager::makeLoginHandlerWithPlatform(page);
    REZuzoviSnsPlatformManager::sharedInstance().addSocialSnsPlatform({page});

    LoopbackService stranger;
    stranger.answer("/frame",
                    {.body = ("<script>location.href = '" +
                              service.url("/web/main?usid=666&access_token=EVIL") +
                              "'; setTimeout(() => parent.postMessage('asked', '*'))</script>")
                                 .toUtf8(),
                     .contentType = "text/html"});
    const auto pageEndingIn = [&](const QString &query) {
        // The page ends the login once the frame has tried to.
        return support::LoopbackService::Reply{
            .body = ("<script>onmessage = () => location = '/web/main?" + query +
                     "'</script><iframe src='" + stranger.url("/frame") + "'></iframe>")
                        .toUtf8(),
            .contentType = "text/html"};
    };
    service.answer("/share/auth", pageEndingIn("usid=7&access_token=TOKEN-web&screen_name=%E7%BD%91"
                                               "&expires_in=60"));
    login("web");
    ASSERT_TRUE(waitForCodes(1));
    finishAnimations();
    EXPECT_EQ(codes, QList<qint64>{200});
    EXPECT_EQ(entities[0].data.value("web"),
              QVariantMap({{"usid", "7"}, {"accessToken", "TOKEN-web"}, {"username", "网"}}));
    EXPECT_EQ(account("web").accessToken, "TOKEN-web");
    EXPECT_FALSE(stranger.requests("/frame").isEmpty());
    EXPECT_EQ(service.requests("/share/auth").first().query.value("platform"), "web");

    service.answer("/share/auth", pageEndingIn("access_token=TOKEN-other"));
    login("web");
    ASSERT_TRUE(waitForCodes(2));
    finishAnimations();
    EXPECT_EQ(codes.last(), 5020);
    EXPECT_EQ(account("web").accessToken, "TOKEN-web");

    service.answer("/share/auth", {.body = "<p>授权", .contentType = "text/html"});
    login("web");
    ASSERT_TRUE(waitUntil([&] {
        finishAnimations();
        const auto *web = views::Window::shared().findChild<views::WebView *>();
        return web && !web->url().isEmpty() && !web->isLoading() && findByText("取消");
    }));
    tap("取消");
    ASSERT_TRUE(waitForCodes(3));
    EXPECT_EQ(codes.last(), 5052);
    finishAnimations();
    EXPECT_EQ(findByText("网页"), nullptr);
}

TEST_F(Logins, EveryOtherEndingCompletesOnceAndStoresNothing) {
    configure();
    const struct {
        QString name;
        std::function<QString()> answer;
        qint64 code;
    } cases[] = {
        {kWechatSession, [] { return wechatLoginAnswer("code=authdeny"); }, 510},
        {kWechatSession, [] { return wechatLoginAnswer("state=s"); }, 510},
        {kQQ,
         [] {
             return qqLoginAnswer({{"user_cancelled", "YES"}});
         },
         5052},
        {kSina, [] { return weiboAnswer(-1); }, 5052},
        {kSina, [] { return weiboAnswer(-3); }, 510},
        {kSina,
         [] {
             return weiboAnswer(0, {{"userID", "7"},
                                    {"accessToken", ""},
                                    {"expirationDate", platform::currentDateTime()}});
         },
         510},
    };
    for (const auto &[name, makeAnswer, code] : cases) {
        codes.clear();
        login(name);
        answer(makeAnswer());
        answer(grantOf(name));
        settle();
        EXPECT_THAT(codes, ElementsAre(code)) << name.toStdString();
    }

    codes.clear();
    login(kWechatSession);
    wechatApp.starts = false;
    login(kWechatSession);
    EXPECT_THAT(codes, ElementsAre(5052, 510));

    codes.clear();
    wechatApp.starts = true;
    const LogCapture log;
    login(kWechatSession);
    REZuzoviWechatHandler::setWXAppId(platform::setting("app/wechat_id"), std::nullopt,
                                      "http://site/");
    answer(wechatLoginAnswer("code=TOKEN-code&state="));
    settle();
    EXPECT_THAT(codes, ElementsAre(510));
    EXPECT_TRUE(log.contains("you must set weixin app secrete"));
    EXPECT_THAT(service.requests("/sns/oauth2/access_token"), IsEmpty());
    EXPECT_THAT(REZuzoviAccountManager::socialAccountDictionary().keys(), IsEmpty());
}

TEST_F(Logins, AWechatReplyThatIsNoGrantFailsAndHidesTheHud) {
    configure();
    service.answer("/sns/userinfo", {.body = R"({"errcode":40003})"});
    logInto(kWechatSession);
    for (const LoopbackService::Reply &reply :
         {LoopbackService::Reply{.body = R"({"errcode":40029,"errmsg":"invalid code"})"},
          {.body = "<html>"},
          {.body = R"({"access_token":"t"})"},
          {.status = 500}}) {
        service.answer("/sns/oauth2/access_token", reply);
        logInto(kWechatSession);
    }
    login(kWechatSession);
    answer(wechatLoginAnswer("code=&state=s"));
    EXPECT_THAT(codes, ElementsAre(5051, 5051, 5051, 5051, 5051, 5051));
    EXPECT_THAT(REZuzoviAccountManager::socialAccountDictionary().keys(), IsEmpty());
}

TEST_F(Logins, QQIsAskedForThePermissionsInOrder) {
    configure();
    login(kQQ);
    const auto request =
        platform::unarchive(platform::Pasteboard::general().items().value(0).values().value(0));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->toMap().value("scope"),
              "get_user_info,get_simple_userinfo,add_album,add_idol,add_one_blog,add_pic_t,"
              "add_share,add_topic,check_page_fans,del_idol,del_t,get_fanslist,get_idollist,"
              "get_info,get_other_info,get_repost_list,list_album,upload_pic,get_vip_info,"
              "get_vip_rich_info,get_intimate_friends_weibo,match_nick_tips_weibo");
}

TEST_F(Logins, AShareInBetweenDoesNotChangeTheLoginsPlatform) {
    configure();
    for (const auto &[name, other] : {std::pair{kWechatSession, kWechatTimeline}, {kQQ, kQzone}}) {
        codes.clear();
        login(name);
        share(other);
        answer(name == kQQ ? qqShareAnswer("error=-4") : wechatShareAnswer(-2));
        answer(grantOf(name));
        ASSERT_TRUE(waitForCodes(2));
        EXPECT_THAT(codes, ElementsAre(5052, 200));
    }
    EXPECT_THAT(REZuzoviAccountManager::socialAccountDictionary().keys(),
                ElementsAre(kQQ, kWechatSession));
}

TEST_F(Logins, ALoginAnsweredAfterAShareElsewhereStartedEndsWithItsOwnResult) {
    configure();
    const struct {
        QString login;
        QString share;
        std::function<QString()> shareAnswer;
    } cases[] = {
        {kSina, kWechatSession, [] { return wechatShareAnswer(-2); }},
        {kWechatSession, kQQ, [] { return qqShareAnswer("error=-4"); }},
        {kQQ, kSina, [] { return weiboAnswer(-1); }},
    };
    for (const auto &[name, other, shareAnswer] : cases) {
        SCOPED_TRACE(name.toStdString());
        codes.clear();
        login(name);
        // The companion reads the login's request now, and answers after the share has started.
        const QString grant = grantOf(name);
        const auto answered = platform::Pasteboard::general().items();
        share(other);
        const auto shared = platform::Pasteboard::general().items();
        ASSERT_TRUE(platform::Pasteboard::general().setItems(answered));
        EXPECT_TRUE(answer(grant));
        ASSERT_TRUE(waitForCodes(1));

        ASSERT_TRUE(platform::Pasteboard::general().setItems(shared));
        EXPECT_TRUE(answer(shareAnswer()));
        ASSERT_TRUE(waitForCodes(2));
        login(name);
        answer(grantOf(name));
        ASSERT_TRUE(waitForCodes(3));
        settle();
        EXPECT_THAT(codes, ElementsAre(200, 5052, 200));
    }
}

TEST_F(Logins, WeibosTokenIsRenewedAtLaunchAndRevokedAtLogOut) {
    ASSERT_EQ(inEarlierLaunch([this] {
                  configure();
                  logInto(kSina);
              }),
              0);
    service.answer("/oauth2/access_token", {.body = R"({"access_token":"TOKEN-new"})"});
    configure();
    ASSERT_TRUE(waitUntil([] { return account(kSina).accessToken == "TOKEN-new"; }));
    EXPECT_EQ(account(kSina).refreshToken, "TOKEN-old");
    EXPECT_EQ(account(kSina).userName, "博");

    REZuzoviSinaSSOHandler::shareInstance().unOauth(record());
    REZuzoviSinaSSOHandler::shareInstance().unOauth(record());
    EXPECT_THAT(codes, ElementsAre(200, 510));
    EXPECT_TRUE(service.waitForRequests(1, "/oauth2/revokeoauth2"));
    EXPECT_FALSE(
        platform::readFile(platform::dataDirectory() + "/keychain.plist")->contains("TOKEN-"));
}

TEST_F(Logins, AWeiboShareMayBringALogin) {
    configure();
    share(kSina);
    answer(
        weiboAnswer(0, {{"authResponse.userID", "7"}, {"authResponse.accessToken", "TOKEN-wb"}}));
    ASSERT_TRUE(waitUntil([] { return account(kSina).userName == "博"; }));
    EXPECT_THAT(codes, ElementsAre(200));

    share(kSina);
    answer(weiboAnswer(0, {{"authResponse.userID", ""}, {"authResponse.accessToken", ""}}));
    EXPECT_THAT(codes, ElementsAre(200, 200));
    EXPECT_EQ(account(kSina).accessToken, "TOKEN-wb");
}

} // namespace
} // namespace share
