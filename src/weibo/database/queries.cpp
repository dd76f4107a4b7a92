#include "weibo/database/queries.h"

#include "weibo/database/busy_retry.h"
#include "weibo/database/sql_text.h"

namespace weibo {
namespace {

constexpr BusySite kValidateSite{"-[WBDatabase(WBDatabaseAdditions) validateSQL:error:]", 171};

template <typename Value>
Value firstValue(WBDatabase &database, const QString &sql, WBArguments arguments,
                 Value (WBResultSet::*getter)(const WBResultSet::Column &) const) {
    const auto rows = database.executeQuery(sql, arguments);
    return rows && rows->next() ? (*rows.*getter)(0) : Value();
}

} // namespace

std::optional<QString> stringForQuery(WBDatabase &database, const QString &sql,
                                      WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::stringForColumn);
}

int intForQuery(WBDatabase &database, const QString &sql, WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::intForColumn);
}

qint64 longForQuery(WBDatabase &database, const QString &sql, WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::longForColumn);
}

bool boolForQuery(WBDatabase &database, const QString &sql, WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::boolForColumn);
}

double doubleForQuery(WBDatabase &database, const QString &sql, WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::doubleForColumn);
}

std::optional<QByteArray> dataForQuery(WBDatabase &database, const QString &sql,
                                       WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::dataForColumn);
}

std::optional<QDateTime> dateForQuery(WBDatabase &database, const QString &sql,
                                      WBArguments arguments) {
    return firstValue(database, sql, arguments, &WBResultSet::dateForColumn);
}

std::optional<QMap<QString, QString>> stringDictForQuery(WBDatabase &database, const QString &sql,
                                                         WBArguments arguments) {
    const auto rows = database.executeQuery(sql, arguments);
    return rows && rows->next() ? rows->stringResultDict() : std::nullopt;
}

bool tableExists(WBDatabase &database, const QString &table) {
    // SQLite's lower() folds only ASCII, as `QByteArray` does.
    const auto rows = database.executeQuery(
        "select [sql] from sqlite_master where [type] = 'table' and lower(name) = ?",
        {QString::fromUtf8(table.toUtf8().toLower())});
    return rows && rows->next();
}

bool columnExists(WBDatabase &database, const QString &table, const QString &column) {
    const auto columns = getTableSchema(database, table);
    while (columns && columns->next()) {
        if (columns->stringForColumn("name").value_or("").toLower() == column.toLower())
            return true;
    }
    return false;
}

std::unique_ptr<WBResultSet> getSchema(WBDatabase &database) {
    return database.executeQuery(
        "SELECT type, name, tbl_name, rootpage, sql FROM (SELECT * FROM sqlite_master UNION ALL "
        "SELECT * FROM sqlite_temp_master) WHERE type != 'meta' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY tbl_name, type DESC, name");
}

std::unique_ptr<WBResultSet> getTableSchema(WBDatabase &database, const QString &table) {
    return database.executeQuery("PRAGMA table_info(" + quotedName(table) + ')');
}

platform::Result<void> validateSQL(WBDatabase &database, const QString &sql) {
    sqlite3_stmt *handle = nullptr;
    const bool valid =
        database.databaseExists() &&
        BusyRetry(database).prepare(qUtf8Printable(sql), &handle, kValidateSite) == SQLITE_OK;
    sqlite3_finalize(handle);
    if (valid)
        return {};
    return platform::failure("NSCocoaErrorDomain", database.lastErrorCode(),
                             database.lastErrorMessage());
}

} // namespace weibo
