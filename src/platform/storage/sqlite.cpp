#include "platform/storage/sqlite.h"

#include "platform/data/text.h"
#include "platform/storage/files.h"

#include <QFile>
#include <QScopeGuard>

#include <sqlite3.h>

namespace platform {
namespace {

int bind(sqlite3_stmt *statement, int index, const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default:
        return isNumber(value) ? sqlite3_bind_int64(statement, index, value.toLongLong())
                               : sqlite3_bind_null(statement, index);
    }
}

QVariant column(sqlite3_stmt *statement, int index) {
    const int type = sqlite3_column_type(statement, index);
    if (type == SQLITE_NULL)
        return {};
    if (type == SQLITE_INTEGER)
        return qint64(sqlite3_column_int64(statement, index));
    if (type == SQLITE_FLOAT)
        return sqlite3_column_double(statement, index);
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, index));
    const int size = sqlite3_column_bytes(statement, index);
    if (type == SQLITE_TEXT)
        return QString::fromUtf8(bytes, size);
    return QByteArray(bytes, size);
}

} // namespace

void SqliteDatabase::Closer::operator()(sqlite3 *connection) const {
    sqlite3_close_v2(connection);
}

void SqliteDatabase::Closer::operator()(sqlite3_stmt *statement) const {
    sqlite3_finalize(statement);
}

Result<SqliteDatabase> SqliteDatabase::open(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    // SQLite would make the file readable by all; its journals take the file's mode.
    if (path != ":memory:")
        createOwnerOnlyFile(path);
    SqliteDatabase database;
    sqlite3 *connection = nullptr;
    const int status = sqlite3_open(name.constData(), &connection);
    database.m_connection.reset(connection);
    if (status != SQLITE_OK)
        return database.lastFailure();
    constexpr int kBusyMilliseconds = 2000;
    sqlite3_busy_timeout(connection, kBusyMilliseconds);
    return database;
}

Result<QList<SqliteDatabase::Row>> SqliteDatabase::execute(const QString &sql,
                                                           const QVariantList &values) {
    auto &prepared = m_statements[sql];
    if (!prepared) {
        sqlite3_stmt *made = nullptr;
        if (sqlite3_prepare_v2(m_connection.get(), qUtf8Printable(sql), -1, &made, nullptr))
            return lastFailure();
        prepared.reset(made);
    }
    sqlite3_stmt *statement = prepared.get();
    const auto reset = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    for (int i = 0; i < values.size(); ++i) {
        if (bind(statement, i + 1, values[i]) != SQLITE_OK)
            return lastFailure();
    }

    QList<Row> rows;
    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        Row &row = rows.emplaceBack();
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row.append(column(statement, i));
    }
    if (status != SQLITE_DONE)
        return lastFailure();
    return rows;
}

Result<void> SqliteDatabase::transaction(const std::function<Result<void>()> &work) {
    const auto run = [this](const QString &sql) { return execute(sql).map([](const auto &) {}); };
    if (const Result<void> begun = run("BEGIN IMMEDIATE"); !begun)
        return begun;
    const Result<void> outcome = work().and_then([&] { return run("COMMIT"); });
    if (!outcome)
        std::ignore = run("ROLLBACK");
    return outcome;
}

bool SqliteDatabase::isDamage(const Error &error) {
    return error.domain == kSqliteErrorDomain &&
           (error.code == SQLITE_CORRUPT || error.code == SQLITE_NOTADB);
}

tl::unexpected<Error> SqliteDatabase::lastFailure() const {
    return failure(kSqliteErrorDomain, sqlite3_errcode(m_connection.get()),
                   QString::fromUtf8(sqlite3_errmsg(m_connection.get())));
}

} // namespace platform
