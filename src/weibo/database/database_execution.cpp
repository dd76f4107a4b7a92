#include "weibo/database/database.h"

#include "platform/log.h"
#include "weibo/database/busy_retry.h"
#include "weibo/database/sql_text.h"

namespace weibo {
namespace {

using platform::Result;

constexpr char kQueryMethod[] =
    "-[WBDatabase executeQuery:withArgumentsInArray:orDictionary:orVAList:]";
constexpr char kUpdateMethod[] =
    "-[WBDatabase executeUpdate:error:withArgumentsInArray:orDictionary:orVAList:]";
constexpr BusySite kPrepareQuerySite{kQueryMethod, 535};
constexpr BusySite kPrepareUpdateSite{kUpdateMethod, 714};
constexpr BusySite kStepUpdateSite{kUpdateMethod, 828};

auto failureWithCode(int code) {
    return platform::failure(kDatabaseErrorDomain, code, sqlite3_errstr(code));
}

auto loggedBindFailure(const QString &line) {
    platform::log(line);
    return platform::failure(kDatabaseErrorDomain, SQLITE_RANGE, line);
}

void logStepFailure(int code, const QString &message, const QString &sql) {
    const char *format = code == SQLITE_ERROR ? "Error calling sqlite3_step (%1: %2) SQLITE_ERROR"
                         : code == SQLITE_MISUSE
                             ? "Error calling sqlite3_step (%1: %2) SQLITE_MISUSE"
                             : "Unknown error calling sqlite3_step (%1: %2) eu";
    platform::log(QString(format).arg(code).arg(message));
    platform::log("DB Query: " + sql);
}

bool isSameText(const QString &one, const QString &other) {
    return (one.constData() == other.constData() && one.size() == other.size()) || one == other;
}

} // namespace

/// Marks the database as occupied for as long as it lives, if it is open and was not.
class WBDatabase::Execution {
public:
    explicit Execution(WBDatabase &database) {
        if (!database.m_connection) {
            database.databaseExists();
            return;
        }
        if (database.m_isExecutingStatement.exchange(true, std::memory_order_acquire))
            database.warnInUse();
        else
            m_flag = &database.m_isExecutingStatement;
    }
    ~Execution() {
        if (m_flag)
            m_flag->store(false, std::memory_order_release);
    }
    Q_DISABLE_COPY_MOVE(Execution)

    explicit operator bool() const { return m_flag; }

private:
    std::atomic<bool> *m_flag = nullptr;
};

std::unique_ptr<WBResultSet> WBDatabase::executeQuery(const QString &sql, WBArguments arguments) {
    const Execution execution(*this);
    if (!execution)
        return nullptr;
    auto statement = boundStatement(Kind::Query, sql, arguments);
    return statement ? std::make_unique<WBResultSet>(std::move(*statement), *this) : nullptr;
}

Result<void> WBDatabase::update(const QString &sql, WBArguments arguments) {
    const Execution execution(*this);
    if (!execution)
        return failureWithCode(SQLITE_MISUSE);
    const auto statement = boundStatement(Kind::Update, sql, arguments);
    if (!statement)
        return platform::failure(statement.error());
    return run(**statement);
}

bool WBDatabase::executeUpdate(const QString &sql, WBArguments arguments) {
    return update(sql, arguments).has_value();
}

std::unique_ptr<WBResultSet> WBDatabase::executeQueryWithFormat(const QString &format,
                                                                const QVariantList &values) {
    const BoundSQL bound = extractSQL(format, values);
    return executeQuery(bound.sql, bound.arguments);
}

bool WBDatabase::executeUpdateWithFormat(const QString &format, const QVariantList &values) {
    const BoundSQL bound = extractSQL(format, values);
    return executeUpdate(bound.sql, bound.arguments);
}

Result<WBDatabase::Statement> WBDatabase::boundStatement(Kind kind, const QString &sql,
                                                         WBArguments arguments) {
    if (traceExecution) {
        platform::log(description() +
                      (kind == Kind::Query ? " executeQuery: " : " executeUpdate: ") + sql);
    }
    // A cached statement that an open result set is stepping cannot serve a second caller.
    const Statement &cached = lookUpStatement(sql);
    auto statement = cached && !cached->isInUse() ? cached : prepare(kind, sql);
    if (!statement)
        return statement;
    if (const auto bound = bind(kind, **statement, arguments); !bound)
        return platform::failure(bound.error());
    if (m_cachesStatements && !cached)
        setCachedStatement(*statement, sql);
    return statement;
}

const WBDatabase::Statement &WBDatabase::lookUpStatement(const QString &sql) {
    // A loop passes the same text each time, which then needs no comparing.
    if (!m_recentStatement || !isSameText(m_recentStatement->query(), sql))
        m_recentStatement = m_cachedStatements.value(sql);
    return m_recentStatement;
}

Result<WBDatabase::Statement> WBDatabase::prepare(Kind kind, const QString &sql) {
    sqlite3_stmt *handle = nullptr;
    const int code =
        BusyRetry(*this).prepare(sql.toUtf8().constData(), &handle,
                                 kind == Kind::Query ? kPrepareQuerySite : kPrepareUpdateSite);
    if (code == SQLITE_OK)
        return std::make_shared<WBStatement>(handle, sql);
    if (logsErrors && !isBusy(code)) {
        platform::log(QString("DB Error: %1 \"%2\"").arg(lastErrorCode()).arg(lastErrorMessage()));
        platform::log("DB Query: " + sql);
        report("DB Path: " + describePath(m_path));
    }
    return platform::failure(lastError());
}

Result<void> WBDatabase::bind(Kind kind, WBStatement &statement, WBArguments arguments) {
    const int wanted = statement.parameterCount();
    int bound = 0;
    if (arguments.named) {
        for (const auto &[key, value] : arguments.named->asKeyValueRange()) {
            const int parameter =
                sqlite3_bind_parameter_index(statement.statement(), qUtf8Printable(':' + key));
            if (parameter == 0)
                return loggedBindFailure("Could not find index for " + key);
            if (const int code = statement.bindObject(value, parameter); code != SQLITE_OK)
                return failureWithCode(code);
            ++bound;
        }
    }
    for (const QVariant &value : arguments.positional) {
        if (bound == wanted)
            break;
        if (traceExecution)
            platform::log("obj: " + descriptionOf(value));
        if (const int code = statement.bindObject(value, ++bound); code != SQLITE_OK)
            return failureWithCode(code);
    }
    for (const WBValue &value : arguments.listed) {
        if (bound == wanted)
            break;
        if (traceExecution)
            platform::log("obj: " + descriptionOf(value.toVariant()));
        if (const int code = statement.bindValue(value, ++bound); code != SQLITE_OK)
            return failureWithCode(code);
    }
    if (bound == wanted)
        return {};
    return loggedBindFailure("Error: the bind count is not correct for the # of variables " +
                             (kind == Kind::Query ? QString("(executeQuery)")
                                                  : '(' + statement.query() + ") (executeUpdate)"));
}

Result<void> WBDatabase::run(WBStatement &statement) {
    statement.beginUse();
    const int code = stepRetryingWhileBusy(*this, statement.statement(), kStepUpdateSite, "eu");
    Result<void> result;
    if (code != SQLITE_DONE) {
        result = platform::failure(kDatabaseErrorDomain, code, lastErrorMessage());
        if (!isBusy(code))
            logStepFailure(code, lastErrorMessage(), statement.query());
    }
    if (const int reset = statement.reset(); reset != SQLITE_OK) {
        platform::log(QString("Unknown error finalizing or resetting statement (%1: %2)")
                          .arg(reset)
                          .arg(lastErrorMessage()));
        platform::log("DB Query: " + statement.query());
    }
    if (code == SQLITE_ROW) {
        throw std::logic_error("A executeUpdate is being called with a query string '" +
                               statement.query().toStdString() + "'");
    }
    return result;
}

} // namespace weibo
