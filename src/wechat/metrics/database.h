#pragma once

#include "platform/storage/sqlite.h"

#include <mutex>
#include <optional>

namespace wechat::metrics {

/// The file with the tables "events", "user" and "config". It opens on first use, also after it was
/// closed, and starts afresh when it turns out to be damaged. Any thread.
class Database {
public:
    using Rows = QList<platform::SqliteDatabase::Row>;

    static QString path();

    /// Nothing, and a debug line, if the statement fails.
    std::optional<Rows> execute(const QString &sql, const QVariantList &values = {});

    /// Runs `work` with no other thread's statements in between, and commits them together. False
    /// if they were not committed.
    bool inTransaction(const std::function<void()> &work);

    /// Opens now rather than at the first statement. False, with a debug line, if it cannot.
    bool openNow();
    void close();
    /// Close, then remove the file, or the copy that an earlier version left beside it. A failed
    /// removal is in the debug log.
    void deleteFile();
    void deleteLegacyCopy();

    /// Rises when the file is replaced: row ids of an earlier generation name other rows.
    int generation();

private:
    platform::Result<void> open();
    void replaceDamagedFile();
    void hideLegacyFile();

    std::recursive_mutex m_mutex;
    std::optional<platform::SqliteDatabase> m_connection;
    int m_generation = 0;
};

} // namespace wechat::metrics
