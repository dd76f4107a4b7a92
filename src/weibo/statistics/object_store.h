#pragma once

#include "platform/serial_queue.h"
#include "weibo/statistics/record.h"

#include <mutex>

namespace weibo {

/// Owns the statistics database, which it opens and uses only on its queue. Any thread.
class WBDBManager {
public:
    using Block = std::function<void(WBDatabase &)>;

    static WBDBManager &sharedManager();

    /// Runs `block` later, after those before it, inside a transaction. Failures are only logged.
    void performBlockInTransaction(Block block);
    /// Reads and writes keep their order on the one queue, as a write waits for the reads before
    /// it.
    void readDatabaseBlockInTransaction(Block block) {
        performBlockInTransaction(std::move(block));
    }
    void writeDatabaseBlockInTransaction(Block block) {
        performBlockInTransaction(std::move(block));
    }
    /// Each is queued behind the work already given; the first opens the file if it is closed.
    void beginTransaction();
    void endTransaction();
    void openDataBase();
    /// The next block opens the file again.
    void closeDataBase();
    /// Nothing: the store turns rows into records itself, as it reads them.
    std::optional<QList<WBStatisticsRecord>> databaseObjectsWithResultSet(WBResultSet &) const {
        return std::nullopt;
    }

private:
    WBDBManager() = default;
    WBDatabase &database();

    std::unique_ptr<WBDatabase> m_database;
    platform::SerialQueue m_queue{"wb_statistics_io_queue"};
};

/// The records that await their upload. It holds a few in memory, and writes them when there are
/// more, before it reads or deletes, and when the application leaves, returns or ends. Any thread.
class WBDBObjectStore : private QObject {
public:
    using Records = QList<WBStatisticsRecord>;

    /// The first call belongs to the main thread.
    static WBDBObjectStore &sharedStore();

    qsizetype bufferSize() const;
    /// 0 is the default, 10.
    void setBufferSize(qsizetype size);

    void addObject(const WBStatisticsRecord &record);
    void addObjects(const Records &records);
    void flushBuffers();
    void createTableIfNeeded();
    /// Both write what is buffered.
    void applicationDidEnterBackground() { flushBuffers(); }
    void applicationWillEnterForeground() { flushBuffers(); }

    void deleteObject(const WBStatisticsRecord &record) { deleteObjects({record}); }
    void deleteObjects(const Records &records);
    /// Neither does anything unless `toTime` is after `fromTime`. Deleting includes the end, and
    /// reading does not. `done` runs on the database's queue.
    void deleteObjectsFromTime(double fromTime, double toTime);
    void objectsFromTime(double fromTime, double toTime, std::function<void(Records)> done);
    /// The same, to the millisecond.
    void deleteObjectsFromDate(const QDateTime &from, const QDateTime &to);
    void objectsFromDate(const QDateTime &from, const QDateTime &to,
                         std::function<void(Records)> done);

private:
    WBDBObjectStore();

    mutable std::recursive_mutex m_mutex;
    qsizetype m_bufferSize = 0;
    Records m_buffer;
};

} // namespace weibo
