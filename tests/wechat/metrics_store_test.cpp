#include "stand_ins.h"

#include "platform/application/bundle.h"
#include "platform/clock.h"
#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/dispatcher.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace wechat::metrics {
namespace {

WXMetricsStore &store() {
    return WXMetricsStore::getInstance();
}

EventPointer custom(const QString &id, quint32 ts = 1, const QVariantList &args = {}) {
    const auto event = std::make_shared<WXMetricsCustomEvent>();
    event->eventID = id;
    event->ts = ts;
    event->args = args;
    return event;
}

void storeMany(int count) {
    for (int i = 0; i < count; ++i)
        store().storeEvent(custom(QString::number(i)), false);
}

/// Waits until `count` batches have been answered and no other is on its way.
bool waitForBatches(const Service &service, int count) {
    return service.http.waitForRequests(count) && support::waitUntil([] {
               return query("select 1 from events where status = 2").isEmpty();
           });
}

TEST(Wire, BodyIsCompressedFrom256Bytes) {
    const auto small = reportRequest({R"({"a":1})"});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->body.toHex(), "d3e0c12e1bacf81a3d");
    EXPECT_EQ(small->headers.value("Content-Type"), "json");
    EXPECT_EQ(reportRequest({filler(253)})->headers.value("Content-Encoding"), "rc4");

    const auto large = reportRequest({filler(126), filler(127)});
    ASSERT_TRUE(large);
    EXPECT_EQ(large->headers.value("Content-Encoding"), "rc4,gzip");
    const QByteArray body = ChiperRC4(large->body);
    EXPECT_EQ(body.first(6).toHex(), "000001001f8b");
    EXPECT_EQ(platform::decompress(body.mid(4)),
              ("[" + filler(126) + "," + filler(127) + "]").toUtf8());

    support::set("wechat/metrics_cipher_key", "Key");
    EXPECT_EQ(ChiperRC4("Plaintext").toHex(), "bbf316e8d940af0ad3");
}

TEST(Wire, GzipAndItsReverse) {
    WXMetricsConfig::update([](auto &config) { config.debugEnable = true; });
    const support::LogCapture log;
    const QByteArray plain = "hello, hello, hello";
    QByteArray out = "untouched";
    EXPECT_EQ(GZip({}, &out), -1);
    EXPECT_EQ(GZip(plain, nullptr), -1);
    EXPECT_EQ(out, "untouched");
    ASSERT_EQ(GZip(plain, &out), 0);
    EXPECT_EQ(platform::decompress(out), plain);

    const QByteArray gzipped =
        QByteArray::fromHex("1f8b0800000000000203cb48cdc9c9d751c840a2009fa1ca0913000000");
    for (const QByteArray &stream :
         {gzipped, QByteArray::fromHex("789ccb48cdc9c9d751c840a200442806d5")}) {
        out.clear();
        EXPECT_EQ(GUnzip(stream, &out), 0);
        EXPECT_EQ(out, plain);
    }
    QByteArray damaged = gzipped;
    damaged[12] = char(0xff);
    for (const QByteArray &stream : {damaged, gzipped.first(20), QByteArray("plain text")}) {
        out = "untouched";
        EXPECT_EQ(GUnzip(stream, &out), -1) << stream.toHex().constData();
        EXPECT_EQ(out, "untouched");
    }
    EXPECT_TRUE(log.contains("Gunzip failed with status == -3"));
    EXPECT_TRUE(log.contains("Gunzip failed with status == -5"));
}

TEST(Wire, OnlyRetZeroIsSuccess) {
    const QByteArray ok = R"({"ret":0})";
    const std::pair<support::LoopbackService::Reply, bool> cases[] = {
        {{.body = ok}, true},
        {{.body = R"({"ret":"0"})"}, true},
        {{.body = ChiperRC4(ok), .headers = {{"Content-Encoding", "RC4"}}}, true},
        {{.body = ChiperRC4(ok)}, false},
        {{.status = 500, .body = ok}, false},
        {{.body = R"({"ret":1})"}, false},
        {{.body = "{}"}, false},
        {{.body = "[0]"}, false},
        {{}, false}};
    Service service;
    for (const auto &[reply, accepted] : cases) {
        service.http.answer("/mstat/report", reply);
        const auto outcome = std::make_shared<std::atomic<int>>(-1);
        WXMetricsDispatcher::getInstance().sendEvent(*custom("e"), [=](bool r) { *outcome = r; });
        ASSERT_TRUE(support::waitUntil([&] { return *outcome >= 0; }));
        EXPECT_EQ(*outcome == 1, accepted) << reply.body.constData();
    }
}

TEST(Wire, AnExchangeThatWaitsTakesItsAnswerOffTheMainThread) {
    Service service;
    WXMetricsDispatcher &dispatcher = WXMetricsDispatcher::getInstance();
    platform::SerialQueue worker("test");
    const auto exchange = [&](QByteArray *out) {
        auto accepted = std::make_shared<std::atomic<int>>(-1);
        worker.post([&dispatcher, accepted, out] {
            *accepted = dispatcher.nsRequest(R"([{"a":1}])", out);
        });
        EXPECT_TRUE(support::waitUntil([&] { return *accepted >= 0; }));
        return *accepted == 1;
    };

    const QByteArray answer = R"({"ret":0,"cfg":1})";
    service.http.answer("/mstat/report",
                        {.body = ChiperRC4(answer), .headers = {{"Content-Encoding", "rc4"}}});
    QByteArray out = "stale";
    EXPECT_TRUE(exchange(&out));
    EXPECT_EQ(out, answer);
    EXPECT_EQ(service.batches(), (QList<QVariantList>{{QVariantMap{{"a", 1}}}}));

    service.reply(R"({"ret":1})");
    EXPECT_FALSE(exchange(&out));
    EXPECT_EQ(out, R"({"ret":1})");
    service.reply("busy", 503);
    EXPECT_FALSE(exchange(&out));
    EXPECT_EQ(out, "");

    // On the main thread, which would have to deliver the answer, it fails before sending.
    EXPECT_FALSE(dispatcher.nsRequest("[]", &out));
    EXPECT_EQ(service.http.requests().size(), 3);

    // A quit does not wait for the service.
    service.http.answer("/mstat/report",
                        {.body = "{}", .fault = support::LoopbackService::Fault::Stall});
    auto accepted = std::make_shared<std::atomic<int>>(-1);
    worker.post([&dispatcher, accepted] { *accepted = dispatcher.nsRequest("[]"); });
    ASSERT_TRUE(service.http.waitForRequests(4));
    dispatcher.close();
    EXPECT_TRUE(support::waitUntil([&] { return *accepted >= 0; }));
    EXPECT_EQ(*accepted, 0);
    service.http.release();
}

TEST(Wire, NothingIsSentWhenTheBodyCannotBeCompressed) {
    // In the launch below no compressor can start.
    qputenv("LD_PRELOAD", (QCoreApplication::applicationDirPath() + "/deflate_fault.so").toUtf8());
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    const int status = support::inEarlierLaunch([] {
        Service service;
        WXMetricsConfig::update([](auto &config) { config.debugEnable = true; });
        const support::LogCapture log;
        QList<int> outcomes;
        const auto send = [&](const QString &id) {
            WXMetricsDispatcher::getInstance().sendEvent(
                *custom(id), [&](bool accepted) { outcomes.append(accepted); });
            support::settle();
            ASSERT_TRUE(support::waitUntil([&] { return !outcomes.isEmpty(); }));
        };
        send(filler(300));
        EXPECT_EQ(outcomes.takeFirst(), 0);
        EXPECT_TRUE(log.contains("Failed to gzip data."));
        EXPECT_EQ(service.http.requests().size(), 0);
        send("small");
        EXPECT_EQ(outcomes.takeFirst(), 1);
        EXPECT_EQ(service.http.requests().size(), 1);
    });
    qunsetenv("LD_PRELOAD");
    EXPECT_EQ(status, 0);
}

TEST(Store, DropsWhatCannotBeReportedButKeepsLongErrors) {
    const auto error = std::make_shared<WXMetricsErrorEvent>();
    error->error = filler(10000);
    std::atomic<int> completions = 0;
    for (const EventPointer &event :
         {custom(filler(4097)), custom("bad", 1, {QDateTime()}), EventPointer(error)})
        store().storeEvent(event, false, [&] { ++completions; });
    EXPECT_EQ(column(storedEvents(), "et"), "3");
    EXPECT_EQ(completions, 3);
}

TEST(Store, ErasesTheOldestOnlyWhenFull) {
    WXMetricsConfig::update([](auto &config) { config.maxStoreEventCount = 3; });
    for (const auto &[id, ts] : {std::pair{"a", 1}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}})
        store().storeEvent(custom(id, ts), false);
    EXPECT_EQ(column(storedEvents(), "ei"), "c,d,e");
    EXPECT_EQ(store().storedEventCount(), 3u);
}

TEST(Store, SendsEverythingInBatches) {
    const Service service;
    storeMany(95);
    store().sendCachedEvents(WXMetricsStore::kAll);
    ASSERT_TRUE(waitForBatches(service, 4));
    QList<qsizetype> sizes;
    for (const QVariantList &batch : service.batches())
        sizes.append(batch.size());
    EXPECT_EQ(sizes, (QList<qsizetype>{30, 30, 30, 5}));
    EXPECT_TRUE(storedEvents().isEmpty());
}

TEST(Store, OverlappingRequestsShareNoRow) {
    const Service service;
    storeMany(100);
    store().sendCachedEvents(50);
    ASSERT_TRUE(waitForBatches(service, 4));
    QStringList ids = column(service.events(), "ei").split(',');
    EXPECT_EQ(ids.removeDuplicates(), 0);
    EXPECT_EQ(ids.size() + storedEvents().size(), 100);
}

TEST(Store, GivesUpAtTheThirdFailure) {
    Service service;
    service.reply("down", 503);
    storeMany(31);
    const Database::Rows expected[] = {{{0, 1}, {1, 30}}, {{0, 1}, {2, 30}}, {{0, 1}}};
    for (int round = 0; round < 3; ++round) {
        store().sendCachedEvents(WXMetricsStore::kAll);
        ASSERT_TRUE(waitForBatches(service, round + 1));
        EXPECT_EQ(query("select send_count, count(*) from events group by 1"), expected[round]);
    }
    EXPECT_EQ(service.batches().size(), 3);
}

TEST(Store, FailedBatchCountsOnceEvenIfItsRowNeedsASecondPass) {
    Service service;
    service.reply("down", 503);
    storeMany(1);
    query("create table refusals(n)");
    query("create trigger refuse_once before update of send_count on events "
          "when not exists (select 1 from refusals) "
          "begin insert into refusals values(1); select raise(fail, 'refused'); end");
    store().sendCachedEvents(WXMetricsStore::kAll);
    ASSERT_TRUE(waitForBatches(service, 1));
    EXPECT_EQ(query("select n from refusals").size(), 1);
    EXPECT_EQ(query("select status, send_count from events"), (Database::Rows{{1, 1}}));
}

TEST(Store, BatchStepsWorkAlone) {
    storeMany(3);
    support::settle();
    const QList<WXMetricsStoreEvent> batch = store().loadCachedEvents();
    ASSERT_EQ(batch.size(), 3);
    store().updateEvents(batch.first(2), EventStatus::Sending);
    EXPECT_EQ(query("select status from events order by event_id"),
              (Database::Rows{{2}, {2}, {1}}));
    EXPECT_EQ(store().storedEventCount(), 1u);

    store().updateSendFailedEvents(batch.first(1));
    EXPECT_EQ(query("select status, send_count from events order by event_id limit 1"),
              (Database::Rows{{1, 1}}));
    bool done = false;
    store().deleteEvents(batch.mid(1), [&] { done = true; });
    EXPECT_EQ(column(storedEvents(), "ei"), "0");
    EXPECT_TRUE(done);

    EXPECT_TRUE(store().updateDatabase("update events set send_count = ?", {"7'; drop table"}));
    EXPECT_EQ(query("select send_count from events"), (Database::Rows{{"7'; drop table"}}));
    EXPECT_FALSE(store().updateDatabase("update nowhere set x = 1"));
}

TEST(Store, StartsAfreshFromADamagedFileAndHidesTheLegacyOne) {
    const QString documents = platform::documentsDirectory();
    ASSERT_TRUE(platform::writeFile(Database::path(), QByteArray(5000, 'x')));
    ASSERT_TRUE(platform::writeFile(documents + "/wechat_metrics.db", "new"));
    ASSERT_TRUE(platform::writeFile(documents + "/.wechat_metrics.db", "old"));
    storeMany(2);
    EXPECT_EQ(column(storedEvents(), "ei"), "0,1");
    EXPECT_EQ(platform::readFile(documents + "/.wechat_metrics.db").value(), "new");
    EXPECT_FALSE(QFile::exists(documents + "/wechat_metrics.db"));

    store().close();
    support::settle();
    QByteArray file = platform::readFile(Database::path()).value();
    ASSERT_TRUE(platform::writeFile(Database::path(), file.first(4096).leftJustified(file.size())));
    store().storeEvent(custom("after"), false);
    EXPECT_EQ(column(storedEvents(), "ei"), "after");
    EXPECT_EQ(store().storedEventCount(), 1u);
}

TEST(Store, TheTablesAreThereBeforeTheFirstEvent) {
    store();
    EXPECT_EQ(query("select name from sqlite_master where type = 'table' and name != "
                    "'sqlite_sequence' order by name"),
              (Database::Rows{{"config"}, {"events"}, {"user"}}));
    EXPECT_EQ(platform::UserDefaults::standard().integer("METRICS_SDK_DB_VER"), 1);

    store().deleteDB();
    EXPECT_FALSE(QFile::exists(Database::path()));
    ASSERT_TRUE(store().getDB());
    EXPECT_EQ(query("select count(*) from events"), (Database::Rows{{0}}));
}

TEST(Store, AnOldCopyThatCannotBeRemovedIsLoggedAndTheLegacyFileStays) {
    WXMetricsConfig::update([](auto &config) { config.debugEnable = true; });
    const support::LogCapture log;
    const QString documents = platform::documentsDirectory();
    ASSERT_TRUE(platform::writeFile(documents + "/wechat_metrics.db", "legacy"));
    // A folder with something in it cannot be removed as a file, by root either.
    ASSERT_TRUE(QDir().mkpath(documents + "/.wechat_metrics.db"));
    ASSERT_TRUE(platform::writeFile(documents + "/.wechat_metrics.db/inside", "x"));
    storeMany(1);
    EXPECT_EQ(column(storedEvents(), "ei"), "0");
    EXPECT_TRUE(log.contains("Delete database failed reason:"));
    EXPECT_TRUE(log.contains("Unable to move file:"));
    EXPECT_EQ(platform::readFile(documents + "/wechat_metrics.db"), "legacy");
}

TEST(Store, AFileThatCannotBeOpenedLosesOnlyTheEvent) {
    WXMetricsConfig::update([](auto &config) { config.debugEnable = true; });
    const support::LogCapture log;
    ASSERT_TRUE(QDir().mkpath(Database::path()));
    EXPECT_FALSE(store().getDB());
    EXPECT_FALSE(store().initDB());
    bool done = false;
    store().storeEvent(custom("lost"), false, [&] { done = true; });
    support::settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(store().getStoredEventsNum(), 0u);
    EXPECT_TRUE(log.contains("open sqlite db failed."));
    EXPECT_TRUE(log.contains("NULL database to init table."));
}

TEST(Store, ADamagedFileThatCannotBeMovedAsideIsLoggedAndKept) {
    WXMetricsConfig::update([](auto &config) { config.debugEnable = true; });
    const support::LogCapture log;
    const QByteArray damaged(5000, 'x');
    ASSERT_TRUE(platform::writeFile(Database::path(), damaged));
    // The name it would move to looks free, yet nothing can be put there: a root user too is
    // stopped by a folder that does not exist.
    ASSERT_TRUE(QFile::link(platform::documentsDirectory() + "/missing/folder",
                            Database::path() + ".damaged"));
    bool done = false;
    store().storeEvent(custom("lost"), false, [&] { done = true; });
    support::settle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.contains("Delete database failed reason:"));
    EXPECT_EQ(platform::readFile(Database::path()), damaged);
}

TEST(Wire, CurrentTimeHasMilliseconds) {
    platform::freezeClock();
    platform::setClockDate(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 67)));
    EXPECT_EQ(WXMetricsDispatcher::GetCurTime(), "2026/01/02 03:04:05:067");
}

TEST(Store, UserTypeFollowsDaysAndVersions) {
    // The quote and the length would both break a statement that was pasted together.
    const QString odd = "2'" + filler(2000);
    const auto launch = [](const QString &version, int day, int expectedType) {
        platform::freezeClock();
        platform::setClockDate(QDateTime(QDate(2024, 5, day), QTime(12, 0)));
        platform::setMainBundle({.identifier = "a.b", .shortVersion = version});
        EXPECT_EQ(WXMetricsHelper::getUser().userType, expectedType);
        EXPECT_EQ(query("select user_type, app_ver from user"),
                  (Database::Rows{{expectedType, version}}));
    };
    ASSERT_EQ(support::inEarlierLaunch([&] { launch("1", 1, 0); }), 0);
    ASSERT_EQ(support::inEarlierLaunch([&] { launch(odd, 1, 2); }), 0);
    ASSERT_EQ(support::inEarlierLaunch([&] { launch(odd, 2, 1); }), 0);
    launch("3", 3, 3);
    EXPECT_EQ(store().getMetricsSharedUDID(), WXMetricsHelper::getEnv().deviceid);
}

} // namespace
} // namespace wechat::metrics
