#include "stand_ins.h"

#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/notifications.h"
#include "platform/random.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/config_holder.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/metrics.h"
#include "wechat/metrics/speed_test.h"
#include "wechat/metrics/store.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>

namespace wechat::metrics {
namespace {

using namespace WXMetrics;
using platform::ApplicationState;

const QDateTime kNoon(QDate(2024, 5, 1), QTime(12, 0));

void prepare(const QString &network) {
    platform::freezeClock();
    platform::setClockDate(kNoon);
    platform::setRandomSource(
        [next = std::make_shared<std::atomic<quint32>>(0)] { return *next += 0x01010101; });
    support::setNetwork(network);
}

/// Offline, so that every event can be read from the store.
void startOffline() {
    prepare("none");
    startWithAppkey("KEY");
}

void configure(const std::function<void(WXMetricsConfig &)> &change) {
    support::settle();
    WXMetricsConfig::update(change);
}

/// Starts under the strategy, and leaves the store empty.
void startWithStrategy(int strategy, const QString &network) {
    prepare("none");
    configure([](auto &config) { config.reportStrategy = ReportStrategy::OnlyWifiNoCache; });
    startWithAppkey("KEY");
    configure([&](auto &config) {
        config.reportStrategy = ReportStrategy(strategy);
        config.smartReporting = false;
    });
    support::setNetwork(network);
}

QVariantMap parsed(const QByteArray &json) {
    return platform::parseJson(json).value().toMap();
}

/// The members of the last stored event, less those that all events have.
QByteArray lastOwnMembers() {
    QVariantMap event = storedEvents().last();
    for (const char *key :
         {"idx", "ts", "si", "sv", "ut", "ch", "av", "mc", "ui", "mid", "ifv", "ky"})
        EXPECT_TRUE(event.remove(key)) << key;
    return platform::toJson(event);
}

// Events

TEST(Events, SessionDescribesTheDevice) {
    prepare("cellular");
    configure([](auto &config) { config.customerAppVersion = "7"; });
    startWithAppkey("A");
    startWithAppkey("B");
    trackError("e");

    const QVariantMap session = storedEvents().first();
    EXPECT_EQ(session.keys().join(' '), "cav cfg et ev idx ifv ky mc mid si ts ui ut");
    EXPECT_EQ(session.value("idx"), 1);
    EXPECT_EQ(session.value("ts"), kNoon.toSecsSinceEpoch());
    EXPECT_EQ(session.value("mid"), "none");
    EXPECT_EQ(platform::toJson(session.value("cfg")), R"({"1":{},"2":{}})");
    QVariantMap device = session.value("ev").toMap();
    for (const char *machineDependent : {"tz", "md"})
        EXPECT_TRUE(device.remove(machineDependent));
    EXPECT_EQ(parsed(device.take("wf").toByteArray()),
              parsed(R"({"ss":"Not Found","bs":"Not Found"})"));
    EXPECT_EQ(device, parsed(R"({"av":"7","ch":"appstore","cn":"CellNetwork","lg":"zh-Hans","os":2,
                                 "mf":"Quorbela1,1","ov":"9.3","pl":"iOS",
                                 "sr":"750x1334","sv":"1.4.6"})"));
    EXPECT_EQ(storedEvents().last().value("ky"), "A|B");
}

TEST(Events, EachKindHasItsMembers) {
    startOffline();
    trackCustomEvent("", QVariantList{"a", 1});
    EXPECT_EQ(lastOwnMembers(), R"({"ar":["a",1],"ei":"","et":1000})");
    trackCustomKeyValueEventDuration(5, "e", QVariantMap{{"k", "v"}}, {.appkey = "OWN"});
    EXPECT_EQ(lastOwnMembers(), R"({"du":5,"ei":"e","et":1000,"kv":{"k":"v"}})");
    EXPECT_EQ(storedEvents().last().value("ky"), "OWN");
    reportAccount("me", 255, "x");
    EXPECT_EQ(lastOwnMembers(), R"({"acc":{"a":"me","e":"x","t":-1},"et":1001,"qq":"me"})");
    reportQQ("123");
    EXPECT_EQ(lastOwnMembers(), R"({"et":1001,"qq":"123"})");
    reportAppMonitorStat({"call", 1, 2, 3, -4, 5, 0});
    EXPECT_EQ(lastOwnMembers(),
              R"({"et":1002,"na":"call","rc":-4,"rp":2,"rq":1,"rt":5,"sp":1,"tm":3})");
    trackGameUser("u", std::nullopt, "9");
    EXPECT_EQ(lastOwnMembers(), R"({"et":1003,"gid":"u","lev":"9"})");

    trackException({"boom", QStringList(150, "frame")});
    const QVariantMap error = storedEvents().last();
    EXPECT_EQ(error.value("er"), "boom" + QString("\nframe").repeated(99));
    EXPECT_EQ(error.value("ea"), 1);
    EXPECT_NE(error.value("si"), storedEvents().first().value("si"));
    EXPECT_EQ(parsed(error.value("errkv").toByteArray()).value("qq"), "123");

    const qsizetype count = storedEvents().size();
    trackCustomKeyValueEvent("", {});
    trackCustomKeyValueEventDuration(0, "e", {});
    trackError("");
    trackPageViewEnd("never begun");
    reportAccount(std::nullopt, 0, {});
    reportAppMonitorStat({});
    trackGameUser(std::nullopt, "w", "l");
    EXPECT_EQ(storedEvents().size(), count);
}

TEST(Events, PageIsTimedOnlyWhileActive) {
    platform::setApplicationState(ApplicationState::Active);
    startOffline();
    trackPageViewBegin("home");
    trackPageViewEnd("home");
    trackPageViewBegin("help");
    support::advance(7);
    platform::setApplicationState(ApplicationState::Background);
    support::advance(20);
    platform::setApplicationState(ApplicationState::Active);
    support::advance(2);
    trackPageViewEnd("help");

    const auto pages = storedEvents().mid(1);
    EXPECT_EQ(column(pages, "pi"), "home,help,help");
    EXPECT_EQ(column(pages, "du"), "1,7,2");
    EXPECT_EQ(column(pages, "rf"), ",home,-");
}

TEST(Events, TimedEventsPairByIdAndValues) {
    startOffline();
    configure([](auto &config) { config.maxParallelTimingEvents = 2; });
    const QVariantMap props{{"k", 1}};
    trackCustomEventBegin("a", QVariantList{1});
    support::advance(3);
    trackCustomEventBegin("a", QVariantList{1});
    trackCustomKeyValueEventBegin("b", props);
    trackCustomEventBegin("too many", {});
    support::advance(2);
    trackCustomEventEnd("too many", {});
    trackCustomEventEnd("a", QVariantList{2});
    trackCustomEventEnd("a", QVariantList{1});
    trackCustomKeyValueEventEnd("b", props);
    trackCustomKeyValueEventEnd("b", props);
    EXPECT_EQ(column(storedEvents(), "ei"), ",a,b");
    EXPECT_EQ(column(storedEvents(), "du"), ",5,2");
}

// Sessions

TEST(Sessions, EndAfterIdlenessOrAtMidnight) {
    const auto sessions = [] { return column(storedEvents(), "et").split(',').count("2"); };
    startOffline();
    support::advance(100);
    trackError("idleness alone ends nothing");
    support::advance(29);
    startNewSession();
    EXPECT_EQ(sessions(), 1);
    support::advance(30);
    startNewSession();
    EXPECT_EQ(sessions(), 2);
    stopSession();
    startNewSession();
    EXPECT_EQ(sessions(), 3);

    reportQQ("123");
    platform::setClockDate(QDateTime(kNoon.date(), QTime(23, 59, 59)));
    trackError("late");
    support::advance(1);
    trackError("early");
    const auto events = storedEvents().last(4);
    EXPECT_EQ(column(events, "et"), "3,2,1001,3");
    EXPECT_NE(events[0].value("si"), events[1].value("si"));
    EXPECT_EQ(events[1].value("si"), events[3].value("si"));
}

TEST(Sessions, LimitRestartsWithEach) {
    configure([](auto &config) { config.maxSessionStatReportCount = 2; });
    startOffline();
    trackCustomEvent("kept", {});
    trackCustomEvent("dropped", {});
    platform::setClockDate(kNoon.addDays(1));
    trackCustomEvent("next", {});
    EXPECT_EQ(column(storedEvents(), "ei"), ",kept,,next");
}

TEST(Sessions, EventsBeforeTheStartAreHeld) {
    prepare("none");
    for (int i = 0; i < 130; ++i) {
        trackDirectPageViewBegin(QString::number(i));
        trackDirectPageViewEnd(QString::number(i));
    }
    support::settle();
    EXPECT_FALSE(QFile::exists(Database::path()));
    startWithAppkey("KEY");
    trackError("after");
    const auto events = storedEvents();
    ASSERT_EQ(events.size(), 129);
    EXPECT_EQ(events[127].value("pi"), "126");
    EXPECT_EQ(events[128].value("er"), "after");
}

TEST(Sessions, TooOldAModuleSwitchesItselfOff) {
    prepare("none");
    EXPECT_TRUE(startWithAppkey("KEY", "1.4.6"));
    EXPECT_EQ(storedEvents().size(), 1);
    EXPECT_FALSE(startWithAppkey("KEY", "1.10"));
    trackError("e");
    EXPECT_EQ(storedEvents().size(), 1);
}

// Strategies

TEST(Strategy, DecidesByNetwork) {
    enum Fate { Sent, Stored, Dropped };
    const struct {
        int strategy;
        const char *network;
        Fate fate;
        bool smart = false;
        bool realTime = false;
    } cases[] = {{1, "cellular", Sent},    {1, "none", Stored},
                 {2, "wifi", Stored},      {3, "wifi", Stored},
                 {3, "wifi", Sent, true},  {3, "cellular", Stored, true},
                 {4, "wifi", Sent},        {4, "cellular", Stored},
                 {6, "cellular", Stored},  {7, "wifi", Sent},
                 {7, "none", Dropped},     {7, "cellular", Dropped, true},
                 {8, "cellular", Dropped}, {7, "cellular", Sent, false, true}};
    const Service service;
    startWithStrategy(1, "none");
    const support::LogCapture log;
    int sent = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(&row - cases);
        configure([&](auto &config) {
            config.reportStrategy = ReportStrategy(row.strategy);
            config.smartReporting = row.smart;
            config.debugEnable = true;
        });
        support::setNetwork(row.network);
        const QString id = QString::number(&row - cases);
        trackCustomEvent(id, {}, {.isRealTime = row.realTime});
        EXPECT_EQ(query("select status from events"),
                  row.fate == Stored ? Database::Rows{{1}} : Database::Rows());
        if (row.fate == Dropped)
            continue;
        // Each case finds the store empty, and the service with nothing but what was due.
        support::setNetwork("wifi");
        commitCachedStats(-1);
        ++sent;
        ASSERT_TRUE(support::waitUntil(
            [&] { return log.lines().filter("Send stat request success").size() >= sent; }));
        EXPECT_EQ(service.events().value(sent - 1).value("ei"), id);
    }
}

TEST(Strategy, FailedEventIsStoredAndLeavesWithTheNext) {
    Service service;
    service.reply(R"({"ret":-1})");
    startWithStrategy(1, "wifi");
    trackCustomEvent("first", {});
    ASSERT_TRUE(support::waitUntil([] { return storedEvents().size() == 1; }));
    service.reply(R"({"ret":0})");
    trackCustomEvent("second", {});
    ASSERT_TRUE(service.waitForEvents(3));
    EXPECT_EQ(column(service.events(), "ei"), "first,first,second");
    EXPECT_EQ(service.batches().size(), 2);
}

TEST(Strategy, BatchLeavesWhenFull) {
    const Service service;
    startWithStrategy(2, "cellular");
    configure([](auto &config) { config.minBatchReportCount = 3; });
    for (const char *id : {"a", "b", "c"}) {
        trackCustomEvent(id, {});
        support::settle();
    }
    ASSERT_TRUE(service.waitForEvents(3));
    EXPECT_EQ(service.batches().size(), 1);
}

TEST(Strategy, PeriodLeavesOnceADay) {
    const Service service;
    startWithStrategy(5, "cellular");
    trackCustomEvent("a", {});
    support::advance(1440 * 60 - 1);
    trackCustomEvent("b", {});
    support::advance(1);
    EXPECT_EQ(WXMetricsStore::getInstance().storedEventCount(), 3u);
    trackCustomEvent("c", {});
    ASSERT_TRUE(service.waitForEvents(4));
    EXPECT_EQ(column(service.events(), "ei"), "a,,b,c");
    EXPECT_EQ(service.batches().size(), 1);
}

// Launches

TEST(Launches, NothingIsLostToAKillOrAQuit) {
    Service service;
    const auto stall = [&] {
        service.http.answer("/mstat/report", {.fault = support::LoopbackService::Fault::Stall});
    };
    const auto quitting = [&] {
        stall();
        startWithStrategy(1, "wifi");
        trackCustomEvent("quit", {});
        ASSERT_TRUE(service.waitForEvents(1));
        platform::terminateApplication();
    };
    const auto killed = [&] {
        stall();
        startWithStrategy(1, "wifi");
        trackCustomEvent("killed", {});
        ASSERT_TRUE(service.waitForEvents(2));
        std::raise(SIGKILL);
    };
    ASSERT_EQ(support::inEarlierLaunch(quitting), 0);
    ASSERT_EQ(support::inEarlierLaunch(killed), 128 + SIGKILL);

    prepare("cellular");
    startWithAppkey("KEY");
    ASSERT_TRUE(service.waitForEvents(2));
    EXPECT_EQ(column(service.events().first(2), "ei"), "quit,killed");
    EXPECT_EQ(column(service.events().first(2), "idx"), "2,104");
}

struct QuitCase {
    /// Whether a session event waits in the store, so that the last event leaves with it.
    bool withBacklog;
    /// Whether the service answers while the application quits.
    bool answered;
};

class Quitting : public testing::TestWithParam<QuitCase> {};

// The report of going to the background is on its way when the quit comes. What the service has
// answered must not come again from the next launch, and what it has not must come once.
TEST_P(Quitting, NeitherLosesNorRepeatsWhatIsOnItsWay) {
    const auto [withBacklog, answered] = GetParam();
    const auto count = [](const QList<QVariantMap> &events, const QString &id) {
        return std::ranges::count_if(events, [&](const auto &event) { return event["ei"] == id; });
    };
    ASSERT_EQ(support::inEarlierLaunch([&] {
                  Service service;
                  prepare(withBacklog ? "none" : "wifi");
                  WeChatClient::registerApp(kAppId);
                  if (!withBacklog) {
                      ASSERT_TRUE(service.waitForEvents(1));
                  }
                  support::settle();
                  support::setNetwork("wifi");
                  service.http.answer(
                      "/mstat/report",
                      {.body = R"({"ret":0})", .fault = support::LoopbackService::Fault::Stall});
                  platform::setApplicationState(ApplicationState::Background);
                  ASSERT_TRUE(service.waitForEvents(2));
                  QObject observer;
                  if (answered) {
                      platform::observe(platform::kWillTerminate, &observer,
                                        [&](const auto &) { service.http.release(); });
                  }
                  platform::terminateApplication();
                  EXPECT_EQ(service.events().size(), 2);
                  EXPECT_EQ(count(service.events(), "onBackground_WX"), 1);
              }),
              0);

    const Service service;
    prepare("wifi");
    WeChatClient::registerApp(kAppId);
    const int kept = answered ? 0 : withBacklog ? 2 : 1;
    ASSERT_TRUE(service.waitForEvents(kept + 1));
    ASSERT_TRUE(support::waitUntil([] { return query("select 1 from events").isEmpty(); }));
    EXPECT_EQ(service.events().size(), kept + 1);
    EXPECT_EQ(count(service.events(), "onBackground_WX"), answered ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Launches, Quitting,
                         testing::Values(QuitCase{false, true}, QuitCase{true, true},
                                         QuitCase{false, false}, QuitCase{true, false}));

// The service's configuration

QVariantMap answerWith(const QByteArray &content, int version) {
    return parsed(R"({"cfg":{"1":{"m":"x","v":)" + QByteArray::number(version) + R"(,"c":)" +
                  content + "}}}");
}

TEST(OnlineConfig, ComesInAnAnswerAndOutlastsTheLaunch) {
    const auto first = [] {
        Service service;
        service.reply(R"({"ret":0,"cfg":{"1":{"c":{"rs":6},"v":3,"m":"x"},
                                         "2":{"c":{"motto":"it's"},"v":4,"m":"y"}}})");
        prepare("wifi");
        startWithAppkey("KEY");
        EXPECT_TRUE(support::waitUntil([] { return query("select 1 from config").size() == 2; }));
    };
    ASSERT_EQ(support::inEarlierLaunch(first), 0);
    startOffline();
    EXPECT_EQ(WXMetricsConfig::getInstance()->reportStrategy, ReportStrategy::Developer);
    EXPECT_EQ(WXMetricsConfig::getCustomProperty("motto"), "it's");
    EXPECT_EQ(WXMetricsConfig::getCustomProperty("other", 5), 5);
    EXPECT_EQ(platform::toJson(storedEvents().last().value("cfg")), R"({"1":{"v":3},"2":{"v":4}})");
}

TEST(OnlineConfig, OnlySoundNewerRecordsCount) {
    startOffline();
    auto &holder = WXMetricsDataConfigHolder::getInstance();
    holder.updateOnlineConfig(answerWith(R"({"rs":5})", 2));
    QVariantMap withMid = answerWith(R"({"rs":1})", 9);
    withMid.insert("mid", 1);
    for (const QVariantMap &ignored :
         {withMid, answerWith(R"({"rs":1})", 2), answerWith("[1]", 9), parsed(R"({"cfg":[1]})"),
          parsed(R"({"cfg":{"1":{"c":{"rs":1},"v":"9","m":"x"}}})"), answerWith(R"({"rs":0})", 3),
          answerWith(R"({"__HIBERNATE__":"1.4.5","__MTA_KILL__":{"sv":"1"}})", 4)})
        holder.updateOnlineConfig(ignored);
    EXPECT_EQ(WXMetricsConfig::getInstance()->reportStrategy, ReportStrategy::Period);

    holder.setConfig({ConfigType::Sdk, "{broken", "x", 9});
    EXPECT_EQ(column(storedEvents(), "et"), "2,3");

    holder.updateOnlineConfig(answerWith(R"({"__MTA_KILL__":{"md":"Quorbela1,1"}})", 5));
    trackError("forbidden");
    EXPECT_EQ(storedEvents().size(), 2);
    EXPECT_TRUE(WXMetricsConfig::getInstance()->statEnable);
    holder.updateOnlineConfig(answerWith(R"({"__HIBERNATE__":"1.4.6"})", 6));
    EXPECT_FALSE(WXMetricsConfig::getInstance()->statEnable);
}

TEST(OnlineConfig, SpeedTestStoresItsResults) {
    const support::LoopbackService listening;
    const int open = *platform::RawUrl(listening.url()).port();
    const int closed = *platform::RawUrl(support::LoopbackService::deadUrl()).port();
    startWithStrategy(6, "wifi");
    const QString targets = QString(";127.0.0.1,%1;;127.0.0.1,%2;a.invalid").arg(open).arg(closed);
    WXMetricsDataConfigHolder::getInstance().updateOnlineConfig(
        answerWith(R"({"__MTA_TEST_SPEED__":")" + targets.toUtf8() + R"("})", 1));
    ASSERT_TRUE(support::waitUntil([] { return !storedEvents().isEmpty(); }));

    const QVariantMap event = storedEvents().first();
    EXPECT_EQ(event.value("et"), 1004);
    EXPECT_EQ(event.value("cn"), "WIFI");
    EXPECT_EQ(event.value("sp"),
              QString(R"([{"dm":"127.0.0.1","pt":%1,"rip":"127.0.0.1","st":0,"tm":0,"ts":%2},)"
                      R"({"dm":"127.0.0.1","pt":%3,"st":-1},{"dm":"a.invalid","pt":80,"st":-1}])")
                  .arg(open)
                  .arg(kNoon.toSecsSinceEpoch())
                  .arg(closed));
}

TEST(OnlineConfig, SpeedTestGivesALookUpTenSeconds) {
    platform::freezeClock();
    const support::LoopbackService listening;
    QList<bool> connected;
    const auto probe = [&] {
        taSocket(listening.url().replace("127.0.0.1", "localhost"),
                 [&](const auto &result) { connected.append(result.connection.has_value()); });
    };
    probe();
    // One round starts the look-up; its answer would need another.
    QCoreApplication::sendPostedEvents();
    platform::advanceClock(10);
    probe();
    ASSERT_TRUE(support::waitUntil([&] { return connected.size() >= 2; }));
    EXPECT_EQ(connected, (QList<bool>{false, true}));
}

} // namespace
} // namespace wechat::metrics
