#pragma once

#include "platform/error.h"

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The codes of this domain are SQLite's primary result codes.
inline const QString kSqliteErrorDomain = QStringLiteral("SQLiteErrorDomain");

/// One connection to a SQLite file. Values are always bound, and statements are prepared once.
/// One thread at a time.
class SqliteDatabase {
public:
    /// Each column is a `qint64`, `double`, `QString` or `QByteArray`, or invalid for NULL.
    using Row = QVariantList;

    /// Opens the file, creating it owner-only. ":memory:" is a database without one.
    static Result<SqliteDatabase> open(const QString &path);

    /// Runs one statement with `values` for its question marks, and returns its rows.
    Result<QList<Row>> execute(const QString &sql, const QVariantList &values = {});

    /// Commits what `work` did, or rolls it back if either fails.
    Result<void> transaction(const std::function<Result<void>()> &work);

    /// Whether the error says that the file is not, or is no longer, a sound database.
    static bool isDamage(const Error &error);

private:
    struct Closer {
        void operator()(sqlite3 *connection) const;
        void operator()(sqlite3_stmt *statement) const;
    };

    SqliteDatabase() = default;
    tl::unexpected<Error> lastFailure() const;

    std::unique_ptr<sqlite3, Closer> m_connection;
    std::map<QString, std::unique_ptr<sqlite3_stmt, Closer>> m_statements;
};

} // namespace platform
