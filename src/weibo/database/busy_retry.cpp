#include "weibo/database/busy_retry.h"

#include "platform/log.h"
#include "weibo/database/database.h"

#include <thread>

namespace weibo {

bool BusyRetry::wait() {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    const int limit = m_database.busyRetryTimeout;
    return limit == 0 || m_retries++ <= limit;
}

bool BusyRetry::waitOrGiveUp(BusySite site) {
    if (wait())
        return true;
    platform::log(QString::asprintf("%s:%d Database busy (%s)", site.method, site.number,
                                    qUtf8Printable(describePath(m_database.databasePath()))));
    platform::log("Database busy");
    return false;
}

int BusyRetry::prepare(const char *sql, sqlite3_stmt **statement, BusySite site) {
    int code;
    do {
        code = sqlite3_prepare_v2(m_database.sqliteHandle(), sql, -1, statement, nullptr);
    } while (isBusy(code) && waitOrGiveUp(site));
    return code;
}

int BusyRetry::stepAgain(sqlite3_stmt *statement, int code, BusySite site, const char *tag) {
    for (;;) {
        if (code == SQLITE_LOCKED) {
            if (const int reset = sqlite3_reset(statement); reset != SQLITE_LOCKED)
                platform::log(
                    QString::asprintf("Unexpected result from sqlite3_reset (%d) %s", reset, tag));
        }
        if (!isBusy(code) || !waitOrGiveUp(site))
            return code;
        code = sqlite3_step(statement);
    }
}

} // namespace weibo
