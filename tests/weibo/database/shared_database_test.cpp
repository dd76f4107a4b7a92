#include "weibo/database/shared_database.h"

#include "support/environment.h"
#include "weibo/database/dispatch_sync.h"
#include "weibo/database/queries.h"

#include <QDir>

#include <pthread.h>

#include <gtest/gtest.h>

#include <thread>

namespace weibo {
namespace {

void createCounter(WBDatabase &db) {
    ASSERT_TRUE(db.executeUpdate("create table counter as select 0 as n"));
}

/// Reads and then writes, so that it loses a count unless it has the database to itself.
void increment(WBDatabase &db, bool &) {
    db.executeUpdate("update counter set n = ?", {intForQuery(db, "select n from counter") + 1});
}

int counterOf(DatabaseLender &lender) {
    int count = -1;
    lender.inDatabase([&](WBDatabase &db) { count = intForQuery(db, "select n from counter"); });
    return count;
}

void mustNotRun(WBDatabase &, bool &) {
    ADD_FAILURE() << "The work ran.";
}

TEST(WeiboSharedDatabase, EightThreadsLoseNoWrite) {
    const auto queue = WBDatabaseQueue::databaseQueueWithPath(support::homePath("queue.db"));
    WBDatabasePool pool(support::homePath("pool.db"));
    for (DatabaseLender *lender : std::initializer_list<DatabaseLender *>{queue.get(), &pool}) {
        lender->inDatabase(createCounter);
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 8; ++thread) {
            threads.emplace_back([lender] {
                for (int round = 0; round < 10; ++round)
                    EXPECT_TRUE(lender->inTransaction(increment));
            });
        }
        threads.clear();
        EXPECT_EQ(counterOf(*lender), 80);
    }
    EXPECT_EQ(pool.countOfCheckedOutDatabases(), 0u);
}

QString threadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(WeiboDatabaseQueue, WorksOnItsOwnThreadAndRunsNestedWorkInPlace) {
    const auto queue = WBDatabaseQueue::databaseQueueWithPath({});
    WBDatabasePool pool(support::homePath("pool.db"));
    std::thread::id outer;
    platform::SerialQueue &own = queue->queue();
    EXPECT_TRUE(operationCountKeyForDispatchQueue(own).startsWith(
        "com.sina.thread_dispatch_count.wbdb.<WBDatabaseQueue: 0x"));
    queue->inDatabase([&](WBDatabase &) {
        outer = std::this_thread::get_id();
        EXPECT_TRUE(threadName().startsWith("wbdb."));
        queue->inDatabase([&](WBDatabase &) {
            EXPECT_EQ(std::this_thread::get_id(), outer);
            EXPECT_EQ(operationCountOfQueue(own), 2);
        });
        EXPECT_EQ(operationCountOfQueue(own), 1);
        pool.executeLocked([&] {
            // The pool's own lock queue, not the database queue's thread that called it.
            EXPECT_NE(std::this_thread::get_id(), outer);
            EXPECT_TRUE(threadName().startsWith("wbdb."));
            pool.executeLocked([] {});
            EXPECT_EQ(pool.countOfCheckedOutDatabases(), 0u);
        });
    });
    EXPECT_NE(outer, std::this_thread::get_id());

    EXPECT_EQ(operationCountOfQueue(own), 0);
    operationEndOfQueue(own);
    EXPECT_EQ(operationCountOfQueue(own), 0);
}

TEST(WeiboDatabaseQueue, NestsAndRollsBack) {
    const auto queue = WBDatabaseQueue::databaseQueueWithPath({});
    queue->inDatabase(createCounter);
    const auto undone = [](WBDatabase &db, bool &rollback) {
        increment(db, rollback);
        rollback = true;
    };
    EXPECT_FALSE(queue->inDeferredTransaction(undone));
    EXPECT_TRUE(queue->inTransaction([&](WBDatabase &, bool &) {
        EXPECT_TRUE(queue->inSavePoint(increment));
        EXPECT_TRUE(queue->inSavePoint(undone));
        EXPECT_FALSE(queue->inTransaction(mustNotRun));
    }));
    EXPECT_EQ(counterOf(*queue), 1);
}

TEST(WeiboDatabaseQueue, ReopensAfterClosing) {
    const support::LogCapture log;
    QDir folder(support::homePath("folder"));
    const QString path = folder.filePath("queue.db");
    EXPECT_FALSE(WBDatabaseQueue::databaseQueueWithPath(path));
    EXPECT_TRUE(log.contains("Could not create database queue for path " + path));

    folder.mkpath(".");
    const auto queue = WBDatabaseQueue::databaseQueueWithPath(path);
    queue->inDatabase([&](WBDatabase &db) {
        createCounter(db);
        queue->close();
        EXPECT_FALSE(db.goodConnection());
    });
    EXPECT_EQ(counterOf(*queue), 0);

    queue->inDatabase([](WBDatabase &db) { db.close(); });
    EXPECT_TRUE(queue->inTransaction(increment));

    queue->close();
    folder.removeRecursively();
    EXPECT_FALSE(queue->inTransaction(mustNotRun));
    EXPECT_FALSE(queue->inSavePoint(mustNotRun));
}

TEST(WeiboDatabasePool, KeepsToItsLimitAndLendsTheLastReturned) {
    WBDatabasePool pool(support::homePath("pool.db"));
    pool.maximumNumberOfDatabasesToCreate = 2;
    const auto first = pool.db();
    const auto second = pool.db();
    EXPECT_FALSE(pool.db());
    EXPECT_FALSE(pool.inTransaction(mustNotRun));

    pool.pushDatabaseBackInPool(second);
    pool.pushDatabaseBackInPool(first);
    EXPECT_THROW(pool.pushDatabaseBackInPool(first), std::logic_error);
    EXPECT_EQ(pool.db(), first);
    EXPECT_EQ(pool.countOfCheckedInDatabases(), 1u);
    EXPECT_EQ(pool.countOfOpenDatabases(), 2u);

    pool.releaseAllDatabases();
    EXPECT_EQ(pool.countOfOpenDatabases(), 0u);
    EXPECT_TRUE(first->goodConnection());
}

TEST(WeiboDatabasePool, ARefusedOrUnopenableDatabaseFreesItsSlot) {
    QDir folder(support::homePath("folder"));
    folder.mkpath(".");
    WBDatabasePool pool(folder.filePath("pool.db"));
    pool.maximumNumberOfDatabasesToCreate = 1;
    bool accepts = true;
    pool.shouldAddDatabaseToPool = [&](WBDatabasePool &, WBDatabase &) { return accepts; };

    const auto refused = pool.db();
    pool.pushDatabaseBackInPool(refused);
    accepts = false;
    EXPECT_FALSE(pool.db());
    EXPECT_FALSE(refused->sqliteHandle());

    accepts = true;
    ASSERT_TRUE(pool.inDatabase([](WBDatabase &db) { db.close(); }));
    folder.removeRecursively();
    EXPECT_FALSE(pool.inSavePoint(mustNotRun));
    EXPECT_EQ(pool.countOfOpenDatabases(), 0u);
}

} // namespace
} // namespace weibo
