#include "weibo/database/database.h"

#include "platform/log.h"
#include "platform/storage/files.h"
#include "weibo/database/busy_retry.h"

#include <QFile>

namespace weibo {
namespace {

/// SQLite would make the file readable by all.
void createOwnerOnly(const QString &path) {
    if (!path.isEmpty() && path != ":memory:" && !path.startsWith("file:"))
        platform::createOwnerOnlyFile(path);
}

void finalizeLeakedStatements(sqlite3 *connection) {
    while (sqlite3_stmt *statement = sqlite3_next_stmt(connection, nullptr)) {
        platform::log("Closing leaked statement");
        sqlite3_finalize(statement);
    }
}

} // namespace

QString describePath(const DatabasePath &path) {
    return path.value_or("(null)");
}

WBDatabase::WBDatabase(DatabasePath path)
    : m_path(std::move(path)), m_codeWhileClosed(SQLITE_MISUSE) {
    if (!isSQLiteThreadSafe())
        throw std::logic_error("sqlite3_threadsafe()");
}

WBDatabase::~WBDatabase() {
    // What keeps it busy, such as a backup, then closes it when it ends.
    if (!close())
        sqlite3_close_v2(m_connection);
}

QString WBDatabase::sqliteLibVersion() {
    return sqlite3_libversion();
}

bool WBDatabase::isSQLiteThreadSafe() {
    return sqlite3_threadsafe() != 0;
}

QString WBDatabase::description() const {
    return QString::asprintf("<WBDatabase: %p>", static_cast<const void *>(this));
}

bool WBDatabase::open() {
    return m_connection || openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool WBDatabase::openWithFlags(int flags) {
    if (!close())
        return false;
    const QString path = m_path.value_or(":memory:");
    if ((flags & SQLITE_OPEN_CREATE) && !(flags & SQLITE_OPEN_MEMORY))
        createOwnerOnly(path);
    const QByteArray name = QFile::encodeName(path);
    const int code = sqlite3_open_v2(name.constData(), &m_connection, flags, nullptr);
    m_codeWhileClosed = code == SQLITE_OK ? SQLITE_MISUSE : code;
    if (code == SQLITE_OK)
        return true;
    platform::log(QString("error opening!: %1").arg(code));
    // SQLite hands out a connection even so, which the next `open` would take for a good one.
    sqlite3_close(std::exchange(m_connection, nullptr));
    return false;
}

bool WBDatabase::close() {
    if (m_isExecutingStatement || m_isSteppingQuery) {
        warnInUse();
        return false;
    }
    clearCachedStatements();
    closeOpenResultSets();

    BusyRetry retry(*this);
    int code;
    for (bool first = true; isBusy(code = sqlite3_close(m_connection)); first = false) {
        if (!retry.wait()) {
            platform::log("-[WBDatabase close]:125");
            platform::log("Database busy, unable to close");
            return false;
        }
        if (first)
            finalizeLeakedStatements(m_connection);
    }
    if (code != SQLITE_OK)
        platform::log(QString("error closing!: %1").arg(code));
    m_connection = nullptr;
    m_inTransaction = false;
    return true;
}

void WBDatabase::report(const QString &line) const {
    platform::log(line);
    if (crashOnErrors)
        std::abort();
}

void WBDatabase::warnInUse() const {
    report(QString("The WBDatabase %1 is currently in use.").arg(description()));
}

bool WBDatabase::databaseExists() const {
    if (!m_connection)
        report(QString("The WBDatabase %1 is not open.").arg(description()));
    return m_connection;
}

bool WBDatabase::goodConnection() {
    return m_connection && executeQuery("select name from sqlite_master where type='table'");
}

qint64 WBDatabase::lastInsertRowId() const {
    return canExecute() ? sqlite3_last_insert_rowid(m_connection) : 0;
}

int WBDatabase::changes() const {
    return canExecute() ? sqlite3_changes(m_connection) : 0;
}

bool WBDatabase::canExecute() const {
    if (m_isExecutingStatement)
        warnInUse();
    return !m_isExecutingStatement && databaseExists();
}

int WBDatabase::lastErrorCode() const {
    return m_connection ? sqlite3_errcode(m_connection) : m_codeWhileClosed;
}

QString WBDatabase::lastErrorMessage() const {
    return m_connection ? sqlite3_errmsg(m_connection) : sqlite3_errstr(m_codeWhileClosed);
}

platform::Error WBDatabase::lastError() const {
    return errorWithMessage(lastErrorMessage());
}

platform::Error WBDatabase::errorWithMessage(const QString &message) const {
    return platform::makeError(kDatabaseErrorDomain, lastErrorCode(), message);
}

bool WBDatabase::hadError() const {
    const int code = lastErrorCode();
    return code > SQLITE_OK && code < SQLITE_ROW;
}

void WBDatabase::makeFunctionNamed(const QString &name, int maximumArguments, Function function) {
    if (!databaseExists())
        return;
    const auto call = [](sqlite3_context *context, int count, sqlite3_value **values) {
        (*static_cast<Function *>(sqlite3_user_data(context)))(context, count, values);
    };
    const auto destroy = [](void *owned) { delete static_cast<Function *>(owned); };
    sqlite3_create_function_v2(m_connection, qUtf8Printable(name), maximumArguments, SQLITE_UTF8,
                               new Function(std::move(function)), call, nullptr, nullptr, destroy);
}

void WBDatabase::setShouldCacheStatements(bool caches) {
    m_cachesStatements = caches;
    if (!caches)
        clearCachedStatements();
}

const WBStatement *WBDatabase::cachedStatementForQuery(const QString &sql) const {
    return m_cachedStatements.value(sql).get();
}

void WBDatabase::setCachedStatement(std::shared_ptr<WBStatement> statement, const QString &sql) {
    if (m_recentStatement && m_recentStatement->query() == sql)
        m_recentStatement = nullptr;
    m_cachedStatements.insert(sql, std::move(statement));
}

void WBDatabase::resultSetDidClose(const WBResultSet *resultSet) {
    std::erase(m_openResultSets, resultSet);
}

void WBDatabase::clearCachedStatements() {
    m_cachedStatements.clear();
    m_recentStatement = nullptr;
}

void WBDatabase::closeOpenResultSets() {
    while (hasOpenResultSets())
        m_openResultSets.back()->close();
}

} // namespace weibo
