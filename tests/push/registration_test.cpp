#include "platform/application/remote_notifications.h"
#include "push/host.h"
#include "push/tools.h"
#include "push/utils.h"

namespace push {
namespace {

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;

using Registration = Host;

TEST_F(Registration, SendsTheHeaderAndKeepsTheLocationUntilItHasArrived) {
    start();
    Push::setChannel(5);
    Push::setLocation(Location{.latitude = 1.5, .longitude = 2.5, .timestamp = 3});
    reply(R"({"errors":"no"})");
    Push::registerDeviceToken(kToken);
    ASSERT_THAT(sent(), ElementsAre("/register"));
    EXPECT_EQ(service.requests().last().headers.value("Content-Type"),
              "application/json;charset=utf-8");
    EXPECT_EQ(lastBody().value("device_token"), QString(kToken.toHex()));
    const QVariantMap header = lastBody().value("header").toMap();
    const QVariantMap expected = {{"appkey", "key"},
                                  {"channel", "App Store"},
                                  {"sdk_version", "1.1.0(185dccd)"},
                                  {"resolution", "1334 x 750"},
                                  {"access", "WiFi"},
                                  {"carrier", ""},
                                  {"lat", 1.5},
                                  {"lng", 2.5},
                                  {"oid", deviceid::SharedUDID().value()}};
    for (const auto &[key, value] : expected.asKeyValueRange())
        EXPECT_EQ(header.value(key), value) << key.toStdString();
    EXPECT_NEAR(header.value("req_time").toDouble(), platform::now(), 0.001);

    // The refused registration is repeated.
    reply(R"({"success":"ok","launch_policy":"2"})");
    leaveAndReturn();
    ASSERT_THAT(sent(), ElementsAre("/register"));
    EXPECT_TRUE(lastBody().value("header").toMap().contains("gps_time"));
    leaveAndReturn();
    ASSERT_THAT(sent(), ElementsAre("/launch"));
    EXPECT_FALSE(lastBody().value("header").toMap().contains("gps_time"));
}

TEST_F(Registration, ReportsLaunchesAsThePolicySays) {
    const auto nextDay = [] { platform::setClockDate(platform::currentDateTime().addDays(1)); };
    start();
    Push::registerDeviceToken(kToken.left(16));
    EXPECT_THAT(sent(), IsEmpty());

    reply(R"({"success":"ok","launch_policy":3})");
    Push::registerDeviceToken(kToken);
    EXPECT_THAT(sent(), ElementsAre("/register"));
    leaveAndReturn();
    EXPECT_THAT(sent(), IsEmpty());

    nextDay();
    for (const QByteArray body :
         {R"({"success":"fail","launch_policy":1})", R"({"success":"ok","launch_policy":1})"}) {
        reply(body);
        leaveAndReturn();
        EXPECT_THAT(sent(), ElementsAre("/launch"));
    }
    nextDay();
    leaveAndReturn();
    EXPECT_THAT(sent(), IsEmpty());
    Push::registerDeviceToken(QByteArray(32, 'x'));
    EXPECT_THAT(sent(), ElementsAre("/register"));

    PushTools::resetAllData();
    reply("[]");
    leaveAndReturn();
    EXPECT_THAT(sent(), ElementsAre("/register"));
    nextDay();
    leaveAndReturn();
    EXPECT_THAT(sent(), ElementsAre("/launch"));
}

TEST_F(Registration, AsksTheSystemOnlyForWhatItsVersionKnows) {
    set("device/system_version", "7.1");
    Push::registerRemoteNotificationAndUserNotificationSettings(
        {platform::NotificationType::Alert});
    EXPECT_FALSE(platform::notificationRegistration().isRegistered);
    set("device/system_version", "10.3");
    Push::registerRemoteNotificationAndUserNotificationSettings(
        {platform::NotificationType::Alert});
    EXPECT_TRUE(platform::notificationRegistration().isRegistered);

    platform::setIconBadgeNumber(3);
    Push::setBadgeClear(false);
    start();
    EXPECT_EQ(platform::iconBadgeNumber(), 3);
    Push::setBadgeClear(true);
    leaveAndReturn();
    EXPECT_EQ(platform::iconBadgeNumber(), 0);
}

using Requests = Host;

TEST_F(Requests, AreRefusedInOrderAndUseTheStoredTokenAfterARestart) {
    QList<qint64> errors;
    const auto tagError = [&](const TagChange &change) {
        errors.append(change.error ? change.error->code : -1);
    };
    const auto aliasError = [&](const platform::Result<QVariant> &result) {
        errors.append(result ? -1 : result.error().code);
    };
    ASSERT_EQ(inEarlierLaunch([&] {
                  start();
                  Push::addTag(QVariantList{1, ""}, tagError);
                  Push::addTag("a", tagError);
                  Push::addAlias("", "", aliasError);
                  Push::removeAlias("name", "", aliasError);
                  EXPECT_THAT(errors, ElementsAre(3, 4, 3, 4));
                  reply(R"({"success":"ok","tag_policy":1})");
                  Push::registerDeviceToken(kToken);
                  sent();
              }),
              0);

    start();
    Push::removeAllTags(tagError);
    Push::addAlias("name", "", aliasError);
    EXPECT_THAT(sent(), ElementsAre("/alias"));
    EXPECT_THAT(errors, ElementsAre(5, -1));
    EXPECT_EQ(lastBody().value("type"), "NONE");
    EXPECT_EQ(lastBody().value("device_token"), QString(kToken.toHex()));
}

TEST_F(Requests, CutTagsAndReadTheReply) {
    start();
    Push::registerDeviceToken(kToken);
    sent();
    QVariantList tags = {QString(17, u'咖'), 7};
    tags += QVariantList(70, QString(60, 'x'));
    TagChange change;
    reply(R"({"success":"fail","remain":0})");
    Push::addTag(tags, [&](const TagChange &outcome) { change = outcome; });
    ASSERT_THAT(sent(), ElementsAre("/tag/add"));
    EXPECT_EQ(lastBody().value("tags"), QString(16, u'咖') + (',' + QString(50, 'x')).repeated(63));
    EXPECT_EQ(change.remain, 0);
    EXPECT_EQ(change.error.value().code, 2);

    TagList list;
    reply(R"({"success":"ok","tags":"a,,b","remain":"10"})");
    Push::getTags([&](const platform::Result<TagList> &outcome) { list = outcome.value(); });
    Push::removeTag("a");
    EXPECT_THAT(sent(), ElementsAre("/tag/get", "/tag/delete"));
    EXPECT_EQ(list.tags, QSet<QString>({"a", "b"}));
    EXPECT_EQ(list.remain, 10);
}

TEST_F(Requests, EveryShapeOfReplyIsAnsweredOnce) {
    start();
    Push::registerDeviceToken(kToken);
    sent();
    constexpr qint64 kAccepted = -1;
    const std::tuple<QByteArray, int, qint64> cases[] = {{"[]", 200, kAccepted},
                                                         {R"({"other":1})", 200, kAccepted},
                                                         {R"({"other":1})", 502, 1},
                                                         {"", 200, 0},
                                                         {"<html>", 200, 1},
                                                         {R"({"errors":"why"})", 200, 2},
                                                         {R"({"errors":{"a":1}})", 200, 2},
                                                         {R"({"errors":[1]})", 200, 2},
                                                         {R"({"success":"fail"})", 200, 2}};
    for (const auto &[body, status, code] : cases) {
        QList<qint64> codes;
        reply(body, status);
        Push::addAlias("name", "type", [&](const auto &result) {
            codes.append(result ? kAccepted : result.error().code);
        });
        sent();
        EXPECT_THAT(codes, ElementsAre(code)) << body.toStdString();
    }
}

TEST(Utilities, PrintPercentSignsAsGivenAndDrawFromAnyRange) {
    testing::internal::CaptureStdout();
    outLog("hidden");
    Push::setLogEnabled(true);
    outLog("[%1]", "100%% %s");
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex(R"(\[[0-9:.]{12}\( *[0-9]+\)\] - \[100%% %s\] )"
                                      "\n"));
    EXPECT_EQ(PushUtils::getRand(7, 7), 7U);
    PushUtils::getRand(0, 0xFFFFFFFF);
}

} // namespace
} // namespace push
