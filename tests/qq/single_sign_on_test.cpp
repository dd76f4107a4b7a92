#include "qq_world.h"

#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/settings.h"
#include "platform/storage/files.h"

namespace qq {
namespace {

const QString kGeneralType = "com.tencent.tencent1104937162";
const QVariantMap kGranted{{"openid", "OPENID"}, {"access_token", "SECRET"}, {"pay_token", "PAY"}};

class SingleSignOn : public QQWorld {
protected:
    SingleSignOn() { makeSession(); }

    static bool handIn(const QString &type = "0", int general = 1) {
        return QQOAuth::HandleOpenURL(RawUrl("tencent1104937162://qzapp/mqzone/" + type +
                                             QString("?generalpastboard=%1").arg(general)));
    }

    static bool reply(const QVariantMap &fields, const QString &type = "0") {
        EXPECT_TRUE(Pasteboard::general().setData(kGeneralType, *platform::archive(fields)));
        return handIn(type);
    }
};

TEST_F(SingleSignOn, GoesThroughTheGeneralPasteboardAndLeavesNoTokenBehind) {
    ASSERT_TRUE(session->authorize({"a", "b"}));
    EXPECT_EQ(qqApp.opened, QStringList{"mqqOpensdkSSoLogin://SSoLogin/tencent1104937162/" +
                                        kGeneralType + "?generalpastboard=1&sdkv=2.9.3"});
    const Query expected{
        {"scope", "a,b"},           {"app_id", kAppId},
        {"client_id", kAppId},      {"sdkp", "i"},
        {"response_type", "token"}, {"bundleid", platform::mainBundle().identifier}};
    EXPECT_EQ(restrictedTo(expected, toQuery(dictionaryOn(Pasteboard::general(), kGeneralType))),
              expected);
    EXPECT_EQ(QQOAuth::authorizeState(), AuthorizeState::WaitingForQQ);
    awaitRequest("/report/report", "nValue=10786");

    EXPECT_TRUE(reply(kGranted));
    EXPECT_FALSE(handIn());
    QQOAuth::HandleOpenURL(RawUrl("tencent1104937162://other?access_token=SECRET#SECRET"));

    EXPECT_EQ(events, QStringList{"login"});
    EXPECT_EQ(QQOAuth::authorizeState(), AuthorizeState::Idle);
    EXPECT_EQ(session->accessToken(), "SECRET");
    EXPECT_EQ(session->openId(), "OPENID");
    EXPECT_EQ(session->passData, QVariantMap({{"pay_token", "PAY"}}));
    for (const QString &path :
         {platform::documentsDirectory() + "/QQApi.log", Pasteboard::general().path()})
        EXPECT_FALSE(platform::readFile(path).value().contains("SECRET"));
    EXPECT_FALSE(log.contains("SECRET"));
}

TEST_F(SingleSignOn, GoesThroughAPasteboardOfItsOwnOnAnOldSystem) {
    support::set("device/system_version", "6.1");
    qqApp.schemes = {"mqq", "mqqOpensdkSSoLogin"};
    ASSERT_TRUE(session->authorize({"a"}));
    EXPECT_TRUE(qqApp.opened.at(0).endsWith("?generalpastboard=0&sdkv=2.9.3"));
    const auto board = Pasteboard::named(RawUrl(qqApp.opened[0]).path().section('/', -1));
    EXPECT_EQ(dictionaryOn(board, "qzappDataType")["scope"], "a");

    ASSERT_TRUE(board.setData("qzappDataType", *platform::archive(kGranted)));
    EXPECT_TRUE(handIn("0", 0));
    EXPECT_FALSE(board.exists());
    EXPECT_TRUE(handIn("0", 0));
    EXPECT_EQ(events, QStringList({"login", "cancelled"}));
}

TEST_F(SingleSignOn, TheReplyDecidesTheOutcomeAndTheExpiry) {
    const auto lasts = [&](const QVariant &expiresIn) {
        QVariantMap fields = kGranted;
        if (expiresIn.isValid())
            fields["expires_in"] = expiresIn;
        reply(fields);
        return platform::currentDateTime().secsTo(session->expirationDate().value());
    };
    EXPECT_EQ(lasts({}), 2592000);
    EXPECT_GT(lasts("0"), 1000LL * 365 * 86400);
    EXPECT_GT(lasts("99999999999999999999"), 0);
    EXPECT_EQ(lasts("60"), 60);
    EXPECT_TRUE(session->isSessionValid());
    support::advance(60);
    EXPECT_FALSE(session->isSessionValid());

    events.clear();
    reply({{"user_cancelled", "YES"}});
    reply({{"access_token", "CODE"}});
    reply({{"openid", "O"}, {"access_token", QVariantList()}});
    session->authMode = AuthMode::ServerSide;
    ASSERT_TRUE(session->authorize({"a"}));
    EXPECT_EQ(dictionaryOn(Pasteboard::general(), kGeneralType)["scope"], "a,server_side");
    reply({{"access_token", "CODE"}, {"user_cancelled", "NO"}});
    EXPECT_EQ(events, QStringList({"cancelled", "failed", "failed", "login"}));
}

TEST_F(SingleSignOn, SaysWhyQQCannotTakeALogin) {
    const auto reason = [&](const QStringList &schemes) {
        qqApp.schemes = schemes;
        EXPECT_FALSE(OpenApi::authorizeWithPermission({}, {}));
        return QQOAuth::getLastErrorMsg();
    };
    EXPECT_EQ(reason({"mqq"}), "qqversion < kQQVersion4_0");
    EXPECT_EQ(reason({"mqq", "mqqOpensdkSSoLogin"}), "qqversion not suport opensdkapiV2");
    EXPECT_TRUE(QQOAuth::iphoneQQInstalled());
    EXPECT_FALSE(QQOAuth::iphoneQQSupportSSOLogin());
    qqApp.starts = false;
    EXPECT_EQ(reason(kCurrentQQ), "openQQWithCommand failed");
    EXPECT_TRUE(QQOAuth::iphoneQQSupportSSOLogin());
    session->logout();
    EXPECT_EQ(reason(kCurrentQQ), "authorizeWithPermission failed");
}

TEST_F(SingleSignOn, MorePermissionsAndANewTokenEndAsUpdates) {
    EXPECT_FALSE(session->incrAuthWithPermissions({"more"}));
    ASSERT_TRUE(loggedInSession().incrAuthWithPermissions({"more"}));
    reply(kGranted);
    awaitRequest("/report/report", "nValue=10788");
    ASSERT_TRUE(session->reauthorizeWithPermissions({"all"}));
    reply({{"user_cancelled", "YES"}});

    // The update's own delegate, and the session's ends of a login, work alone as well.
    const TencentIncrAuthLogic logic(session.get());
    logic.tencentDidNotNetWork();
    session->tencentDidNotLogin(false);
    EXPECT_EQ(events, QStringList({"updated", "update failed 2", "update failed 3", "failed"}));
}

TEST_F(SingleSignOn, RepliesAreForTheNewestSessionUntilItLogsOut) {
    auto newer = std::make_unique<QQOAuth>(kAppId, delegate);
    session.reset();
    reply(kGranted);
    reply({{"response_data", *APIResponse().archive()}}, "AppChallenge");
    EXPECT_EQ(newer->accessToken(), "SECRET");

    newer->logout();
    reply(kGranted);
    EXPECT_EQ(newer->accessToken(), std::nullopt);
    EXPECT_EQ(events, QStringList({"login", "AppChallenge", "logout"}));
}

TEST_F(SingleSignOn, TheDelegateMayReplaceTheSessionThatCallsIt) {
    delegate->tencentDidLogin = [&] { makeSession(); };
    ASSERT_TRUE(session->authorize({}));
    EXPECT_TRUE(reply(kGranted));
    EXPECT_FALSE(session->accessToken());
}

TEST_F(SingleSignOn, ComingBackWithoutAReplyEndsTheWait) {
    ASSERT_TRUE(session->authorize({}));
    platform::setApplicationState(platform::ApplicationState::Inactive);
    platform::setApplicationState(platform::ApplicationState::Active);
    EXPECT_EQ(QQOAuth::authorizeState(), AuthorizeState::Idle);
}

TEST_F(SingleSignOn, ASessionWithABadIdStartsNothing) {
    EXPECT_FALSE(QQOAuth("12x", delegate).authorize({}));
    EXPECT_TRUE(qqApp.opened.isEmpty());
}

TEST_F(SingleSignOn, TheSessionReadsQueriesAndJsonAsQQWritesThem) {
    EXPECT_EQ(session->getOwnBaseUrl(),
              "tencent1104937162://" + platform::setting("qq/portal_host"));
    EXPECT_EQ(QQOAuth::parseURLParams("a=%E4%B8%AD&%62=1&c&d=x=y&e=%zz"),
              Query({{"a", "中"}, {"%62", "1"}, {"d", "x"}}));
    EXPECT_EQ(QQOAuth::JSONValue(R"({"a":[1]})"), QVariant(QVariantMap{{"a", QVariantList{1}}}));
    EXPECT_EQ(QQOAuth::JSONValue("{"), std::nullopt);
    EXPECT_EQ(QQOAuth::JSONValue(std::nullopt), std::nullopt);
}

TEST_F(SingleSignOn, QZonesAnswersFindTheirFunctionByName) {
    delegate->sendStoryResponse = [&](const APIResponse &answer) { events << *answer.errorMsg; };
    const QVariantMap answer{{"response_data", *APIResponse{.errorMsg = "story"}.archive()}};
    for (const char *type : {"1", "SendStory", "01", "2"})
        EXPECT_TRUE(reply(answer, type)) << type;
    EXPECT_TRUE(reply({{"response_data", QByteArray("damaged")}}, "1"));
    EXPECT_EQ(events, QStringList({"story", "story", "01"}));
}

TEST_F(SingleSignOn, DialogsGoToAQZoneThatCanShowThem) {
    qqApp.schemes = {"mqzoneopensdkapi", "mqzoneopensdkapiV2"};
    EXPECT_FALSE(session->sendAppInvitationWithDescription("d", "p", "s"));
    loggedInSession();
    const auto expectCommand = [&](const QString &command, Query fields) {
        EXPECT_EQ(qqApp.opened.last(), "mqzoneopensdkapi://qzapp/tencent1104937162/" +
                                           kGeneralType + '/' + command +
                                           "?generalpastboard=1&sdkv=2.9.3");
        fields.insert({{"appid", kAppId},
                       {"hopenid", "OPENID"},
                       {"keytype", "0x80"},
                       {"keystr", "TOKEN"},
                       {"platform", "iosqz"},
                       {"picurl", "p"},
                       {"app_custom", "s"}});
        EXPECT_EQ(toQuery(dictionaryOn(Pasteboard::general(), kGeneralType)), fields);
    };
    ASSERT_TRUE(session->sendAppInvitationWithDescription(" d\n", "p", "s"));
    expectCommand("AppInvitation", {{"desc", "d"}});
    ASSERT_TRUE(session->sendChallenge("r", "brag", "p", "m", "s"));
    expectCommand("AppChallenge", {{"receiver", "r"}, {"typeid", "52"}, {"sendmsg", "m"}});
    ASSERT_TRUE(session->sendGiftRequest({"r", "e", "x", 1, "request", "t", "m", "p", "s"}));
    expectCommand("AppGiftRequest", {{"receiver", "r"},
                                     {"typeid", "50"},
                                     {"title", "t"},
                                     {"sendmsg", "m"},
                                     {"exclude", "e"},
                                     {"specified", "x"},
                                     {"only", "1"}});
    qqApp.starts = false;
    EXPECT_FALSE(session->sendChallenge("r", "pk", "p", "m", "s"));
    EXPECT_FALSE(Pasteboard::general().data(kGeneralType));

    qqApp.starts = true;
    ASSERT_TRUE(OpenApi::openQZoneWithCommand(7, "not used", {{"k", "v"}}));
    EXPECT_EQ(qqApp.opened.last(), "mqzoneopensdkapi://qzapp/tencent1104937162/" + kGeneralType +
                                       "/7?generalpastboard=1&sdkv=2.9.3");
    EXPECT_EQ(dictionaryOn(Pasteboard::general(), kGeneralType), (QVariantMap{{"k", "v"}}));
    qqApp.schemes = {"mqzoneopensdkapi"};
    ASSERT_TRUE(OpenApi::openQZoneWithCommandStr("Word", {}, {{"k", "v"}}));
    EXPECT_TRUE(qqApp.opened.last().endsWith("/Word?generalpastboard=0&sdkv=2.9.3"));
}

TEST_F(SingleSignOn, RepliesAreReadOnlyOnTheRegisteredScheme) {
    EXPECT_TRUE(OpenApi::registerApp("42"));
    ASSERT_TRUE(Pasteboard::general().setData("com.tencent.tencent42",
                                              *platform::archive(QVariantMap{kGranted})));
    EXPECT_FALSE(OpenApi::processMessage(RawUrl("tencent1104937162://qzapp/mqzone/0")));
    EXPECT_TRUE(OpenApi::processMessage(RawUrl("tencent42://qzapp/mqzone/0?generalpastboard=1")));
    EXPECT_EQ(events, QStringList{"login"});
    EXPECT_EQ(session->accessToken(), "SECRET");
}

TEST_F(SingleSignOn, EachStepOfTheTransportTakesWhatItReads) {
    EXPECT_EQ(OpenApi::getGeneralPastboardNameKey(), kGeneralType);
    const QVariantMap request{{"k", "v"}};
    EXPECT_EQ(OpenApi::saveDictionaryByGeneralPastboard(request), kGeneralType);
    EXPECT_EQ(OpenApi::getDictionaryFromGeneralPasteBoard(kGeneralType), request);
    EXPECT_EQ(OpenApi::getDictionaryFromGeneralPasteBoard(kGeneralType), std::nullopt);
    const Text name = OpenApi::saveDictionary(request);
    ASSERT_TRUE(name);
    EXPECT_EQ(OpenApi::saveDictionary(request, "given"), "given");
    EXPECT_EQ(OpenApi::getDictionaryFromPasteBoard(*name), request);
    EXPECT_FALSE(Pasteboard::named(*name).exists());
    EXPECT_EQ(OpenApi::getDictionaryFromPasteBoard(*name), std::nullopt);

    // QQ knows one command, and takes a login only on its first call.
    EXPECT_FALSE(OpenApi::openQQWithCommand(1, {}, request));
    EXPECT_FALSE(OpenApi::authorizeWithPermission({}, {}, 0));
    EXPECT_EQ(QQOAuth::getLastErrorMsg(), "openQQWithCommand failed");
    EXPECT_TRUE(qqApp.opened.isEmpty());
    EXPECT_TRUE(OpenApi::openQQWithCommand(0, {}, request));
    EXPECT_EQ(qqApp.opened.size(), 1);

    // An answer without a name goes nowhere, and one without a dictionary only ends the wait.
    const QVariantMap answer{{"response_data", *APIResponse().archive()}};
    OpenApi::processMessage_Other(answer, "");
    OpenApi::processMessage_Other(answer, "Other");
    OpenApi::setTencentAuthorizeState(AuthorizeState::WaitingForQQ);
    OpenApi::processMessage_Auth(std::nullopt);
    EXPECT_EQ(QQOAuth::authorizeState(), AuthorizeState::Idle);
    EXPECT_EQ(events, QStringList{"Other"});
    EXPECT_EQ(OpenApi::getApiVersion(), "1.1");
    EXPECT_EQ(OpenApi::getSupportingMaxApiVersion(), "10.0");
}

} // namespace
} // namespace qq
