#include "wechat/metrics/database.h"

#include "platform/storage/files.h"
#include "platform/storage/user_defaults.h"
#include "wechat/metrics/config.h"

#include <QFile>

namespace wechat::metrics {
namespace {

using platform::SqliteDatabase;

const QString kVersionKey = QStringLiteral("METRICS_SDK_DB_VER");

constexpr const char *kTables[] = {
    "create table if not exists events(event_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "content TEXT, status INTEGER, send_count INTEGER, ts INTEGER)",
    "create table if not exists user(uid TEXT, user_type INTEGER, app_ver TEXT, ts INTEGER, "
    "PRIMARY KEY(uid))",
    "create table if not exists config(type INTEGER, content TEXT, md5sum TEXT, version INTEGER, "
    "PRIMARY KEY(type))"};

QString legacyCopyPath() {
    return platform::documentsDirectory() + "/.wechat_metrics.db";
}

void removeFile(const QString &path) {
    if (QFile file(path); file.exists() && !file.remove())
        WXMetricsDebugLog("Delete database failed reason:" + file.errorString());
}

} // namespace

/// An earlier version kept its file where the user could see it.
void Database::hideLegacyFile() {
    QFile legacy(platform::documentsDirectory() + "/wechat_metrics.db");
    if (!legacy.exists())
        return;
    deleteLegacyCopy();
    if (!legacy.rename(legacyCopyPath()))
        WXMetricsDebugLog("Unable to move file: " + legacy.errorString());
}

void Database::deleteFile() {
    const std::lock_guard lock(m_mutex);
    close();
    removeFile(path());
}

void Database::deleteLegacyCopy() {
    const std::lock_guard lock(m_mutex);
    close();
    removeFile(legacyCopyPath());
}

QString Database::path() {
    return platform::documentsDirectory() + "/.wechat_metrics_WXMetricsStore";
}

platform::Result<void> Database::open() {
    if (m_connection)
        return {};
    hideLegacyFile();
    auto connection = SqliteDatabase::open(path());
    if (!connection)
        return platform::failure(connection.error());
    for (const char *table : kTables) {
        if (const auto created = connection->execute(table); !created)
            return platform::failure(created.error());
    }
    m_connection = std::move(*connection);

    if (auto &defaults = platform::UserDefaults::standard(); defaults.integer(kVersionKey) == 0)
        defaults.set(kVersionKey, 1);
    return {};
}

void Database::replaceDamagedFile() {
    m_connection.reset();
    ++m_generation;
    platform::moveAside(path());
    if (QFile::exists(path()))
        WXMetricsDebugLog("Delete database failed reason:" + path() + " could not be moved aside");
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path() + suffix);
}

std::optional<Database::Rows> Database::execute(const QString &sql, const QVariantList &values) {
    const std::lock_guard lock(m_mutex);
    const auto attempt = [&] {
        return open().and_then([&] { return m_connection->execute(sql, values); });
    };
    auto rows = attempt();
    if (!rows && SqliteDatabase::isDamage(rows.error())) {
        replaceDamagedFile();
        rows = attempt();
    }
    if (rows)
        return std::move(*rows);
    if (m_connection) {
        WXMetricsDebugLog("Failed to execute sql:" + sql +
                          " for reason:" + rows.error().description());
    } else {
        WXMetricsDebugLog("open sqlite db failed.");
        WXMetricsDebugLog("NULL database to init table.");
    }
    return std::nullopt;
}

bool Database::inTransaction(const std::function<void()> &work) {
    const std::lock_guard lock(m_mutex);
    if (!execute("BEGIN TRANSACTION"))
        return false;
    work();
    if (execute("END TRANSACTION"))
        return true;
    // Left open, the transaction would swallow every later insert.
    execute("ROLLBACK");
    return false;
}

bool Database::openNow() {
    const std::lock_guard lock(m_mutex);
    auto opened = open();
    if (!opened && SqliteDatabase::isDamage(opened.error())) {
        replaceDamagedFile();
        opened = open();
    }
    if (opened)
        return true;
    WXMetricsDebugLog("open sqlite db failed.");
    return false;
}

void Database::close() {
    const std::lock_guard lock(m_mutex);
    m_connection.reset();
}

int Database::generation() {
    const std::lock_guard lock(m_mutex);
    return m_generation;
}

} // namespace wechat::metrics
