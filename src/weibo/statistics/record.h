#pragma once

#include "weibo/database/database.h"
#include "weibo/util/text.h"

namespace weibo {

/// One thing that happened, and its row in the statistics table.
struct WBStatisticsRecord {
    enum class Type : qint64 { AppStart = 0, AppEnd = 1, PageView = 2, Event = 3 };

    Text aid;
    Text eventID;
    Text pageID;
    std::optional<QVariantMap> userInfo;
    /// Seconds since 1970, to the microsecond; for a page view, its start.
    double time = 0;
    double duration = 0;
    Type recordType = Type::AppStart;
    /// The key of the row that the record was read from. It cannot be derived again, because an
    /// absent text reads back as an empty one.
    Text rowID;

    /// With the present time and aid.
    static WBStatisticsRecord recordWithEventID(const Text &eventID, const Text &pageID,
                                                const std::optional<QVariantMap> &userInfo,
                                                Type recordType);

    QString uniqueID() const;
    QString description() const;

    static QString tableName() { return QStringLiteral("statistics_records"); }
    static void createTableIfNeeded(WBDatabase &database);
    /// Does nothing if there is a row with this `uniqueID`.
    void insertToDataBase(WBDatabase &database) const;
    void updateDB(WBDatabase &database) const;
    void deleteInDB(WBDatabase &database) const;
    /// Deleting includes the end of the range, and selecting does not.
    static void deleteInDB(WBDatabase &database, double fromTime, double toTime);
    static std::unique_ptr<WBResultSet> selectDB(WBDatabase &database, double fromTime,
                                                 double toTime);
    static WBStatisticsRecord objectFromRS(const WBResultSet &row);
    /// Takes every member from the row that `row` stands on.
    void loadFromRS(const WBResultSet &row);
};

} // namespace weibo
