#include "stand_ins.h"

#include "platform/application/bundle.h"
#include "platform/notifications.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/reachability.h"
#include "wechat/metrics/shared_storage.h"

namespace wechat::metrics {
namespace {

using namespace WXMetricsHelper;

TEST(Device, CompanyDomain) {
    for (const auto &[identifier, domain] : {std::pair{"app", "app"},
                                             {"com.example.app", "com.example"},
                                             {"com.app.tools.app", "comtools"},
                                             {"app.tools.app", "tools"}}) {
        platform::setMainBundle({.identifier = identifier});
        EXPECT_EQ(WXMetricsPasteboard::getCompanyDomain(), domain);
    }
}

TEST(Device, SavingKeepsWhatOthersStored) {
    platform::setMainBundle({.identifier = "com.example.app"});
    ASSERT_TRUE(WXMetricsKeyChain::save("com.example", QVariantMap{{"xgtoken", "token"}}));
    EXPECT_EQ(getEnv().deviceid.size(), 40);
    EXPECT_EQ(getSharedUDID(), getEnv().deviceid);
    EXPECT_EQ(getXGDeviceToken(), "token");

    ASSERT_TRUE(WXMetricsPasteboard::set("other", "kept"));
    EXPECT_EQ(getMid(), "0");
    saveMid("mid");
    EXPECT_EQ(getMid(), "mid");
    EXPECT_EQ(platform::Pasteboard::named("com.example").data("other"), "kept");
}

TEST(Device, EventIndexResumesAndWraps) {
    ASSERT_TRUE(WXMetricsKeyChain::save("Metrics.EventIndex.Key", 57));
    EXPECT_EQ(nextIndex(), 158u);
    setCurrentIndex(9223372036854765807u);
    EXPECT_EQ(nextIndex(), 9223372036854765808u);
    EXPECT_EQ(nextIndex(), 1u);
}

TEST(Device, ReachabilityTellsOfChangesUntilStopped) {
    auto internet = WXMetricsReachability::reachabilityForInternetConnection();
    EXPECT_EQ(internet->currentReachabilityString(), "WiFi");
    QStringList seen;
    internet->reachableBlock = [&](auto &now) { seen.append(now.currentReachabilityString()); };
    internet->unreachableBlock = [&](auto &) { seen.append("gone"); };
    QObject observer;
    int notifications = 0;
    platform::observe(kReachabilityChangedNotification, &observer,
                      [&](const auto &) { ++notifications; });
    internet->startNotifier();
    const std::weak_ptr<WXMetricsReachability> notifying = std::exchange(internet, nullptr);

    for (const char *network : {"none", "cellular"}) {
        support::setNetwork(network);
        support::settle();
    }
    EXPECT_EQ(seen, (QStringList{"gone", "Cellular"}));
    EXPECT_EQ(notifications, 2);
    EXPECT_TRUE(notifying.lock()->currentReachabilityFlags().startsWith("WR "));
    notifying.lock()->reachableOnWWAN = false;
    EXPECT_EQ(notifying.lock()->currentReachabilityString(), "No Connection");
    notifying.lock()->stopNotifier();
    EXPECT_TRUE(notifying.expired());
}

} // namespace
} // namespace wechat::metrics
