#include "log_service.h"

#include "analytics/config.h"
#include "analytics/core/internal.h"
#include "analytics/core/record_cache.h"
#include "analytics/core/session.h"
#include "platform/application/lifecycle.h"
#include "platform/storage/files.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/property_list.h"

#include <QFile>

#include <csignal>
#include <thread>

namespace analytics {
namespace {

using namespace std::chrono_literals;
using Events = ClientTest;
using Sessions = ClientTest;

QString cachePath() {
    return platform::cachesDirectory() + "/.com.example.host_rudorCache.plist";
}

TEST_F(Events, CountedEventsArriveInOrderFromAnyThreadAndTime) {
    Analytics::event("early");
    support::settle();
    launch();
    EXPECT_EQ(eventNames(lastUpload().entry), "early");

    Analytics::event("labelled", "标签", 3);
    std::thread([] { Analytics::event("long", 7'199'999ms); }).join();
    Analytics::event("too long", 7'200'000ms);
    Analytics::event("too short", "label", 0ms);
    Analytics::event(" \n");
    Analytics::event(QString(43, u'字'));
    Analytics::event(QString(128, 'x'));
    resign();
    Analytics::event("in background");
    support::settle();

    const auto entry = nextEntry();
    ASSERT_EQ(eventNames(entry), "in background,labelled,long," + std::string(128, 'x'));
    ASSERT_EQ(entry.instant_msgs.size(), 1u);
    EXPECT_EQ(entry.instant_msgs[0].id, entry.sessions.at(0).id);
    auto events = eventsOf(entry);
    EXPECT_EQ(events[1].properties["labelled"].string_value, "标签");
    EXPECT_EQ(events[1].acc, 3);
    EXPECT_EQ(events[1].ts, kStartSeconds * 1000);
    EXPECT_TRUE(events[2].properties["long"].__isset.string_value);
    EXPECT_EQ(events[2].duration, 7'199'999);
}

TEST_F(Events, AttributesAreLimitedCutAndChecked) {
    launch();
    const support::LogCapture log;
    QVariantMap many;
    for (int index = 0; index < 12; ++index)
        many.insert("A" + QString::number(index), "v");
    Analytics::event("many", many);
    Analytics::event("counted", many, 5);
    Analytics::event("cut", {{QString(43, u'字'), QString(86, u'字')}, {"number", 1}, {"Du", ""}},
                     20ms);
    Analytics::event("reserved", QVariantMap{{"du", "1"}});
    Analytics::event("none", QVariantMap());

    const auto entry = nextEntry();
    ASSERT_EQ(eventNames(entry), "many,counted,cut");
    auto events = eventsOf(entry);
    EXPECT_EQ(events[0].properties.size(), 10u);
    EXPECT_FALSE(events[0].__isset.acc);
    EXPECT_EQ(events[1].properties.size(), 11u);
    EXPECT_EQ(events[1].properties["__ct__"].string_value, "5");
    EXPECT_EQ(events[2].properties.size(), 2u);
    EXPECT_EQ(events[2].properties[QString(42, u'字').toStdString()].string_value.size(), 255u);
    EXPECT_EQ(events[2].duration, 20);
    EXPECT_TRUE(log.contains("keys and values must be string ,key's max length 128"));
    EXPECT_TRUE(log.contains("关键字id, ts, du"));
}

TEST_F(Events, AnEndFinishesTheLatestBegin) {
    launch();
    Analytics::beginEvent("overlong");
    support::advance(7200);
    Analytics::endEvent("overlong");

    Analytics::beginEvent("timed", "a");
    Analytics::beginEvent("keyed", "key", {{"k", "v"}});
    support::advance(2);
    Analytics::beginEvent("timed", "a");
    support::advance(1);
    Analytics::endEvent("timed", "b");
    Analytics::endEventWithPrimarykey("keyed", "");
    for (int count = 0; count < 3; ++count) {
        Analytics::endEvent("timed", "a");
        Analytics::endEventWithPrimarykey("keyed", "key");
    }

    const auto entry = nextEntry();
    ASSERT_EQ(eventNames(entry), "timed,timed,keyed");
    auto events = eventsOf(entry);
    EXPECT_EQ(events[0].duration, 1000);
    EXPECT_EQ(events[0].acc, 0);
    EXPECT_EQ(events[1].duration, 3000);
    EXPECT_EQ(events[2].duration, 3000);
    EXPECT_EQ(events[2].properties["k"].string_value, "v");
}

TEST_F(Events, AtMostFiveThousandInEightHoursCountingThoseSent) {
    launch();
    for (int count = 0; count < 4999; ++count)
        Analytics::event("e");
    EXPECT_EQ(eventsOf(nextEntry()).size(), 4999u);

    support::advance(8 * kHour);
    Analytics::event("last", QVariantMap{{"k", "v"}});
    Analytics::event("dropped");
    EXPECT_EQ(eventNames(nextEntry()), "last");

    support::advance(1);
    Analytics::event("next period");
    EXPECT_EQ(eventNames(nextEntry()), "next period");
}

TEST_F(Events, AreLoggedOnlyWhileTheSwitchIsOn) {
    launch();
    const support::LogCapture log;
    Analytics::event("quiet");
    support::settle();
    EXPECT_TRUE(log.lines().isEmpty());

    Analytics::setLogEnabled(true);
    Analytics::event("e", "l", 5ms);
    Analytics::event("k", QVariantMap{{"a", "b"}}, 6ms);
    support::advance(2);
    const QString id = QString::fromStdString(nextEntry().sessions.at(0).id);
    EXPECT_EQ(
        log.lines().mid(0, 4),
        (QStringList{"RDLOG: event: session_id=" + id + ", event=e, label=l, du=5",
                     "RDLOG: ekv: session_id=" + id + R"(, id=k, duration=6,values={"a":"b"})",
                     "RDLOG: session: session_id=" + id + ", duration=2.000000",
                     "RDLOG: session end:" + id}));
}

TEST_F(Sessions, CarryTheirPagesAndTheLocationOnce) {
    launch();
    Analytics::setLatitude(39.9, 116.4);
    Analytics::setLocation({0, 1});
    Analytics::logPageView("known", 12);
    Analytics::logPageView("no time", 0);
    Analytics::beginLogPageView("glimpsed");
    Analytics::beginLogPageView("read");
    support::advance(0.75);
    Analytics::endLogPageView("glimpsed");
    support::advance(2);
    Analytics::endLogPageView("read");
    Analytics::endLogPageView("glimpsed");

    const backend::Session first = nextEntry().sessions.at(0);
    EXPECT_EQ(first.start_time, kStartSeconds * 1000);
    EXPECT_EQ(first.end_time, kStartSeconds * 1000 + 2750);
    EXPECT_EQ(first.duration, 2750);
    ASSERT_EQ(first.pages.size(), 2u);
    EXPECT_EQ(first.pages[0].duration, 12'000);
    EXPECT_EQ(first.pages[1].page_name, "read");
    EXPECT_EQ(first.pages[1].duration, 2000);
    EXPECT_EQ(first.locations.at(0).lat, 39.9);
    EXPECT_EQ(first.locations.at(0).lng, 116.4);
    EXPECT_EQ(first.locations.at(0).ts, kStartSeconds * 1000);

    support::advance(9000);
    const backend::Session second = nextEntry().sessions.at(0);
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.duration, 3'600'000);
    EXPECT_FALSE(second.__isset.pages || second.__isset.locations);
}

TEST_F(Sessions, OneThatEndsAsTheNextBeginsKeepsItsId) {
    launch();
    Analytics::event("e");
    support::settle();
    platform::setApplicationState(platform::ApplicationState::Inactive);
    activate();
    const auto entry = lastUpload().entry;
    EXPECT_EQ(entry.sessions.at(0).id, entry.instant_msgs.at(0).id);
}

TEST_F(Sessions, QuittingKeepsTheOpenSessionOnce) {
    // With or without work in the background, and in a window that never had the focus.
    for (const int variant : {0, 1, 2}) {
        ASSERT_EQ(0, support::inEarlierLaunch([&] {
                      support::setNetwork("none");
                      Analytics::setBackgroundTaskEnabled(variant != 1);
                      Analytics::startWithAppkey(kAppKey);
                      if (variant != 2)
                          activate();
                      support::advance(5);
                      Analytics::event(QString::number(variant));
                      platform::terminateApplication();
                  }));
    }
    launch();
    const auto entry = lastUpload().entry;
    EXPECT_EQ(eventNames(entry), "0,1,2");
    ASSERT_EQ(entry.sessions.size(), 3u);
    EXPECT_EQ(entry.sessions[2].duration, 5000);
    EXPECT_FALSE(QFile::exists(cachePath()));
}

TEST_F(Sessions, ADamagedCacheCostsOnlyWhatIsDamaged) {
    launch();
    Analytics::event("counted");
    Analytics::event("keyed", QVariantMap{{"k", "v"}});
    resign();
    auto body =
        platform::parsePropertyList(*platform::readFile(cachePath()))->toMap()["body"].toMap();
    ASSERT_EQ(body.keys(), (QStringList{"ekv", "event", "terminate"}));
    const auto event = platform::unarchive(body["event"].toByteArray(), {"EventRecord"})
                           ->toList()[0]
                           .value<platform::ArchivedObject>();
    EXPECT_EQ(event.value("self.event_id"), "counted");
    EXPECT_EQ(event.value("self.type"), "event");

    body["event"] = body["event"].toByteArray().chopped(9);
    body["error"] = body["terminate"];
    ASSERT_TRUE(platform::writePropertyList(cachePath(), QVariantMap{{"body", body}}));
    auto entry = nextEntry();
    EXPECT_EQ(eventNames(entry), "keyed");
    EXPECT_EQ(entry.sessions.size(), 1u);

    resign();
    ASSERT_TRUE(platform::writeFile(cachePath(), "<plist><dict><key>bo"));
    activate();
    EXPECT_EQ(nextEntry().sessions.size(), 1u);
}

TEST_F(Sessions, TheCacheFileHoldsWhatIsUnsentOnceAndNothingSent) {
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    launch();
    Analytics::event("held");
    support::settle();
    ASSERT_TRUE(core.archiveCacheToFile());
    ASSERT_TRUE(core.archiveCacheToFile());
    EXPECT_EQ(readRecordCache(cachePath()).events.size(), 1);
    resign();
    // Now the file alone has it.
    ASSERT_TRUE(core.archiveCacheToFile());
    activate();
    EXPECT_EQ(eventNames(lastUpload().entry), "held");

    Analytics::event("sent");
    support::settle();
    ASSERT_TRUE(core.archiveCacheToFile());
    core.generateEnvelopeFile();
    EXPECT_FALSE(QFile::exists(cachePath()));
    ASSERT_TRUE(core.archiveCacheToFile());
    EXPECT_FALSE(QFile::exists(cachePath()));
}

// A kill right after a write of the cache file, or right after the envelope that took its records,
// leaves each record to the next launch once.
TEST_F(Sessions, AKillAfterTheCacheIsWrittenOrSentOnLosesAndRepeatsNothing) {
    for (const bool enveloped : {false, true}) {
        const int status = support::inEarlierLaunch([&] {
            support::setNetwork("none");
            Analytics::startWithAppkey(kAppKey);
            activate();
            Analytics::event(enveloped ? "enveloped" : "cached");
            support::settle();
            AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
            EXPECT_TRUE(core.archiveCacheToFile());
            EXPECT_TRUE(core.archiveCacheToFile());
            if (enveloped)
                core.generateEnvelopeFile();
            std::raise(SIGKILL);
        });
        // A later launch passes over the earlier ones, which then answer 0.
        if (status != 0) {
            ASSERT_EQ(status, 128 + SIGKILL);
        }
    }
    launch();
    QStringList sent;
    for (const auto &request : m_primary.requests()) {
        if (const std::string names = eventNames(openEnvelope(request.body).entry); !names.empty())
            sent << QString::fromStdString(names);
    }
    EXPECT_EQ(sent.join(';'), "cached,enveloped");
}

TEST_F(Sessions, RecordsSurviveACacheThatCannotBeWritten) {
    launch();
    Analytics::event("kept");
    {
        const support::FullDisk full;
        resign();
    }
    EXPECT_EQ(eventNames(nextEntry()), "kept");
}

TEST_F(Sessions, AChangeOfUserSplitsTheOpenSession) {
    launch();
    Analytics::event("anonymous");
    Analytics::profileSignInWithPUID(QString(65, 'u'));
    Analytics::profileSignInWithPUID("u", QString(33, 'p'));
    Analytics::profileSignOff();
    support::settle();
    EXPECT_TRUE(waitingEnvelopes().isEmpty());

    const QString user(64, u'字');
    Analytics::profileSignInWithPUID(user);
    Analytics::event("signed in");
    Analytics::profileSignInWithPUID(user, " ");
    // In the same millisecond, so this envelope's name is taken.
    Analytics::profileSignOff();
    resign();
    ASSERT_EQ(waitingEnvelopes(),
              (QStringList{"1800000000000_envelope.log", "1800000000001_envelope.log"}));
    activate();

    const auto before = openEnvelope(m_primary.requests().at(1).body).entry;
    const auto after = lastUpload().entry;
    EXPECT_EQ(eventNames(before), "anonymous");
    EXPECT_FALSE(before.__isset.active_user);
    EXPECT_EQ(eventNames(after), "signed in");
    EXPECT_EQ(after.active_user.provider, "_adhoc");
    EXPECT_EQ(after.active_user.puid, user.toStdString());
    EXPECT_NE(before.sessions.at(0).id, after.sessions.at(0).id);
    EXPECT_FALSE(nextEntry().__isset.active_user);
}

TEST_F(Sessions, OnlyTheProfileCallsNameAnEmptyProviderAdHoc) {
    launch();
    AnalyticsSession::signInPUID("plain", "");
    support::settle();
    EXPECT_EQ(AnalyticsConfig::text(key::kProfileProvider), "");
    AnalyticsSession::profileSignInPUID("profile", "");
    support::settle();
    EXPECT_EQ(AnalyticsConfig::text(key::kProfileProvider), "_adhoc");
}

TEST_F(Sessions, SigningInAfterTheSessionHasEndedAddsNone) {
    launch();
    resign();
    Analytics::profileSignInWithPUID("user", "site");
    const auto entry = nextEntry();
    EXPECT_EQ(entry.sessions.size(), 1u);
    EXPECT_EQ(entry.active_user.provider, "site");
}

} // namespace
} // namespace analytics
