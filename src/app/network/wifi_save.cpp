#include "app/network/wifi_save.h"

#include "platform/log.h"
#include "platform/storage/files.h"

#include <QFile>

#include <sqlite3.h>

namespace app {
namespace {

using platform::Result;
using platform::SqliteDatabase;

const QString kCreateTable = "CREATE TABLE IF NOT EXISTS Wifi (ssid TEXT, sign TEXT)";

} // namespace

WifiSave::WifiSave(QString path) : m_path(std::move(path)) {
    const Result<void> loaded = load();
    if (loaded)
        return;
    platform::log("quorbela: cannot read " + m_path + ": " + loaded.error().description());
    // A table of another shape is damage too. A store that is only busy or locked is left alone.
    const auto code = loaded.error().code;
    if (SqliteDatabase::isDamage(loaded.error()) || code == SQLITE_ERROR || code == SQLITE_CANTOPEN)
        platform::moveAside(m_path);
}

QString WifiSave::applicationDocumentsDirectory() {
    return platform::documentsDirectory();
}

WifiSave &WifiSave::shareWifiSave() {
    static auto *registry = new WifiSave(applicationDocumentsDirectory() + "/Model.sqlite");
    return *registry;
}

Result<void> WifiSave::load() {
    if (!QFile::exists(m_path))
        return {};
    Result<SqliteDatabase> store = SqliteDatabase::open(m_path);
    if (!store)
        return platform::failure(store.error());
    const auto rows = store->execute(kCreateTable).and_then([&](const auto &) {
        return store->execute("SELECT ssid, sign FROM Wifi ORDER BY rowid");
    });
    if (!rows)
        return platform::failure(rows.error());
    for (const SqliteDatabase::Row &row : *rows)
        m_records.append({row[0].toString(), row[1].toString()});
    return {};
}

bool WifiSave::addWifi(const Wifi &wifi) {
    m_records.append(wifi);
    m_unsaved.append({"INSERT INTO Wifi (ssid, sign) VALUES (?, ?)", {wifi.ssid, wifi.sign}});
    return saveContext();
}

void WifiSave::deleteWifi(const Wifi &wifi) {
    const QString ssid = wifi.ssid;
    if (m_records.removeIf([&](const Wifi &record) { return record.ssid == ssid; }) > 0)
        m_unsaved.append({"DELETE FROM Wifi WHERE ssid = ?", {ssid}});
    saveContext();
}

std::optional<Wifi> WifiSave::findWifiBySSID(const QString &ssid, const QString &sign) const {
    const qsizetype index = m_records.indexOf(Wifi{ssid, sign});
    return index < 0 ? std::nullopt : std::optional(m_records[index]);
}

QList<Wifi> WifiSave::requestWithPredicate(const Predicate &predicate) const {
    QList<Wifi> matching;
    std::ranges::copy_if(m_records, std::back_inserter(matching), predicate);
    return matching;
}

bool WifiSave::saveContext() {
    if (m_unsaved.isEmpty())
        return true;
    const Result<void> saved = SqliteDatabase::open(m_path).and_then([this](SqliteDatabase store) {
        return store.transaction([&]() -> Result<void> {
            for (const Change &change : QList<Change>{{kCreateTable}} + m_unsaved) {
                if (const auto done = store.execute(change.sql, change.values); !done)
                    return platform::failure(done.error());
            }
            return {};
        });
    });
    if (saved)
        m_unsaved.clear();
    else
        platform::log("quorbela: cannot save " + m_path + ": " + saved.error().description());
    return saved.has_value();
}

} // namespace app
