#pragma once

#include "platform/error.h"
#include "weibo/database/result_set.h"

#include <atomic>
#include <functional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace weibo {

/// The codes of this domain are SQLite's.
inline const QString kDatabaseErrorDomain = QStringLiteral("WBDatabase");

/// A file's path; nothing stands for a database in memory.
using DatabasePath = std::optional<QString>;
/// How the log shows one.
QString describePath(const DatabasePath &path);

/// One connection to a SQLite file, for one thread at a time. A statement that is started while
/// an update is running, as from a SQL function, is refused.
class WBDatabase {
public:
    using Function = std::function<void(sqlite3_context *, int count, sqlite3_value **values)>;
    /// Work that is undone if it sets `rollback`, or throws.
    using Transaction = std::function<void(WBDatabase &, bool &rollback)>;

    /// Not yet open. Throws `std::logic_error` if SQLite was built without thread safety.
    explicit WBDatabase(DatabasePath path = {});
    ~WBDatabase();
    Q_DISABLE_COPY_MOVE(WBDatabase)

    static QString sqliteLibVersion();
    static bool isSQLiteThreadSafe();

    /// Logs statements that cannot be prepared; those that fail while running always are.
    bool logsErrors = false;
    /// Aborts on a closed or occupied database, and on a logged failure to prepare.
    bool crashOnErrors = false;
    /// Logs every statement and its values.
    bool traceExecution = false;
    /// For the caller's own use.
    bool checkedOut = false;
    /// An operation gives up after this many busy results and two more; with 0, never.
    int busyRetryTimeout = 0;

    const DatabasePath &databasePath() const { return m_path; }
    /// Null while closed.
    sqlite3 *sqliteHandle() const { return m_connection; }
    QString description() const;

    /// Creates a missing file, owner-only. True at once if already open.
    bool open();
    /// Opens with SQLite's flags, closing any connection first.
    bool openWithFlags(int flags);
    /// Closes the result sets and cached statements too. False if the database stays busy, and
    /// from inside a SQL function.
    bool close();
    /// Whether it is open; logs if it is not.
    bool databaseExists() const;
    /// Whether it is open and its schema can be read.
    bool goodConnection();
    /// There is no encryption: both fail.
    bool setKey(const QString &) { return false; }
    bool rekey(const QString &) { return false; }

    /// Null on failure. Nothing runs until the first `next`.
    std::unique_ptr<WBResultSet> executeQuery(const QString &sql, WBArguments arguments = {});
    /// Throws `std::logic_error` if the statement yields a row.
    bool executeUpdate(const QString &sql, WBArguments arguments = {});
    /// `executeUpdate`, with the reason for a failure.
    platform::Result<void> update(const QString &sql, WBArguments arguments = {});
    /// The values are bound, never written into the text: see `extractSQL`.
    std::unique_ptr<WBResultSet> executeQueryWithFormat(const QString &format,
                                                        const QVariantList &values);
    bool executeUpdateWithFormat(const QString &format, const QVariantList &values);

    qint64 lastInsertRowId() const;
    int changes() const;

    /// Exclusive from the start.
    bool beginTransaction();
    bool beginDeferredTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;
    /// Runs `work` if a transaction can be begun, and leaves none open. True if it was committed.
    bool runTransaction(bool deferred, const Transaction &work);

    platform::Result<void> startSavePointWithName(const QString &name);
    platform::Result<void> releaseSavePointWithName(const QString &name);
    platform::Result<void> rollbackToSavePointWithName(const QString &name);
    /// Both run `work` if a savepoint can be started, and leave none open.
    platform::Result<void> inSavePoint(const std::function<void(bool &rollback)> &work);
    platform::Result<void> runSavePoint(const QString &name, const Transaction &work);

    int lastErrorCode() const;
    QString lastErrorMessage() const;
    platform::Error lastError() const;
    /// An error of this domain with the last code and `message`.
    platform::Error errorWithMessage(const QString &message) const;
    bool hadError() const;

    /// Registers a SQL function of `maximumArguments` arguments, or any number for -1, with the
    /// open connection. It must not throw.
    void makeFunctionNamed(const QString &name, int maximumArguments, Function function);

    bool shouldCacheStatements() const { return m_cachesStatements; }
    void setShouldCacheStatements(bool caches);
    /// Null if there is none.
    const WBStatement *cachedStatementForQuery(const QString &sql) const;
    /// Keeps `statement` for the next run of `sql`, whether or not caching is on.
    void setCachedStatement(std::shared_ptr<WBStatement> statement, const QString &sql);
    void clearCachedStatements();

    bool hasOpenResultSets() const { return !m_openResultSets.empty(); }
    void closeOpenResultSets();
    /// A result set that closes says so, and `close` then has one fewer to close.
    void resultSetDidClose(const WBResultSet *resultSet);

    /// Logs that a statement was refused because another is running.
    void warnInUse() const;

private:
    friend class WBResultSet;
    class Execution;
    using Statement = std::shared_ptr<WBStatement>;
    enum class Kind { Query, Update };

    bool canExecute() const;
    void report(const QString &line) const;
    platform::Result<Statement> boundStatement(Kind kind, const QString &sql,
                                               WBArguments arguments);
    const Statement &lookUpStatement(const QString &sql);
    platform::Result<Statement> prepare(Kind kind, const QString &sql);
    platform::Result<void> bind(Kind kind, WBStatement &statement, WBArguments arguments);
    platform::Result<void> run(WBStatement &statement);
    bool changeTransaction(const QString &sql, bool inside);

    const DatabasePath m_path;
    sqlite3 *m_connection = nullptr;
    /// What stands for the last code while there is no connection to ask.
    int m_codeWhileClosed;
    std::atomic<bool> m_isExecutingStatement = false;
    /// While a result set works out its next row; its functions may run other statements.
    bool m_isSteppingQuery = false;
    bool m_inTransaction = false;
    bool m_cachesStatements = false;
    QHash<QString, Statement> m_cachedStatements;
    /// What the cache answered last, which a loop asks for again.
    Statement m_recentStatement;
    std::vector<WBResultSet *> m_openResultSets;
};

} // namespace weibo
