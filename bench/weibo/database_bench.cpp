#include "bench/ratio.h"
#include "support/environment.h"
#include "weibo/database/database.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kRows = 100'000;

const QString kCreate = "create table record (id integer primary key, page text, duration real)";
const QString kInsert = "insert into record values (?, ?, ?)";
const QString kSelect = "select page, duration from record where id = ?";
const QString kPage = "MainViewController";

void throughWrapper(const QString &path) {
    weibo::WBDatabase db(path);
    db.open();
    db.setShouldCacheStatements(true);
    db.executeUpdate(kCreate);
    db.beginTransaction();
    for (int id = 0; id < kRows; ++id)
        db.executeUpdate(kInsert, {id, kPage, id / 8.0});
    for (int id = 0; id < kRows; ++id) {
        const auto row = db.executeQuery(kSelect, {id});
        if (!row || !row->next())
            qFatal("A row is missing.");
        benchmark::DoNotOptimize(row->stringForColumn(0));
        benchmark::DoNotOptimize(row->doubleForColumn(1));
    }
    db.commit();
}

/// The same work, from and to the same types.
void directly(const QString &path) {
    sqlite3 *db = nullptr;
    sqlite3_open(qUtf8Printable(path), &db);
    sqlite3_exec(db, qUtf8Printable(kCreate + "; begin exclusive"), nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, qUtf8Printable(kInsert), -1, &insert, nullptr);
    sqlite3_prepare_v2(db, qUtf8Printable(kSelect), -1, &select, nullptr);
    for (int id = 0; id < kRows; ++id) {
        const QByteArray page = kPage.toUtf8();
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_text(insert, 2, page.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, id / 8.0);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    for (int id = 0; id < kRows; ++id) {
        sqlite3_bind_int64(select, 1, id);
        if (sqlite3_step(select) != SQLITE_ROW)
            qFatal("A row is missing.");
        benchmark::DoNotOptimize(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))));
        benchmark::DoNotOptimize(sqlite3_column_double(select, 1));
        sqlite3_reset(select);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

} // namespace

void bench::run(const QStringList &) {
    const QString path = support::homePath("bench.db");
    const auto removeFile = [&] { QFile::remove(path); };
    // Each side starts from no file and ends with a commit that waits for the disk, whose time on a
    // busy machine varies more than the wrapper's whole cost: so the sides take turns, and each
    // keeps its best round.
    const std::vector<double> best = bestTakingTurns(
        {[&] { throughWrapper(path); }, [&] { directly(path); }}, 21, {removeFile, removeFile});
    std::printf("through the wrapper %.1f ms, directly %.1f ms\n", best[0] * 1e3, best[1] * 1e3);
    reportAtMost("100,000 inserts and reads: time to SQLite's own", best[0] / best[1], 1.2);
}
