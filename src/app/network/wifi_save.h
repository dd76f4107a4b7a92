#pragma once

#include "platform/storage/sqlite.h"

#include <optional>

namespace app {

/// A network for which the user has asked for a profile.
struct Wifi {
    QString ssid;
    QString sign;

    bool operator==(const Wifi &) const = default;
};

/// The registry of those networks, in "Model.sqlite". It may hold a network more than once.
/// Main thread only.
///
/// A change that cannot be saved still holds for this run, and is tried again with the next save.
class WifiSave {
public:
    using Predicate = std::function<bool(const Wifi &)>;

    /// A store that cannot be opened is reported and moved aside, and the registry starts empty.
    explicit WifiSave(QString path);

    static WifiSave &shareWifiSave();
    /// Where the registry's store lies.
    static QString applicationDocumentsDirectory();

    /// Whether the record was saved.
    bool addWifi(const Wifi &wifi);
    /// Removes every record with that SSID, whatever its sign.
    void deleteWifi(const Wifi &wifi);

    /// The oldest record with exactly these values.
    std::optional<Wifi> findWifiBySSID(const QString &ssid, const QString &sign) const;
    /// Oldest first.
    const QList<Wifi> &loadAllWifiModel() const { return m_records; }
    QList<Wifi> requestWithPredicate(const Predicate &predicate) const;

    /// Writes the changes that are not saved yet; a failure is logged.
    bool saveContext();

private:
    struct Change {
        QString sql;
        QVariantList values;
    };

    platform::Result<void> load();

    const QString m_path;
    QList<Wifi> m_records;
    QList<Change> m_unsaved;
};

} // namespace app
