#include "weibo/database/database.h"

#include "support/environment.h"
#include "weibo/database/queries.h"
#include "weibo/database/sql_text.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace weibo {
namespace {

class WeiboDatabase : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("create table t (a unique, b)"));
    }

    bool insert(int a) { return db.executeUpdate("insert into t (a) values (?)", {a}); }

    /// As another connection sees them: only what is committed.
    QString storedRows() {
        WBDatabase other(path);
        other.busyRetryTimeout = 1;
        other.open();
        return stringForQuery(other, "select group_concat(a) from t").value_or("none");
    }

    const QString path = support::homePath("test.db");
    support::LogCapture log;
    WBDatabase db{path};
};

TEST_F(WeiboDatabase, BindsEachTypeByItsRule) {
    const std::pair<QVariant, QString> cases[] = {
        {QVariant(), "NULL"},
        {QVariant::fromValue(nullptr), "NULL"},
        {QByteArray("\0\1", 2), "X'0001'"},
        {QByteArray(), "X''"},
        {QDateTime::fromMSecsSinceEpoch(1500), "1.5"},
        {true, "1"},
        {-7, "-7"},
        {std::numeric_limits<quint64>::max(), "-1"},
        {0.5f, "0.5"},
        {2.0, "2.0"},
        {QVariant::fromValue(short(5)), "'5'"},
        {QVariant::fromValue(char(65)), "'65'"},
        {QString(), "''"},
        {"微博'", "'微博'''"},
    };
    for (const auto &[value, stored] : cases)
        EXPECT_EQ(stringForQuery(db, "select quote(?)", {value}), stored);
}

// Values written out at the call are bound as the variants that they would make.
TEST_F(WeiboDatabase, ValuesWrittenAtTheCallBindAsTheirVariants) {
    const QString text = "微博";
    const QVariant blob = QByteArray("ab");
    EXPECT_EQ(stringForQuery(db, "select quote(?) || quote(?) || quote(?) || quote(?) || quote(?)",
                             {-7, 0.5, text, true, 0.5f}),
              "-70.5'微博'10.5");
    EXPECT_EQ(stringForQuery(db, "select quote(?) || quote(?) || quote(?) || quote(?) || quote(?)",
                             {"x", qint64(1) << 40, short(5), blob, QString("y")}),
              "'x'10995116277765X'6162''y'");
}

// A cached statement keeps its buffer for texts from one run to the next, long and short, and
// takes ASCII on a path of its own.
TEST_F(WeiboDatabase, ACachedStatementBindsEachTextWhole) {
    db.setShouldCacheStatements(true);
    const QString texts[] = {
        "微博微博微博微博",
        "ab",
        QString(),
        "seventeen letters",
        "sixteen letters é",
        "x",
        QString(40, 'a') + "微",
        QString(33, 'b'),
        QString::fromUtf16(u"\u0080"),
    };
    for (const QString &text : texts)
        EXPECT_EQ(stringForQuery(db, "select ?", {text}), text);
}

TEST_F(WeiboDatabase, ValuesMustCoverTheParameters) {
    const QString named = "insert into t values (:a, :b)";
    EXPECT_TRUE(db.executeUpdate(named, QVariantMap{{"a", 1}, {"b", "x"}}));
    EXPECT_FALSE(db.executeUpdate(named, QVariantMap{{"a", 2}, {"typo", "x"}}));
    EXPECT_TRUE(log.contains("Could not find index for typo"));
    EXPECT_FALSE(db.executeUpdate(named, QVariantMap{{"a", 3}}));
    EXPECT_FALSE(db.executeQuery("select ?, ?", {1}));
    EXPECT_TRUE(db.executeUpdate("insert into t values (?, ?)", {4, 5, "spare"}));
    EXPECT_EQ(db.lastInsertRowId(), 2);
    EXPECT_EQ(db.changes(), 1);
    EXPECT_EQ(storedRows(), "1,4");
}

TEST_F(WeiboDatabase, FormatsBindTheirValues) {
    const BoundSQL bound =
        extractSQL("%d %@ %hx 5%%d %llu %c %hi %g %lx%", {5, "s", -1, 65, 70000, 0.1});
    EXPECT_EQ(bound.sql, "? ? hx 5%d ? ? ? ? lx");
    EXPECT_EQ(bound.arguments,
              (QVariantList{5, "s", std::numeric_limits<quint64>::max(), "A", 4464, 0.1f}));

    EXPECT_TRUE(
        db.executeUpdateWithFormat("insert into t values (%s, %@)", {"'); --", QVariant()}));
    EXPECT_TRUE(db.executeQueryWithFormat("select * from t where a = %@ and b is null", {"'); --"})
                    ->next());
    EXPECT_FALSE(db.executeUpdateWithFormat("insert into t values (%d, %d)", {1}));
}

TEST_F(WeiboDatabase, ReadsColumnsByIndexAndByNameInAnyCase) {
    const auto row = db.executeQuery(
        "select 0 as big, 4294967296 as Big, 1.5 as D, ? as S, x'0001' as B, null as N", {"微博"});
    EXPECT_EQ(row->resultDict(), std::nullopt);
    ASSERT_TRUE(row->next());
    EXPECT_TRUE(row->hasAnotherRow());
    EXPECT_EQ(row->longForColumn("BIG"), 4294967296);
    EXPECT_FALSE(row->boolForColumn(1));
    EXPECT_EQ(row->dateForColumn("d"), QDateTime::fromMSecsSinceEpoch(1500));
    EXPECT_EQ(row->stringForColumn(3), "微博");
    EXPECT_EQ(row->dateForColumn("n"), std::nullopt);
    EXPECT_EQ(row->dataForColumn("missing"), std::nullopt);
    EXPECT_TRUE(log.contains("Warning: I could not find the column named 'missing'."));

    EXPECT_EQ(row->resultDict(), (QVariantMap{{"big", 4294967296LL},
                                              {"d", 1.5},
                                              {"s", "微博"},
                                              {"b", QByteArray("\0\1", 2)},
                                              {"n", QVariant::fromValue(nullptr)}}));
    EXPECT_EQ(row->resultDictionary()->keys(), (QStringList{"B", "Big", "D", "N", "S", "big"}));
    EXPECT_EQ(row->stringResultDict()->keys(), (QStringList{"b", "big", "d", "s"}));
    QObject object;
    row->kvcMagic(object);
    EXPECT_EQ(object.property("D"), QVariant("1.5"));
    EXPECT_FALSE(object.property("N").isValid());

    EXPECT_FALSE(row->next());
    EXPECT_FALSE(db.hasOpenResultSets());
    EXPECT_FALSE(row->next());
}

TEST_F(WeiboDatabase, ReportsFailures) {
    EXPECT_EQ(db.update("nonsense").error(),
              platform::makeError("WBDatabase", SQLITE_ERROR, "near \"nonsense\": syntax error"));
    EXPECT_TRUE(db.hadError());
    EXPECT_TRUE(log.lines().isEmpty());
    db.logsErrors = true;
    EXPECT_FALSE(db.executeQuery("nonsense"));
    EXPECT_TRUE(log.contains("DB Query: nonsense"));

    EXPECT_TRUE(insert(1));
    EXPECT_FALSE(insert(1));
    EXPECT_EQ(db.lastErrorCode(), SQLITE_CONSTRAINT);
    EXPECT_THROW(db.executeUpdate("select 1"), std::logic_error);
    EXPECT_TRUE(insert(2));
}

TEST_F(WeiboDatabase, OpensOwnerOnlyAndReplacesItsConnection) {
    EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(db.beginTransaction());
    ASSERT_TRUE(db.openWithFlags(SQLITE_OPEN_READONLY));
    EXPECT_FALSE(db.inTransaction());
    db.busyRetryTimeout = 1;
    EXPECT_TRUE(db.goodConnection());
    EXPECT_FALSE(insert(1));

    WBDatabase lost(support::homePath("no/such/folder.db"));
    EXPECT_FALSE(lost.open());
    EXPECT_FALSE(lost.open());
    EXPECT_EQ(lost.lastErrorCode(), SQLITE_CANTOPEN);
    EXPECT_FALSE(lost.executeUpdate("create table t (a)"));
    EXPECT_TRUE(log.contains("is not open."));
}

TEST_F(WeiboDatabase, ClosingEndsResultSetsAndLeakedStatements) {
    const auto rows = db.executeQuery("select 1 union select 2");
    ASSERT_TRUE(rows->next());
    sqlite3_stmt *leaked = nullptr;
    sqlite3_prepare_v2(db.sqliteHandle(), "select 1", -1, &leaked, nullptr);

    EXPECT_TRUE(db.close());
    EXPECT_EQ(log.lines(), QStringList{"Closing leaked statement"});
    EXPECT_FALSE(rows->next());
    EXPECT_EQ(rows->intForColumn(0), 0);
    EXPECT_TRUE(db.close());
}

// The next query takes a freed result set's memory; until then the address sanitizer must see a
// use of it, as it would of any freed object.
TEST_F(WeiboDatabase, AFreedResultSetIsSeenAsFreed) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "Only the address sanitizer sees it.";
#else
    WBResultSet *rows = db.executeQuery("select 1").release();
    delete rows;
    EXPECT_DEATH(std::ignore = rows->columnCount(), "AddressSanitizer");
#endif
}

TEST_F(WeiboDatabase, GivesUpAfterTheLimitAndTwoMoreBusyResults) {
    WBDatabase other(path);
    ASSERT_TRUE(other.open() && other.beginTransaction());
    int busyResults = 0;
    sqlite3_busy_handler(
        db.sqliteHandle(),
        [](void *count, int) {
            ++*static_cast<int *>(count);
            return 0;
        },
        &busyResults);
    db.busyRetryTimeout = 2;
    EXPECT_EQ(db.update("insert into t (a) values (1)").error().code, SQLITE_BUSY);
    EXPECT_EQ(busyResults, 4);
    EXPECT_TRUE(log.contains("Database busy (" + path + ")"));
    EXPECT_FALSE(db.executeQuery("select * from t")->next());

    ASSERT_TRUE(other.commit());
    EXPECT_TRUE(insert(1));
}

// The holder lets go during the sixth busy result of a step: a write and a read of the rows both go
// on trying until then when nothing limits them, or within a limit that is not yet used up, and
// give up at a limit that is.
TEST_F(WeiboDatabase, KeepsTryingABusyStepUntilTheDatabaseIsFree) {
    ASSERT_TRUE(insert(1));
    struct Holder {
        WBDatabase db;
        int busyResults = 0;
    };
    const std::function<bool(WBDatabase &)> steps[] = {
        [](WBDatabase &db) { return db.executeUpdate("insert into t (a) values (2)"); },
        [](WBDatabase &db) { return db.executeQuery("select a from t")->next(); },
    };
    const std::tuple<int, bool, int> limits[] = {{0, true, 6}, {5, true, 6}, {4, false, 6}};
    for (const auto &step : steps) {
        for (const auto &[limit, succeeds, busyResults] : limits) {
            Holder holder{WBDatabase(path)};
            ASSERT_TRUE(holder.db.open() && holder.db.beginTransaction());
            sqlite3_busy_handler(
                db.sqliteHandle(),
                [](void *data, int) {
                    auto &holder = *static_cast<Holder *>(data);
                    if (++holder.busyResults == 6) {
                        EXPECT_TRUE(holder.db.rollback());
                    }
                    return 0;
                },
                &holder);
            db.busyRetryTimeout = limit;
            EXPECT_EQ(step(db), succeeds) << limit;
            EXPECT_EQ(holder.busyResults, busyResults) << limit;
            sqlite3_busy_handler(db.sqliteHandle(), nullptr, nullptr);
            db.executeUpdate("delete from t where a = 2");
        }
    }
}

TEST_F(WeiboDatabase, CachedStatementsAreReusedOnlyWhenFree) {
    db.setShouldCacheStatements(true);
    ASSERT_TRUE(insert(1) && insert(2));
    const QString sql = "select a from t where a >= ? order by a";
    const auto outer = db.executeQuery(sql, {1});
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(intForQuery(db, sql, {2}), 2);
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->intForColumn(0), 2);
    outer->close();

    EXPECT_FALSE(db.executeQuery(sql));
    EXPECT_EQ(intForQuery(db, sql, {1}), 1);
    EXPECT_EQ(db.cachedStatementForQuery(sql)->useCount(), 2);
    db.setShouldCacheStatements(false);
    EXPECT_FALSE(sqlite3_next_stmt(db.sqliteHandle(), nullptr));
}

TEST_F(WeiboDatabase, AStatementGivenToTheCacheServesItsQueryWithCachingOff) {
    ASSERT_TRUE(insert(7));
    const QString sql = "select a from t";
    sqlite3_stmt *handle = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.sqliteHandle(), "select a from t", -1, &handle, nullptr),
              SQLITE_OK);
    const auto statement = std::make_shared<WBStatement>(handle, sql);
    db.setCachedStatement(statement, sql);
    EXPECT_EQ(db.cachedStatementForQuery(sql), statement.get());
    EXPECT_EQ(intForQuery(db, sql), 7);
    EXPECT_EQ(statement->useCount(), 1);

    EXPECT_FALSE(db.executeUpdate("insert into t (a) values (7)"));
    const platform::Error error = db.errorWithMessage("a second 7");
    EXPECT_EQ(error.domain, kDatabaseErrorDomain);
    EXPECT_EQ(error.code, SQLITE_CONSTRAINT);
    EXPECT_EQ(error.description(), "a second 7");
}

TEST_F(WeiboDatabase, AFunctionRunsButCannotReenterAnUpdate) {
    db.makeFunctionNamed("twice", 1, [&](sqlite3_context *context, int, sqlite3_value **values) {
        EXPECT_FALSE(insert(0));
        EXPECT_FALSE(db.close());
        sqlite3_result_int(context, 2 * sqlite3_value_int(values[0]));
    });
    EXPECT_TRUE(db.executeUpdate("insert into t (a) values (twice(21))"));
    EXPECT_TRUE(log.contains("is currently in use."));
    EXPECT_EQ(storedRows(), "42");
}

TEST_F(WeiboDatabase, AFunctionCannotCloseTheDatabaseUnderItsQuery) {
    db.makeFunctionNamed("nested", 0, [&](sqlite3_context *context, int, sqlite3_value **) {
        sqlite3_result_int(context, intForQuery(db, "select 7"));
        EXPECT_FALSE(db.close());
    });
    EXPECT_EQ(intForQuery(db, "select nested()"), 7);
    EXPECT_TRUE(db.close());
}

TEST_F(WeiboDatabase, WritesAfterARolledBackSavePointAreKept) {
    EXPECT_TRUE(db.inSavePoint([&](bool &rollback) { rollback = insert(1); }));
    EXPECT_TRUE(db.inSavePoint([&](bool &) {
        insert(2);
        EXPECT_TRUE(db.inSavePoint([&](bool &rollback) { rollback = insert(3); }));
    }));
    insert(4);
    EXPECT_EQ(storedRows(), "2,4");
}

TEST_F(WeiboDatabase, AFailedCommitOrReleaseLeavesNoTransaction) {
    db.executeUpdate("pragma foreign_keys = on");
    db.executeUpdate("create table child (a references t (a) deferrable initially deferred)");
    const auto addOrphan = [](WBDatabase &database, bool &) {
        EXPECT_TRUE(database.executeUpdate("insert into child values (9)"));
    };
    EXPECT_FALSE(db.runTransaction(false, addOrphan));
    EXPECT_EQ(db.runSavePoint("it's", addOrphan).error().code, SQLITE_CONSTRAINT);
    EXPECT_THROW(db.runTransaction(true, [&](WBDatabase &, bool &) { throw insert(1); }), bool);
    insert(2);
    EXPECT_EQ(storedRows(), "2");
}

TEST_F(WeiboDatabase, AnswersQuestionsAboutValuesAndTheSchema) {
    EXPECT_EQ(stringForQuery(db, "select a from t"), std::nullopt);
    EXPECT_EQ(longForQuery(db, "nonsense"), 0);
    EXPECT_EQ(stringDictForQuery(db, "select ? as Key", {1})->value("key"), "1");

    db.executeUpdate("create table \"Über's\" (Name)");
    db.executeUpdate("create temp table scratch (a)");
    EXPECT_TRUE(tableExists(db, "ÜBER'S"));
    EXPECT_FALSE(tableExists(db, "missing"));
    EXPECT_TRUE(columnExists(db, "ÜBER'S", "NAME"));
    EXPECT_FALSE(columnExists(db, "t", "name"));
    EXPECT_FALSE(db.hasOpenResultSets());
    QStringList names;
    for (const auto schema = getSchema(db); schema->next();)
        names.append(*schema->stringForColumn("name"));
    EXPECT_EQ(names, (QStringList{"scratch", "t", "Über's"}));

    EXPECT_TRUE(validateSQL(db, "drop table t"));
    EXPECT_TRUE(tableExists(db, "t"));
    EXPECT_EQ(validateSQL(db, "select * from x").error(),
              platform::makeError("NSCocoaErrorDomain", SQLITE_ERROR, "no such table: x"));
}

} // namespace
} // namespace weibo
