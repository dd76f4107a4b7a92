#pragma once

#include <sqlite3.h>

namespace weibo {

class WBDatabase;

inline bool isBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

/// How the log names an operation that gave up on a busy database.
struct BusySite {
    const char *method;
    int number;
};

/// One operation's waiting for a database that another connection holds.
class BusyRetry {
public:
    explicit BusyRetry(const WBDatabase &database) : m_database(database) {}

    /// Pauses after a busy result; false once the database's limit is used up.
    bool wait();

    /// Both try until the result is not busy, or log that they gave up, and return SQLite's code.
    int prepare(const char *sql, sqlite3_stmt **statement, BusySite site);
    /// Goes on from a first step whose result was `code`. `tag` ends the line about a reset that
    /// went wrong.
    int stepAgain(sqlite3_stmt *statement, int code, BusySite site, const char *tag);

private:
    bool waitOrGiveUp(BusySite site);

    const WBDatabase &m_database;
    long long m_retries = 0;
};

/// Steps as `BusyRetry` does, with no retry to set up for the step that is not busy.
inline int stepRetryingWhileBusy(const WBDatabase &database, sqlite3_stmt *statement, BusySite site,
                                 const char *tag) {
    const int code = sqlite3_step(statement);
    return isBusy(code) ? BusyRetry(database).stepAgain(statement, code, site, tag) : code;
}

} // namespace weibo
