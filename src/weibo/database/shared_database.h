#pragma once

#include "platform/serial_queue.h"
#include "weibo/database/database.h"

/// Two ways for threads to share one database file.
namespace weibo {

/// Work on a connection that is lent for the call, and not at all when no connection can be had.
/// The caller waits for it. Any thread.
class DatabaseLender {
public:
    virtual ~DatabaseLender() = default;
    Q_DISABLE_COPY_MOVE(DatabaseLender)

    const DatabasePath &path() const { return m_path; }

    /// Whether `work` ran.
    virtual bool inDatabase(const std::function<void(WBDatabase &)> &work) = 0;
    /// Whether `work` was committed.
    bool inTransaction(const WBDatabase::Transaction &work);
    bool inDeferredTransaction(const WBDatabase::Transaction &work);
    platform::Result<void> inSavePoint(const WBDatabase::Transaction &work);

protected:
    /// Savepoints take their names from `savePointCounter`.
    DatabaseLender(DatabasePath path, std::atomic<qint64> &savePointCounter);

private:
    bool beginTransaction(bool deferred, const WBDatabase::Transaction &work);

    const DatabasePath m_path;
    std::atomic<qint64> &m_savePointCounter;
};

/// One connection, used only on the queue's own thread, one piece of work at a time. Work may
/// call the queue again, and that runs in place.
class WBDatabaseQueue final : public DatabaseLender {
public:
    /// Null if the database cannot be opened.
    static std::unique_ptr<WBDatabaseQueue> databaseQueueWithPath(const DatabasePath &path);

    /// Runs `work` on the queue, and waits for it.
    bool inDatabase(const std::function<void(WBDatabase &)> &work) override;
    /// The connection, opened again if it was closed; null if that fails.
    std::shared_ptr<WBDatabase> database();
    void close();

    /// Labelled "wbdb." and the queue's description.
    platform::SerialQueue &queue() { return m_queue; }

private:
    explicit WBDatabaseQueue(std::shared_ptr<WBDatabase> database);
    std::shared_ptr<WBDatabase> reopened();

    std::shared_ptr<WBDatabase> m_database;
    platform::SerialQueue m_queue;
};

/// A connection for each thread that is at work, kept for the next one afterwards.
class WBDatabasePool final : public DatabaseLender {
public:
    explicit WBDatabasePool(DatabasePath path);

    /// 0 is no limit. At the limit a check-out fails; it does not wait.
    std::atomic<quint64> maximumNumberOfDatabasesToCreate = 0;
    /// Asked at each check-out; a database that it refuses is closed. Set it before the first.
    std::function<bool(WBDatabasePool &, WBDatabase &)> shouldAddDatabaseToPool;

    bool inDatabase(const std::function<void(WBDatabase &)> &work) override;

    /// Checks out the database that came back last, or a new one; null if there is none to have.
    std::shared_ptr<WBDatabase> db();
    /// Ignores null. Throws `std::logic_error` for a database that is in the pool already.
    void pushDatabaseBackInPool(const std::shared_ptr<WBDatabase> &database);
    /// Forgets every database. Those that are checked out live on with their holders.
    void releaseAllDatabases();
    /// Runs `work` on the pool's lock queue, where alone databases are checked in and out, and
    /// waits for it; at once from within such work.
    void executeLocked(const std::function<void()> &work);
    platform::SerialQueue &lockQueue() const { return m_lockQueue; }

    size_t countOfCheckedInDatabases() const;
    size_t countOfCheckedOutDatabases() const;
    size_t countOfOpenDatabases() const;

private:
    std::shared_ptr<WBDatabase> takeIdleOrNew();
    template <typename Work>
    auto locked(Work work) const {
        return m_lockQueue.run(std::move(work));
    }

    std::vector<std::shared_ptr<WBDatabase>> m_checkedIn;
    std::vector<std::shared_ptr<WBDatabase>> m_checkedOut;
    /// Labelled like a queue's.
    mutable platform::SerialQueue m_lockQueue;
};

} // namespace weibo
