#include "weibo/database/shared_database.h"

#include "platform/log.h"
#include "weibo/database/dispatch_sync.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace weibo {
namespace {

std::atomic<qint64> queueSavePoints = 0;
std::atomic<qint64> poolSavePoints = 0;

/// Null, after logging `failure` with the path, if it cannot be opened.
std::shared_ptr<WBDatabase> opened(std::shared_ptr<WBDatabase> database, const char *failure) {
    if (database->open())
        return database;
    platform::log(QString(failure).arg(describePath(database->databasePath())));
    return nullptr;
}

/// Names a queue after the object that it serves, as that object describes itself.
QString queueLabel(const char *className, const void *object) {
    return QString("wbdb.<%1: 0x%2>").arg(className).arg(quintptr(object), 0, 16);
}

} // namespace

DatabaseLender::DatabaseLender(DatabasePath path, std::atomic<qint64> &savePointCounter)
    : m_path(std::move(path)), m_savePointCounter(savePointCounter) {}

bool DatabaseLender::inTransaction(const WBDatabase::Transaction &work) {
    return beginTransaction(false, work);
}

bool DatabaseLender::inDeferredTransaction(const WBDatabase::Transaction &work) {
    return beginTransaction(true, work);
}

bool DatabaseLender::beginTransaction(bool deferred, const WBDatabase::Transaction &work) {
    bool committed = false;
    inDatabase([&](WBDatabase &database) { committed = database.runTransaction(deferred, work); });
    return committed;
}

platform::Result<void> DatabaseLender::inSavePoint(const WBDatabase::Transaction &work) {
    const QString name = QString("savePoint%1").arg(m_savePointCounter++);
    platform::Result<void> result;
    if (!inDatabase([&](WBDatabase &database) { result = database.runSavePoint(name, work); }))
        return platform::failure(kDatabaseErrorDomain, SQLITE_CANTOPEN,
                                 sqlite3_errstr(SQLITE_CANTOPEN));
    return result;
}

std::unique_ptr<WBDatabaseQueue> WBDatabaseQueue::databaseQueueWithPath(const DatabasePath &path) {
    auto database =
        opened(std::make_shared<WBDatabase>(path), "Could not create database queue for path %1");
    return std::unique_ptr<WBDatabaseQueue>(database ? new WBDatabaseQueue(database) : nullptr);
}

WBDatabaseQueue::WBDatabaseQueue(std::shared_ptr<WBDatabase> database)
    : DatabaseLender(database->databasePath(), queueSavePoints), m_database(std::move(database)),
      m_queue(queueLabel("WBDatabaseQueue", this)) {}

bool WBDatabaseQueue::inDatabase(const std::function<void(WBDatabase &)> &work) {
    return dispatchSync(m_queue, [&] {
        // Held here too, because the work may close the queue.
        const std::shared_ptr<WBDatabase> lent = reopened();
        if (lent)
            work(*lent);
        return lent != nullptr;
    });
}

std::shared_ptr<WBDatabase> WBDatabaseQueue::database() {
    return dispatchSync(m_queue, [this] { return reopened(); });
}

std::shared_ptr<WBDatabase> WBDatabaseQueue::reopened() {
    // Work may have closed the connection itself, without the queue's knowing.
    m_database = opened(m_database ? m_database : std::make_shared<WBDatabase>(path()),
                        "WBDatabaseQueue could not reopen database for path %1");
    return m_database;
}

void WBDatabaseQueue::close() {
    const auto drop = [this] {
        if (const auto database = std::exchange(m_database, nullptr))
            database->close();
    };
    // Closing is no work of its own: it does not count.
    if (operationCountOfQueue(m_queue) >= 1)
        drop();
    else
        m_queue.run(drop);
}

WBDatabasePool::WBDatabasePool(DatabasePath path)
    : DatabaseLender(std::move(path), poolSavePoints),
      m_lockQueue(queueLabel("WBDatabasePool", this)) {}

bool WBDatabasePool::inDatabase(const std::function<void(WBDatabase &)> &work) {
    const std::shared_ptr<WBDatabase> lent = db();
    if (!lent)
        return false;
    const auto checkIn = qScopeGuard([&] { pushDatabaseBackInPool(lent); });
    work(*lent);
    return true;
}

std::shared_ptr<WBDatabase> WBDatabasePool::db() {
    return locked([this]() -> std::shared_ptr<WBDatabase> {
        const std::shared_ptr<WBDatabase> database = takeIdleOrNew();
        if (!database || !opened(database, "Could not open up the database at path %1"))
            return nullptr;
        if (shouldAddDatabaseToPool && !shouldAddDatabaseToPool(*this, *database)) {
            database->close();
            return nullptr;
        }
        return m_checkedOut.emplace_back(database);
    });
}

std::shared_ptr<WBDatabase> WBDatabasePool::takeIdleOrNew() {
    if (!m_checkedIn.empty()) {
        auto database = std::move(m_checkedIn.back());
        m_checkedIn.pop_back();
        return database;
    }
    const quint64 limit = maximumNumberOfDatabasesToCreate;
    if (limit == 0 || m_checkedOut.size() < limit)
        return std::make_shared<WBDatabase>(path());
    platform::log(QString("Maximum number of databases (%1) has already been reached!")
                      .arg(m_checkedOut.size()));
    return nullptr;
}

void WBDatabasePool::pushDatabaseBackInPool(const std::shared_ptr<WBDatabase> &database) {
    if (!database)
        return;
    locked([&] {
        if (std::ranges::count(m_checkedIn, database)) {
            throw std::logic_error("Database already in pool: The WBDatabase being put back into "
                                   "the pool is already present in the pool");
        }
        m_checkedIn.push_back(database);
        std::erase(m_checkedOut, database);
    });
}

void WBDatabasePool::releaseAllDatabases() {
    locked([this] {
        m_checkedIn.clear();
        m_checkedOut.clear();
    });
}

void WBDatabasePool::executeLocked(const std::function<void()> &work) {
    locked(work);
}

size_t WBDatabasePool::countOfCheckedInDatabases() const {
    return locked([this] { return m_checkedIn.size(); });
}

size_t WBDatabasePool::countOfCheckedOutDatabases() const {
    return locked([this] { return m_checkedOut.size(); });
}

size_t WBDatabasePool::countOfOpenDatabases() const {
    return locked([this] { return m_checkedIn.size() + m_checkedOut.size(); });
}

} // namespace weibo
