#include "fixture.h"

#include "platform/application/lifecycle.h"
#include "platform/data/compression.h"
#include "platform/data/json.h"
#include "platform/storage/files.h"
#include "platform/storage/sqlite.h"
#include "weibo/statistics/record_manager.h"

namespace weibo {
namespace {

using Manager = WBStatisticsRecordManager;

class Statistics : public ClientTest {
protected:
    static QString databasePath() { return platform::cachesDirectory() + "/WBStatistics.db"; }

    static QVariantList storedTypes() {
        support::settle();
        auto database = platform::SqliteDatabase::open(databasePath());
        const auto rows = database->execute("select type from statistics_records");
        QVariantList types;
        for (const auto &row : rows.value())
            types += row;
        return types;
    }

    static void start() {
        registerWithAid();
        WeiboClient::setStatisticsEnabled(true);
    }

    QVariantMap lastUpload() const {
        const QByteArray body = platform::decompress(service.requests(path).last().body).value();
        return platform::parseJson(body).value().toMap();
    }

    const QString path = "/2/proxy/sdk/statistic.json";
};

TEST_F(Statistics, UploadsOnceAndDeletesOnlyWhatItSent) {
    service.answer(path,
                   {.body = R"({"result":"OK"})", .fault = support::LoopbackService::Fault::Stall});
    start();
    const QString time = QString::number(qint64(platform::now()));
    WeiboClient::beginLogPageView("home");
    WeiboClient::event("tap", {}, QVariantMap{{"a", 1}, {"b", "x"}});
    support::advance(2);
    WeiboClient::forceUploadRecords();
    ASSERT_TRUE(service.waitForRequests(1, path));
    WeiboClient::endLogPageView("home");
    WeiboClient::forceUploadRecords();
    support::settle();
    service.release();
    ASSERT_TRUE(support::waitUntil([] { return Manager::lastUploadSuccessTimestamp() > 0; }));

    const QVariantMap body = lastUpload();
    EXPECT_EQ(service.requests(path).size(), 1);
    EXPECT_EQ(
        body["content"].toStringList(),
        QStringList(R"({"event_id":"tap","extend":"a:1|b:x","time":)" + time + R"(,"type":3})"));
    EXPECT_EQ(body["sign"].toString(),
              signatureOf("AIDKEYpvkh3927tn0xq5re" + body["time"].toString()));
    EXPECT_EQ(storedTypes(), QVariantList{2});
    EXPECT_FALSE(Manager::canUpload(platform::now() + 29));
    EXPECT_TRUE(Manager::canUpload(platform::now() + 31));
}

TEST_F(Statistics, KeepsRecordsThroughARefusalAndARestartEvenWhenOff) {
    ASSERT_EQ(support::inEarlierLaunch([] {
                  registerWithAid();
                  platform::terminateApplication();
              }),
              0);
    platform::setClockDate(QDateTime::currentDateTime());
    service.answer(path, {.body = R"({"result":"ok"})"});
    WeiboClient::setStatisticsLogEnabled(true);
    const support::LogCapture log;
    registerWithAid();
    EXPECT_FALSE(Manager::sharedManager());
    support::advance(91);
    ASSERT_TRUE(support::waitUntil([&] { return log.contains("did receive response"); }));
    EXPECT_EQ(lastUpload()["length"].toInt(), 1);
    EXPECT_EQ(storedTypes(), QVariantList{1});
}

TEST_F(Statistics, BuffersTenRecordsAndReplacesADamagedFile) {
    ASSERT_TRUE(platform::writeFile(databasePath(), QByteArray(4096, 'x')));
    start();
    for (int index = 0; index < 10; ++index)
        WeiboClient::event(QString::number(index));
    EXPECT_EQ(storedTypes().size(), 0);
    WeiboClient::event("eleventh");
    EXPECT_EQ(storedTypes().size(), 10);
}

TEST_F(Statistics, SendsOnlyTheLastDayAtTheChosenFrequency) {
    start();
    const double now = platform::now();
    WBDBObjectStore::sharedStore().addObjects({{.time = now - 86400}, {.time = now - 86000}});
    WeiboClient::setUploadFrequecy(29);
    EXPECT_EQ(Manager::uploadFrequency(), 90);
    WeiboClient::setUploadFrequecy(30);
    support::advance(31);
    ASSERT_TRUE(service.waitForRequests(1, path));
    EXPECT_EQ(lastUpload()["length"].toInt(), 1);
}

} // namespace
} // namespace weibo
