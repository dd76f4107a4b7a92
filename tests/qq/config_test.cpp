#include "qq_world.h"

#include "platform/application/bundle.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "qq/net/config_manager.h"
#include "qq/net/data_report.h"

#include <QFile>

namespace qq {
namespace {

const QString kPolicyPath = "/qqconnectopen/openapi/policy_conf";
const QString kLimitPath = "/cgi-bin/qconn_share/check_app_limit.cgi";

using Configuration = QQWorld;

QString configPath() {
    return platform::documentsDirectory() + "/TCSdkConfig.plist";
}

QVariantMap savedConfig() {
    return platform::readPropertyList(configPath(), QMetaType::QVariantMap)
        .value_or(QVariant())
        .toMap();
}

TEST_F(Configuration, IsFetchedForEachSessionAndAgainOnlyWhenOld) {
    server.answer(kPolicyPath, {.body = R"({"ret":0,"Common_frequency":2,"Common_ta_enable":"no",
                                            "Common_SSO_QZoneSchema":"other"})"});
    server.answer(kLimitPath, {.body = R"({"subcode":0})"});
    makeSession();
    ASSERT_TRUE(waitUntil([] {
        return savedConfig()["SDKWebViewQQShare"] == 1 && savedConfig()["ConfigTimeFrequency"] == 2;
    }));
    EXPECT_EQ(savedConfig()["CommonSSOQZoneSchema"], "other");
    EXPECT_EQ(savedConfig()["DataReportEnable"], true);
    EXPECT_TRUE(platform::readFile(configPath())->startsWith("<?xml"));
    EXPECT_EQ(server.requests(kPolicyPath)[0].query["client_id"], kAppId);

    // Each call takes a sequence number, so these tell how many calls were made in between.
    const auto callsMadeBy = [](const auto &work) {
        const int before = APIBase::getApiBaseSeq();
        work();
        return APIBase::getApiBaseSeq() - before - 1;
    };
    const auto useApi = [] { TCDataReport::metricsReportApi("story"); };
    support::advance(7199);
    EXPECT_EQ(callsMadeBy(useApi), 0);
    support::advance(2);
    EXPECT_EQ(callsMadeBy(useApi), 2);
    EXPECT_EQ(callsMadeBy([&] { makeSession(); }), 2);
}

TEST_F(Configuration, EachAnswerHandlerTakesOnlyAnAcceptedAnswer) {
    ConfigManager &config = ConfigManager::GetInstance();
    const auto answer = [](const QVariantMap &json, int retCode = APIResponse::kAnswered) {
        APIResponse response;
        response.retCode = retCode;
        response.jsonResponse = json;
        return response;
    };
    config.requestConfigResponse(answer({{"ret", 1}, {"Common_frequency", 5}}));
    config.requestConfigResponse(answer({{"Common_frequency", 6}}, APIResponse::kFailed));
    config.requestSDKWebViewConfigResponse(answer({{"ret", 0}, {"Common_frequency", 7}}));
    EXPECT_FALSE(QFile::exists(configPath()));
    config.requestConfigResponse(answer({{"ret", 0}, {"Common_frequency", 8}}));
    config.requestSDKWebViewConfigResponse(answer({{"subcode", 3}}));
    EXPECT_EQ(savedConfig()["ConfigTimeFrequency"], 8);
    EXPECT_EQ(savedConfig()["SDKWebViewQQShare"], 2);

    // A fetch that is forgotten is applied by nobody.
    server.answer(kPolicyPath, {.body = R"({"ret":0,"Common_frequency":9})",
                                .fault = support::LoopbackService::Fault::Stall});
    // Taking a number advances the count: the fetch takes the next.
    const int before = APIBase::getApiBaseSeq();
    config.requestConfig();
    ASSERT_TRUE(server.waitForRequests(1, kPolicyPath));
    config.deleteAPIRequestBySeq(QString::number(before + 1));
    server.release();
    // The answer released first has arrived by the time that a later one is applied.
    server.answer(kLimitPath, {.body = R"({"subcode":0})"});
    config.requestSDKWebViewConfig();
    ASSERT_TRUE(waitUntil([] { return savedConfig()["SDKWebViewQQShare"] == 1; }));
    EXPECT_EQ(config.config()["ConfigTimeFrequency"], 8);
}

TEST_F(Configuration, TheServersWordOnTheWebShareOutranksTheApplicationsWish) {
    ConfigManager &config = ConfigManager::GetInstance();
    EXPECT_FALSE(config.isAppWithinWhitelistForH5Share());
    QQOAuth::openSDKWebViewQQShareEnable();
    EXPECT_TRUE(config.isAppWithinWhitelistForH5Share());

    server.answer(kLimitPath, {.body = R"({"ret":0,"subcode":5})"});
    config.requestSDKWebViewConfig();
    EXPECT_TRUE(waitUntil([&] { return !config.isAppWithinWhitelistForH5Share(); }));
}

TEST_F(Configuration, AnUnreadableFileGivesTheDefaultsAndIsReplaced) {
    ASSERT_TRUE(platform::writeFile(configPath(), "not a property list"));
    EXPECT_TRUE(ConfigManager::GetInstance().isDataReportEnable());
    ConfigManager::GetInstance().updateServerSDKWebQQShare(WebShareAllowance::Refused);
    EXPECT_EQ(savedConfig()["SDKWebViewQQShare"], 2);
}

TEST_F(Configuration, AStoredFileReplacesTheDefaultsWhole) {
    ASSERT_TRUE(platform::writePropertyList(configPath(), QVariantMap{{"SDKWebViewQQShare", 1}}));
    EXPECT_FALSE(ConfigManager::GetInstance().isDataReportEnable());
    EXPECT_TRUE(ConfigManager::GetInstance().isAppWithinWhitelistForH5Share());
}

TEST_F(Configuration, ALoginAsksAboutTheQZoneSchemeThatTheServersName) {
    ASSERT_TRUE(platform::writePropertyList(configPath(),
                                            QVariantMap{{"CommonSSOQZoneSchema", "qzonelogin"}}));
    support::Companion qzone{{"qzonelogin"}};
    ASSERT_TRUE(makeSession().authorize({"a"}));
    EXPECT_EQ(qzone.asked, QStringList{"qzonelogin"});
    EXPECT_TRUE(qzone.opened.isEmpty());
    EXPECT_EQ(qqApp.opened.size(), 1);
}

using Reports = QQWorld;

TEST_F(Reports, KeepTheirFieldsInOrderAndEscapeTheirValues) {
    platform::setMainBundle({.identifier = "org.x", .name = "A&B 中", .version = "3"});
    const QString common = "&os_ver=9.3&sdk_ver=2.9.3&boundid=org.x&app_ver=3"
                           "&packagename=A%26B%20%E4%B8%AD";
    TCDataReport::cgiLoginReport(0, LoginRoute::WebPage);
    TCDataReport::cgiShareReport({1, 2, 3, 4, 5, 6});
    TCDataReport::cgiStatisticReport(1, StatisticKind::Upload);
    TCDataReport::reportCheck("CMD", 1, 5, "share_type=4");
    TCDataReport::reportData(0, ReportAction::HeadPictureChosen, "77", 12.9);

    for (const char *fields :
         {"act_type=5&login_status=0&need_user_auth=0&via=2&uin=1000&app_id=appId&result=0"
          "&openid=openid&report_type=1",
          "type=2&to_type=3&act_type=4&via=2&uin=1000&to_uin=0&call_source=6&app_id=appId&result=1"
          "&openid=openid&report_type=5",
          "act_type=18&via=2&uin=1000&to_uin=0&app_id=appId&result=1&openid=openid&report_type=24"})
        EXPECT_EQ(awaitRequest(kStatisticsPath, QString("?platform=2&") + fields + common).method,
                  "POST");
    EXPECT_EQ(awaitRequest("/code.cgi", "&cgi=opensdk&type=0&code=0&time=100&data=").query["data"],
              "result=1&code=5&openid=&appid=&share_type=4&platform=2&sdk_ver=2.9.3&cmd=CMD"
              "&os_ver=9.3&model_Name=Quorbela1%2C1");
    EXPECT_EQ(awaitRequest("/report/report").query, Query({{"strValue", "77"},
                                                           {"nValue", "10655"},
                                                           {"qver", "ios.SDK.1.8"},
                                                           {"elt", "12"},
                                                           {"tag", "0"}}));
}

TEST_F(Reports, FeedAStatisticsLibraryUntilTheServerSwitchesThemOff) {
    TCDataReport::setStatisticsLibrary(std::make_shared<StatisticsLibrary>(
        StatisticsLibrary{.setChannel = [&](const QString &channel) { events << channel; },
                          .setStatEnable = [&](bool on) { events << (on ? "on" : "off"); },
                          .startWithAppkey = [&](const QString &key) { events << key.mid(3); },
                          .reportQQ = [&](const QString &account) { events << account; }}));
    server.answer(kPolicyPath, {.body = R"({"Common_ta_enable":0})"});
    makeSession();
    TCDataReport::metricsSetAccount("before");
    ASSERT_TRUE(awaitEvents(4));
    TCDataReport::metricsSetAccount("after");
    EXPECT_EQ(events, QStringList({"QQConnect", kAppId, "before", "off"}));
}

} // namespace
} // namespace qq
