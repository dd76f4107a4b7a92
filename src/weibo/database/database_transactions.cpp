#include "weibo/database/database.h"

#include "weibo/database/sql_text.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace weibo {

using platform::Result;

bool WBDatabase::changeTransaction(const QString &sql, bool inside) {
    if (!executeUpdate(sql))
        return false;
    m_inTransaction = inside;
    return true;
}

bool WBDatabase::beginTransaction() {
    return changeTransaction("begin exclusive transaction", true);
}

bool WBDatabase::beginDeferredTransaction() {
    return changeTransaction("begin deferred transaction", true);
}

bool WBDatabase::commit() {
    return changeTransaction("commit transaction", false);
}

bool WBDatabase::rollback() {
    return changeTransaction("rollback transaction", false);
}

bool WBDatabase::inTransaction() const {
    // After some errors, such as a full disk, SQLite rolls back by itself.
    return m_inTransaction && !sqlite3_get_autocommit(m_connection);
}

bool WBDatabase::runTransaction(bool deferred, const Transaction &work) {
    if (!(deferred ? beginDeferredTransaction() : beginTransaction()))
        return false;
    // A transaction that stayed open would swallow every later write.
    const auto undo = qScopeGuard([this] {
        if (inTransaction())
            rollback();
    });
    bool shouldRollback = false;
    work(*this, shouldRollback);
    return !shouldRollback && commit();
}

Result<void> WBDatabase::startSavePointWithName(const QString &name) {
    return update("savepoint " + quotedName(name) + ';');
}

Result<void> WBDatabase::releaseSavePointWithName(const QString &name) {
    return update("release savepoint " + quotedName(name) + ';');
}

Result<void> WBDatabase::rollbackToSavePointWithName(const QString &name) {
    return update("rollback transaction to savepoint " + quotedName(name) + ';');
}

Result<void> WBDatabase::inSavePoint(const std::function<void(bool &)> &work) {
    static std::atomic<qint64> counter = 0;
    return runSavePoint(QString("dbSavePoint%1").arg(counter++),
                        [&](WBDatabase &, bool &shouldRollback) { work(shouldRollback); });
}

Result<void> WBDatabase::runSavePoint(const QString &name, const Transaction &work) {
    const bool isOutermost = m_connection && sqlite3_get_autocommit(m_connection);
    if (auto started = startSavePointWithName(name); !started)
        return started;

    // Rolling back to a savepoint leaves it open, and the outermost one is a transaction.
    const auto discard = [&]() -> Result<void> {
        auto result = rollbackToSavePointWithName(name).and_then(
            [&] { return releaseSavePointWithName(name); });
        if (!result && isOutermost && m_connection && !sqlite3_get_autocommit(m_connection))
            rollback();
        return result;
    };
    auto undo = qScopeGuard(discard);
    bool shouldRollback = false;
    work(*this, shouldRollback);
    const Result<void> result = shouldRollback ? discard() : releaseSavePointWithName(name);
    if (shouldRollback || result)
        undo.dismiss();
    return result;
}

} // namespace weibo
