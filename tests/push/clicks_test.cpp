#include "platform/application/remote_notifications.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "push/alert_view.h"
#include "push/host.h"
#include "support/screen.h"

namespace push {
namespace {

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;

QVariantMap payload(const QString &id, const QVariant &policy = 0) {
    return {{"d", id},
            {"p", policy},
            {"aps", QVariantMap{{"alert", QVariantMap{{"body", "<b>Hi</b>"}}}}}};
}

class Clicks : public Host {
protected:
    /// Of the last report: each message's id, with its duration if it has one.
    QStringList actions() const {
        QStringList actions;
        for (const QVariant &entry : lastBody().value("actions").toList()) {
            const QVariantMap action = entry.toMap();
            EXPECT_EQ(action.value("action_type"), 1);
            actions.append(
                (action.value("msg_id").toString() + ' ' + action.value("duration").toString())
                    .trimmed());
        }
        return actions;
    }

    static void openFromBackground(const QVariant &notification) {
        platform::setApplicationState(platform::ApplicationState::Background);
        Push::didReceiveRemoteNotification(notification);
        platform::setApplicationState(platform::ApplicationState::Active);
    }
};

TEST_F(Clicks, AreReportedByTheirPolicyWithTheSessionsThatTheyOpened) {
    start({{platform::kRemoteNotificationLaunchKey, payload("now", 5)}});
    ASSERT_THAT(sent(), ElementsAre("/push_logs"));
    EXPECT_THAT(actions(), ElementsAre("now"));
    advance(7200);

    openFromBackground(payload("later", "1"));
    ASSERT_THAT(sent(), ElementsAre("/push_logs"));
    EXPECT_THAT(actions(), ElementsAre("now 7200"));
    EXPECT_FALSE(lastBody().value("header").toMap().contains("req_time"));
    advance(7201);

    openFromBackground(payload("never", 2));
    EXPECT_THAT(sent(), IsEmpty());
    advance(10);
    openFromBackground(QVariantList{"not", "ours"});
    ASSERT_THAT(sent(), ElementsAre("/push_logs"));
    EXPECT_THAT(actions(), ElementsAre("later 60"));
    leaveAndReturn();
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Clicks, TheAlertsButtonReportsAndOnlyTheExplicitReportSkipsARepeat) {
    showRoot();
    start();
    Push::didReceiveRemoteNotification(payload("m"));
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_NE(findByText("<b>Hi</b>"), nullptr);
    tap("OK");
    Push::sendClickReportForRemoteNotification(payload("m"));
    Push::sendClickReportForRemoteNotification(payload("m"));
    EXPECT_THAT(sent(), ElementsAre("/push_logs", "/push_logs"));

    Push::setAutoAlert(false);
    Push::didReceiveRemoteNotification(payload("quiet"));
    EXPECT_EQ(views::Alert::current(), nullptr);

    int pressed = -1;
    PushAlertView::showWithTitle("title", "message", [&](int index) { pressed = index; }, "cancel",
                                 {"A", "B"});
    tap("B");
    EXPECT_EQ(pressed, 2);
}

TEST_F(Clicks, TheNewestTwentyOutliveAFailingServiceAndARestart) {
    ASSERT_EQ(inEarlierLaunch([this] {
                  start();
                  reply(R"({"success":"fail"})");
                  for (int number = 1; number <= 20; ++number)
                      Push::sendClickReportForRemoteNotification(payload(QString::number(number)));
                  ASSERT_EQ(sent().size(), 20);

                  // This one is still on its way when the application quits.
                  service.answer("*", {.fault = LoopbackService::Fault::Stall});
                  openFromBackground(payload("open"));
                  advance(5);
                  platform::terminateApplication();
              }),
              0);

    start();
    ASSERT_THAT(sent(), ElementsAre("/push_logs"));
    ASSERT_EQ(actions().size(), 20);
    EXPECT_THAT(actions().first(2), ElementsAre("open 5", "20"));
    EXPECT_EQ(actions().last(), "2");
}

TEST_F(Clicks, WhatAReportLeavesIsOnTheDiskBeforeItsCallerHears) {
    const auto savedKeys = [] {
        const auto bytes = platform::readFile(platform::dataDirectory() + "/defaults.plist");
        return platform::parsePropertyList(bytes.value_or("")).value_or(QVariant()).toMap().keys();
    };
    start();
    reply(R"({"success":"fail"})");
    bool finished = false;
    PushNetworkLogic::sendClickMsgId("m1", 1.7e9, [&] {
        finished = true;
        // The failed click waits in the cache for the next report, even if the process ends now.
        EXPECT_THAT(savedKeys(), testing::Contains("kPushUserDefaultKeyForMsgs"));
    });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

} // namespace
} // namespace push
