#include "log_service.h"

#include "analytics/core/internal.h"
#include "analytics/core/session.h"
#include "analytics/game_analytics.h"

namespace analytics {
namespace {

using Game = AnalyticsGameAnalytics;
using Core = ClientTest;

class Games : public ClientTest {
protected:
    // Without a network the records stay where they can be seen.
    Games() {
        support::setNetwork("none");
        launch();
    }

    static QList<EkvRecord> recorded() {
        support::settle();
        return AnalyticsInternal::sharedInstance().records().ekv;
    }

    static qint64 durationOf(const std::optional<QString> &level) {
        Game::finishLevel(level);
        return recorded().last().values["duration"].toLongLong();
    }
};

TEST_F(Games, ALevelCountsEachActiveStretchOnce) {
    Game::startLevel("1");
    support::advance(5);
    resign();
    support::advance(100);
    Game::pauseLevel("1");
    Game::resumeLevel("1");
    support::advance(100);
    activate();
    support::advance(3);
    Game::resumeLevel("1");
    Game::pauseLevel("1");
    support::advance(100);
    Game::resumeLevel("1");
    support::advance(1);
    EXPECT_EQ(durationOf(std::nullopt), 9000);
    EXPECT_EQ(recorded().last().values["status"], "1");
}

TEST_F(Games, CleaningForgetsTheLevelsAndTheBeginTimeButNotTheLastOne) {
    Game::startLevel("1");
    Game::setLevelBeginTime(1000);
    Game::setLastLevelBeginTime(500);
    support::advance(5);
    Game::clean();
    EXPECT_EQ(durationOf("1"), 0);
    EXPECT_EQ(Game::levelBeginTime(), 0);
    EXPECT_EQ(Game::lastLevelBeginTime(), 500);
}

TEST_F(Games, OnlyOneLevelRunsAtATime) {
    Game::startLevel("1");
    support::advance(1);
    Game::startLevel("2");
    support::advance(2);
    Game::startLevel("2");
    support::advance(4);
    Game::resumeLevel("1");
    support::advance(8);
    EXPECT_EQ(durationOf("1"), 9000);

    Game::startLevel("2");
    support::advance(16);
    EXPECT_EQ(durationOf("2"), 16'000);

    Game::failLevel("unknown");
    Game::failLevel(" \t");
    EXPECT_EQ(recorded().last().values,
              (QVariantMap{{"level", "unknown"}, {"status", "-1"}, {"duration", 0}}));
}

TEST_F(Games, MoneyIsCountedInHundredths) {
    Game::pay(0.009, 1, 1);
    Game::pay(0, 1, "sword", 1, 1);
    Game::buy("sword", 0, 1);
    Game::use("sword", 1, qQNaN());
    Game::bonus(-1, 1);
    Game::bonus(" ", 1, 1, 1);
    EXPECT_TRUE(recorded().isEmpty());

    Game::pay(1.5, 2, "sword", 2, 1.25);
    Game::setUserLevelId(7);
    Game::startLevel("cave");
    Game::bonus("gem", 1, 0.5, 3);
    Game::use("gem", 1, 0.5);

    const QVariantMap gem{
        {"coin", 50.0}, {"item", "gem"}, {"amount", 1}, {"user_level", "7"}, {"level", "cave"}};
    const QList<std::pair<QString, QVariantMap>> expected{
        {"pay", {{"cash", 150}, {"source", 2}, {"coin", 250}}},
        {"buy", {{"coin", 250.0}, {"item", "sword"}, {"amount", 2}}},
        {"level", {{"level", "cave"}, {"status", "0"}, {"user_level", "7"}}},
        {"bonus", {{"coin", 50}, {"bonus_source", 3}, {"user_level", "7"}, {"level", "cave"}}},
        {"buy", gem},
        {"use", gem}};
    QList<std::pair<QString, QVariantMap>> actual;
    for (const EkvRecord &record : recorded())
        actual.append({record.id, record.values});
    EXPECT_EQ(actual, expected);
}

TEST_F(Games, RecordsNeverReachTheWire) {
    Game::startLevel("1");
    support::setNetwork("wifi");
    const backend::InstantMsg message = nextEntry().instant_msgs.at(0);
    EXPECT_TRUE(message.__isset.events && message.events.empty());
    EXPECT_FALSE(message.__isset.game_events);
}

TEST_F(Games, ALevelsTimeIsReadWithoutEndingItAndItsEndForgetsIt) {
    Game::startLevel("1");
    support::advance(2);
    EXPECT_EQ(Game::calculateLevelDuration("1"), 2000);
    support::advance(1);
    Game::updateLevelDuration();
    EXPECT_EQ(Game::calculateLevelDuration("1"), 3000);
    EXPECT_EQ(Game::calculateLevelDuration("none"), 0);

    Game::setUserLevelId(4);
    QVariantMap attributes;
    Game::setUserLevelIfNeeded(attributes);
    Game::setGameLevelIfNeeded(attributes);
    EXPECT_EQ(attributes, (QVariantMap{{"user_level", "4"}, {"level", "1"}}));

    Game::levelFinish("1", false);
    EXPECT_EQ(recorded().last().values["status"], "-1");
    EXPECT_EQ(recorded().last().values["duration"].toLongLong(), 3000);
    EXPECT_EQ(Game::calculateLevelDuration("1"), 0);
}

TEST_F(Games, TheCoreDropsMessagesAndSessionsAndAddsAMinuteOfUseOnRequest) {
    Game::startLevel("1");
    ASSERT_FALSE(recorded().isEmpty());
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    core.removeInstanceMsgs();
    EXPECT_TRUE(core.records().ekv.isEmpty());
    core.buildDummySession();
    ASSERT_FALSE(core.records().terminates.isEmpty());
    EXPECT_EQ(core.records().terminates.last().duration, 60);
    EXPECT_EQ(core.records().terminates.last().session_id,
              AnalyticsSession::sharedInstance().sessionID());
    core.removeSessions();
    EXPECT_TRUE(core.records().isEmpty());
}

TEST_F(Core, TakesARecordAsideUntilASessionRunsAndTimesOneAsItWasGiven) {
    support::setNetwork("none");
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    Records &aside = core.arrayWithEventType();
    EXPECT_NE(&aside, &core.records());
    core.addEvent(EventRecord{.event_id = "early"}, aside);
    EXPECT_TRUE(core.records().isEmpty());

    launch();
    ASSERT_EQ(&core.arrayWithEventType(), &core.records());
    EXPECT_EQ(core.records().events.value(0).event_id, "early");
    const QString session = AnalyticsSession::sharedInstance().sessionID();
    EXPECT_EQ(AnalyticsInternal::setEventSessionID(EventRecord{.event_id = "named"}).session_id,
              session);

    // Called directly, the timed steps keep the session that the record names.
    EventRecord timed{.event_id = "timed"};
    timed.session_id = "earlier";
    core.eventBegin(timed);
    support::advance(2);
    core.eventEnd(EventRecord{.event_id = "timed"});
    support::settle();
    const EventRecord ended = core.records().events.last();
    EXPECT_EQ(ended.event_id, "timed");
    EXPECT_EQ(ended.session_id, "earlier");
    EXPECT_EQ(ended.du, 2000);
    core.ekvBegin(EkvRecord{.id = "keyed"});
    core.ekvEnd(EkvRecord{.id = "keyed"});
    EXPECT_TRUE(core.records().ekv.isEmpty());
}

} // namespace
} // namespace analytics
