#include "analytics/social_analytics.h"

#include "analytics/util.h"
#include "platform/clock.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include <gtest/gtest.h>

namespace analytics {
namespace {

using Post = AnalyticsSocialWeibo;
using Outcome = platform::Result<QVariant>;

class ShareStatistics : public testing::Test {
protected:
    ShareStatistics() {
        platform::freezeClock();
        platform::setClockDate(QDateTime::fromSecsSinceEpoch(1'800'000'000));
        support::set("analytics/share_statistics", m_service.url());
        m_service.answer("*", {.body = R"({"ok":1})"});
    }

    static Outcome report(const QList<Post> &posts, const std::optional<QString> &topic = {}) {
        std::optional<Outcome> outcome;
        AnalyticsSocialAnalytics::postWeiboCounts(posts, "key", topic, nullptr,
                                                  [&](Outcome result) { outcome = result; });
        EXPECT_TRUE(support::waitUntil([&] { return outcome.has_value(); }));
        return outcome.value();
    }

    support::LoopbackService m_service;
};

TEST_F(ShareStatistics, ListsThePostsInTheQuery) {
    EXPECT_EQ(report({Post("sina", "w1", "u&1,"), Post("qq", "w2")}),
              QVariant(QVariantMap{{"ok", 1}}));
    const auto request = m_service.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/share/api/key/?deviceid=" + AnalyticsUtil::sharedUDIDString() +
                                  ",02:00:00:00:00:00&idtype=sharedudid,mac&platform=sina,qq"
                                  "&channel=3&version=3.6.6&usid=u%261%2C,&weiboid=w1,w2"
                                  "&date=1800000000");
}

TEST_F(ShareStatistics, PostsTheParameters) {
    EXPECT_TRUE(report({Post("sina", "", "u", {{"n", 1}})}, "话 题&"));
    const auto request = m_service.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, R"(data={"sina":{"n":1}})");
    EXPECT_EQ(request.query.value("topic"), "话 题&");
    EXPECT_FALSE(request.query.contains("weiboid"));
}

TEST_F(ShareStatistics, AReportCanBeSentFromItsParts) {
    std::optional<Outcome> outcome;
    AnalyticsSocialAnalytics::postPlatform({"qq", "sina"}, "key", {"u1", ""}, {"w1", "w2"}, "t",
                                           "data=x", nullptr,
                                           [&](Outcome result) { outcome = result; });
    ASSERT_TRUE(support::waitUntil([&] { return outcome.has_value(); }));
    const auto request = m_service.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "data=x");
    EXPECT_TRUE(request.target.contains("&platform=qq,sina&channel=3&version=3.6.6&usid=u1,"
                                        "&weiboid=w1,w2&topic=t&date=1800000000"))
        << request.target.toStdString();
}

TEST_F(ShareStatistics, FailuresAreErrors) {
    const support::LogCapture log;
    AnalyticsSocialAnalytics::postWeiboCounts({}, "key");
    AnalyticsSocialAnalytics::postWeiboCounts({Post("qq")}, "");
    EXPECT_EQ(log.lines(), (QStringList{"AnalyticsSocialAnalytics: 请提供分享平台名称",
                                        "AnalyticsSocialAnalytics: appKey 不能为空"}));
    EXPECT_FALSE(report({Post("qq", "", "", {{"bytes", QByteArray("x")}})}));

    m_service.answer("*", {.status = 500, .body = "{}"});
    EXPECT_FALSE(report({Post("qq")}));
    EXPECT_EQ(m_service.requests().size(), 1);
    support::set("analytics/share_statistics", support::LoopbackService::deadUrl());
    EXPECT_FALSE(report({Post("qq")}));
}

TEST_F(ShareStatistics, TwoRunAtATimeAndEachGetsItsOwnReply) {
    m_service.handle("*", [](const auto &request) {
        return support::LoopbackService::Reply{.body = '[' + request.query["topic"].toUtf8() + ']',
                                               .fault = support::LoopbackService::Fault::Stall};
    });
    QMap<int, int> replies;
    for (int index = 0; index < 3; ++index) {
        AnalyticsSocialAnalytics::postWeiboCounts(
            {Post("qq")}, "key", QString::number(index), nullptr,
            [&, index](Outcome reply) { replies[index] = reply->toList().at(0).toInt(); });
    }
    ASSERT_TRUE(m_service.waitForRequests(2));
    EXPECT_EQ(m_service.requests().size(), 2);
    m_service.release();
    ASSERT_TRUE(support::waitUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies.values(), (QList<int>{0, 1, 2}));
}

} // namespace
} // namespace analytics
