#include "platform/storage/sqlite.h"

#include "platform/data/text.h"
#include "platform/storage/files.h"

#include <QFile>
#include <QScopeGuard>

#include <sqlite3.h>

namespace platform {
namespace {

tl::unexpected<Error> refused(int code, const QString &description) {
    return failure(kSqliteErrorDomain, code, description);
}

bool isNull(const QVariant &value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

int bind(sqlite3_stmt *statement, int index, const QVariant &value) {
    if (isNull(value))
        return sqlite3_bind_null(statement, index);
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
        // Storing NULL for a value of another type would lose it without a word.
        return isNumber(value) ? sqlite3_bind_int64(statement, index, value.toLongLong())
                               : SQLITE_MISMATCH;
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
    if (type == SQLITE_TEXT) {
        // Asked for as text, SQLite converts from a file's own encoding, which may be UTF-16.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
    }
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, index));
    return QByteArray(bytes, sqlite3_column_bytes(statement, index));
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
    auto prepared = m_statements.find(sql);
    if (prepared == m_statements.end()) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *made = nullptr;
        const char *rest = nullptr;
        if (sqlite3_prepare_v2(m_connection.get(), text.constData(), int(text.size()), &made,
                               &rest))
            return lastFailure();
        std::unique_ptr<sqlite3_stmt, Closer> first(made);
        if (!first)
            return refused(SQLITE_MISUSE, "no statement");
        // Whatever followed the first statement would never run, though the call succeeded.
        sqlite3_stmt *next = nullptr;
        const int status = sqlite3_prepare_v2(m_connection.get(), rest, int(text.constEnd() - rest),
                                              &next, nullptr);
        sqlite3_finalize(next);
        if (status != SQLITE_OK || next)
            return refused(SQLITE_MISUSE, "more than one statement");
        prepared = m_statements.emplace(sql, std::move(first)).first;
    }
    sqlite3_stmt *statement = prepared->second.get();
    // A parameter left without a value would be NULL.
    if (sqlite3_bind_parameter_count(statement) != values.size())
        return refused(SQLITE_RANGE, QString("%1 values for %2 parameters")
                                         .arg(values.size())
                                         .arg(sqlite3_bind_parameter_count(statement)));
    const auto reset = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    for (int i = 0; i < values.size(); ++i) {
        const int status = bind(statement, i + 1, values[i]);
        if (status == SQLITE_MISMATCH)
            return refused(status,
                           QString("value %1 is a %2").arg(i + 1).arg(values[i].typeName()));
        if (status != SQLITE_OK)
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
