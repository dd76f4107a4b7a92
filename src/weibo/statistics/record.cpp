#include "weibo/statistics/record.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "weibo/json/codec.h"
#include "weibo/weibo_client.h"

namespace weibo {
namespace {

QString sql(const char *statement) {
    return QString(statement).arg(WBStatisticsRecord::tableName());
}

QString rowKey(const WBStatisticsRecord &record) {
    return record.rowID ? *record.rowID : record.uniqueID();
}

QVariantList columns(const WBStatisticsRecord &record) {
    const Text extra = record.userInfo ? JSONStringFromVariant(*record.userInfo) : std::nullopt;
    return {rowKey(record),
            qint64(record.recordType),
            record.time,
            record.aid.value_or(""),
            record.duration,
            record.pageID.value_or(""),
            record.eventID.value_or(""),
            extra.value_or("")};
}

} // namespace

WBStatisticsRecord WBStatisticsRecord::recordWithEventID(const Text &eventID, const Text &pageID,
                                                         const std::optional<QVariantMap> &userInfo,
                                                         Type recordType) {
    return {.aid = WeiboClient::getWeiboAid(),
            .eventID = eventID,
            .pageID = pageID,
            .userInfo = userInfo,
            .time = platform::now(),
            .recordType = recordType};
}

QString WBStatisticsRecord::uniqueID() const {
    return QString("%1_%2_%3_%4")
        .arg(eventID.value_or("(null)"), pageID.value_or("(null)"), QString::number(time, 'f', 6),
             QString::number(qint64(recordType)));
}

QString WBStatisticsRecord::description() const {
    return QString("<WBStatisticsRecord> eventID:'%1' pageID:'%2' userInfo:'%3' time:'%4' "
                   "duration:'%5' recordType:'%6'")
        .arg(eventID.value_or("(null)"), pageID.value_or("(null)"),
             userInfo ? parameterText(*userInfo) : "(null)",
             descriptionOf(QDateTime::fromMSecsSinceEpoch(qint64(time * 1000))),
             QString::number(duration, 'f', 6), QString::number(qint64(recordType)));
}

void WBStatisticsRecord::createTableIfNeeded(WBDatabase &database) {
    database.executeUpdate(sql(
        "CREATE TABLE if not exists %1 (uniqueID TEXT NOT NULL UNIQUE, type INTEGER NOT NULL, time "
        "DATE NOT NULL, aid TEXT, duration LONG, pageID TEXT, eventID TEXT, extendPara TEXT);"));
}

void WBStatisticsRecord::insertToDataBase(WBDatabase &database) const {
    database.executeUpdate(sql("INSERT INTO %1 (uniqueID, type, time,aid, duration, "
                               "pageID,eventID, extendPara) VALUES (?, ?, ? ,? ,? ,? ,? ,?)"),
                           columns(*this));
}

void WBStatisticsRecord::updateDB(WBDatabase &database) const {
    database.executeUpdate(sql("UPDATE %1 SET type=?2, time=?3, aid=?4, duration=?5, pageID=?6, "
                               "eventID=?7, extendPara=?8 WHERE uniqueID=?1"),
                           columns(*this));
}

void WBStatisticsRecord::deleteInDB(WBDatabase &database) const {
    database.executeUpdate(sql("delete from %1 where uniqueID=?"), {rowKey(*this)});
}

void WBStatisticsRecord::deleteInDB(WBDatabase &database, double fromTime, double toTime) {
    database.executeUpdate(sql("delete from %1 where (time>=?) and (time<=?)"), {fromTime, toTime});
}

std::unique_ptr<WBResultSet> WBStatisticsRecord::selectDB(WBDatabase &database, double fromTime,
                                                          double toTime) {
    return database.executeQuery(sql("select * from %1 where (time>=?) and (time<?)"),
                                 {fromTime, toTime});
}

WBStatisticsRecord WBStatisticsRecord::objectFromRS(const WBResultSet &row) {
    WBStatisticsRecord record;
    record.loadFromRS(row);
    return record;
}

void WBStatisticsRecord::loadFromRS(const WBResultSet &row) {
    const QByteArray extra = row.stringForColumn("extendPara").value_or("").toUtf8();
    aid = row.stringForColumn("aid");
    eventID = row.stringForColumn("eventID");
    pageID = row.stringForColumn("pageID");
    userInfo = platform::valueAs<QVariantMap>(variantFromJSONData(extra));
    time = row.doubleForColumn("time");
    duration = row.doubleForColumn("duration");
    recordType = Type(row.intForColumn("type"));
    rowID = row.stringForColumn("uniqueID");
}

} // namespace weibo
