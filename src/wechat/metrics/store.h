#pragma once

#include "platform/serial_queue.h"
#include "wechat/metrics/database.h"
#include "wechat/metrics/events.h"

#include <atomic>

namespace wechat::metrics {

/// Keeps the events that wait to be sent, the user and the configurations, and sends those events
/// in batches. Any thread. What returns nothing is queued; what returns something reads at once,
/// and never waits for the queue.
class WXMetricsStore {
public:
    /// For `sendCachedEvents`.
    static constexpr qint32 kAll = -1;

    static WXMetricsStore &getInstance();

    /// Counts the waiting events, among them those that an earlier launch left in flight.
    void launch();
    void close();

    /// Opens the file and makes its tables, so that the first event finds them. False if the file
    /// cannot be opened; each statement tries again.
    bool initDB();
    /// The connection, opened if it was not; none if it cannot be.
    Database *getDB() { return m_database.openNow() ? &m_database : nullptr; }
    void closeDB() { m_database.close(); }
    /// Removes the file in use; the next statement starts a new one.
    void deleteDB() { m_database.deleteFile(); }
    /// Closes, and removes the copy that an earlier version left in the documents.
    void deleteLegacyCopy() { m_database.deleteLegacyCopy(); }

    /// Makes room by erasing the oldest, and drops an event that may not be reported. `done` is
    /// called on the store's queue in every case.
    void storeEvent(EventPointer event, bool hasTrySent, std::function<void()> done = {});

    /// Sends batches until about `count` events have gone or one fails. An event that has failed
    /// `maxSendRetryCount` times is given up.
    void sendCachedEvents(qint32 count);

    /// The waiting events as last counted, without I/O.
    quint32 storedEventCount() const { return m_numStoredEvents; }
    quint32 getStoredEventsNum();
    /// The next batch: the oldest of the waiting events.
    QList<WXMetricsStoreEvent> loadCachedEvents();

    /// The steps that a batch's answer takes, queued. `done` runs on the store's queue.
    void deleteEvents(const QList<WXMetricsStoreEvent> &events, std::function<void()> done = {});
    /// Each is given up at its last try, and waits again before.
    void updateSendFailedEvents(const QList<WXMetricsStoreEvent> &events);
    void updateEvents(const QList<WXMetricsStoreEvent> &events, EventStatus status);
    /// Runs one statement whose values are bound, never pasted into it. False if it fails.
    bool updateDatabase(const QString &sql, const QVariantList &values = {});

    /// Creates the record if there is none. It is empty if the file cannot be read.
    WXMetricsUser loadUser();
    void storeUser(const WXMetricsUser &user);
    /// The stored user's id, or an empty text.
    QString getMetricsSharedUDID();

    QList<WXMetricsDataConfig> loadConfig();
    void storeConfig(const WXMetricsDataConfig &config);

private:
    using Batch = QList<WXMetricsStoreEvent>;

    WXMetricsStore() { initDB(); }

    void insert(const WXMetricsEvent &event, bool hasTrySent);
    void sendBatch(qint32 count);
    void finishBatch(const Batch &batch, bool accepted, qint32 count);
    bool updateEach(const Batch &batch, bool (WXMetricsStore::*step)(const WXMetricsStoreEvent &));
    bool markSending(const WXMetricsStoreEvent &event);
    bool markFailed(const WXMetricsStoreEvent &event);
    bool erase(const WXMetricsStoreEvent &event);
    void recount();

    Database m_database;
    std::atomic<quint32> m_numStoredEvents = 0;
    /// The database's generation at the last count.
    int m_countedGeneration = 0;
    platform::SerialQueue m_queue{"StatStore"};
};

} // namespace wechat::metrics
