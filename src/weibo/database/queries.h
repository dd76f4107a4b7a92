#pragma once

#include "weibo/database/database.h"

/// Questions to a database that have one answer.
namespace weibo {

/// The first column of the first row; nothing, 0 or false without a row.
std::optional<QString> stringForQuery(WBDatabase &database, const QString &sql,
                                      WBArguments arguments = {});
int intForQuery(WBDatabase &database, const QString &sql, WBArguments arguments = {});
qint64 longForQuery(WBDatabase &database, const QString &sql, WBArguments arguments = {});
bool boolForQuery(WBDatabase &database, const QString &sql, WBArguments arguments = {});
double doubleForQuery(WBDatabase &database, const QString &sql, WBArguments arguments = {});
std::optional<QByteArray> dataForQuery(WBDatabase &database, const QString &sql,
                                       WBArguments arguments = {});
std::optional<QDateTime> dateForQuery(WBDatabase &database, const QString &sql,
                                      WBArguments arguments = {});
/// The first row, as `WBResultSet::stringResultDict` gives it.
std::optional<QMap<QString, QString>> stringDictForQuery(WBDatabase &database, const QString &sql,
                                                         WBArguments arguments = {});

/// Both ignore letter case.
bool tableExists(WBDatabase &database, const QString &table);
bool columnExists(WBDatabase &database, const QString &table, const QString &column);

/// Rows of type, name, tbl_name, rootpage and sql, for temporary objects too.
std::unique_ptr<WBResultSet> getSchema(WBDatabase &database);
/// A row for each column of the table.
std::unique_ptr<WBResultSet> getTableSchema(WBDatabase &database, const QString &table);

/// Whether the statement can be prepared; it is not run. The error has SQLite's code, in the domain
/// "NSCocoaErrorDomain".
platform::Result<void> validateSQL(WBDatabase &database, const QString &sql);

} // namespace weibo
