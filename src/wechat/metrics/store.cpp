#include "wechat/metrics/store.h"

#include "platform/clock.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/dispatcher.h"
#include "wechat/metrics/helper.h"

namespace wechat::metrics {
namespace {

constexpr int kWaiting = int(EventStatus::Waiting);
constexpr int kSending = int(EventStatus::Sending);

} // namespace

WXMetricsStore &WXMetricsStore::getInstance() {
    static auto *store = new WXMetricsStore;
    return *store;
}

bool WXMetricsStore::initDB() {
    if (getDB())
        return true;
    WXMetricsDebugLog("NULL database to init table.");
    return false;
}

void WXMetricsStore::launch() {
    m_queue.post([this] {
        m_database.execute("update events set status = ? where status = ?", {kWaiting, kSending});
        recount();
    });
}

void WXMetricsStore::close() {
    m_queue.post([this] { m_database.close(); });
}

// Events

void WXMetricsStore::storeEvent(EventPointer event, bool hasTrySent, std::function<void()> done) {
    m_queue.post([this, event = std::move(event), hasTrySent, done = std::move(done)] {
        insert(*event, hasTrySent);
        if (done)
            done();
    });
}

void WXMetricsStore::insert(const WXMetricsEvent &event, bool hasTrySent) {
    const Text text = event.reportableText();
    if (!text)
        return;
    WXMetricsDebugLog(
        (hasTrySent ? "Send failed, then store event:" : "Environment setting, then store event:") +
        *text);
    if (m_numStoredEvents >= WXMetricsConfig::getInstance()->maxStoreEventCount) {
        WXMetricsDebugLog("Too many events stored in db, erase oldest event");
        m_database.execute("delete from events where ts in (select min(ts) from events)");
        recount();
    }
    if (m_database.execute("insert into events(content, status, send_count,ts) values(?, ?, 0, ?)",
                           {*text, kWaiting, event.ts}))
        ++m_numStoredEvents;
    else
        WXMetricsDebugLog("Failed to exec satement to insert events.");
    if (m_countedGeneration != m_database.generation())
        recount();
}

quint32 WXMetricsStore::getStoredEventsNum() {
    const auto rows =
        m_database.execute("select count(*) from events where status = ?", {kWaiting});
    const quint32 count = rows ? rows->value(0).value(0).toUInt() : 0;
    WXMetricsDebugLog(QString::number(count) + " unsent events.");
    return count;
}

void WXMetricsStore::recount() {
    m_numStoredEvents = getStoredEventsNum();
    m_countedGeneration = m_database.generation();
}

QList<WXMetricsStoreEvent> WXMetricsStore::loadCachedEvents() {
    const auto rows =
        m_database.execute("select event_id, content, send_count, ts from events where status = ? "
                           "order by ts, event_id limit ?",
                           {kWaiting, WXMetricsConfig::getInstance()->maxLoadEventCount});
    Batch batch;
    for (const auto &row : rows.value_or(Database::Rows())) {
        batch.append({row[0].toLongLong(), row[1].toString(), EventStatus::Waiting, row[2].toUInt(),
                      row[3].toUInt()});
    }
    return batch;
}

void WXMetricsStore::deleteEvents(const QList<WXMetricsStoreEvent> &events,
                                  std::function<void()> done) {
    m_queue.post([this, events, done = std::move(done)] {
        updateEach(events, &WXMetricsStore::erase);
        if (done)
            done();
    });
}

void WXMetricsStore::updateSendFailedEvents(const QList<WXMetricsStoreEvent> &events) {
    m_queue.post([this, events] { updateEach(events, &WXMetricsStore::markFailed); });
}

void WXMetricsStore::updateEvents(const QList<WXMetricsStoreEvent> &events, EventStatus status) {
    m_queue.post([this, events, status] {
        m_database.inTransaction([&] {
            for (const WXMetricsStoreEvent &event : events) {
                m_database.execute("update events set status = ? where event_id = ?",
                                   {int(status), event.eventId});
            }
        });
        recount();
    });
}

bool WXMetricsStore::updateDatabase(const QString &sql, const QVariantList &values) {
    return m_database.execute(sql, values).has_value();
}

// Batches

void WXMetricsStore::sendCachedEvents(qint32 count) {
    m_queue.post([this, count] { sendBatch(count); });
}

void WXMetricsStore::sendBatch(qint32 count) {
    if (!WXMetricsConfig::getInstance()->statEnable || m_numStoredEvents == 0)
        return;
    const Batch batch = loadCachedEvents();
    const int generation = m_database.generation();
    // Rows that cannot be marked cannot be erased either, and would be sent without end.
    if (!updateEach(batch, &WXMetricsStore::markSending))
        return;
    WXMetricsDispatcher::getInstance().send(batch, [=, this](bool accepted) {
        m_queue.post([=, this] {
            if (generation == m_database.generation())
                finishBatch(batch, accepted, count);
        });
    });
}

void WXMetricsStore::finishBatch(const Batch &batch, bool accepted, qint32 count) {
    updateEach(batch, accepted ? &WXMetricsStore::erase : &WXMetricsStore::markFailed);
    if (!accepted || batch.isEmpty() || count == 0)
        return;
    if (count < 0)
        return sendCachedEvents(kAll);
    if (count > batch.size())
        sendCachedEvents(qint32(count - batch.size()));
    if (m_numStoredEvents >= quint32(count))
        sendCachedEvents(count);
}

/// Applies `step` to every event in one transaction, and once more to those for which it failed.
bool WXMetricsStore::updateEach(const Batch &batch,
                                bool (WXMetricsStore::*step)(const WXMetricsStoreEvent &)) {
    Batch remaining = batch;
    for (int pass = 0; pass < 2 && !remaining.isEmpty(); ++pass) {
        Batch failed;
        const bool committed = m_database.inTransaction([&] {
            for (const WXMetricsStoreEvent &event : std::as_const(remaining)) {
                if (!(this->*step)(event))
                    failed.append(event);
            }
        });
        if (committed)
            remaining = failed;
    }
    recount();
    return remaining.isEmpty();
}

bool WXMetricsStore::markSending(const WXMetricsStoreEvent &event) {
    return m_database
        .execute("update events set status = ? where event_id = ?", {kSending, event.eventId})
        .has_value();
}

bool WXMetricsStore::markFailed(const WXMetricsStoreEvent &event) {
    const quint32 tries = event.sendCount + 1;
    WXMetricsDebugLog(QString("This event has tried %1 times").arg(tries));
    if (tries >= WXMetricsConfig::getInstance()->maxSendRetryCount)
        return erase(event);
    return m_database
        .execute("update events set status = ?, send_count = ? where event_id = ?",
                 {kWaiting, tries, event.eventId})
        .has_value();
}

bool WXMetricsStore::erase(const WXMetricsStoreEvent &event) {
    return m_database.execute("delete from events where event_id = ?", {event.eventId}).has_value();
}

// The user and the configurations

WXMetricsUser WXMetricsStore::loadUser() {
    const auto rows = m_database.execute("select uid, user_type, app_ver, ts from user");
    if (!rows || rows->size() > 1)
        return {};
    if (!rows->isEmpty()) {
        const auto &row = rows->first();
        return {row[0].toString(), row[1].toInt(), row[2].toString(), row[3].toUInt()};
    }
    const WXMetricsEnv &env = WXMetricsHelper::getEnv();
    const WXMetricsUser user{env.deviceid, 0, env.app_version, quint32(platform::now())};
    m_database.execute("insert into user values(?, 0, ?, ?)",
                       {user.uid, user.appVer, user.tagTime});
    return user;
}

void WXMetricsStore::storeUser(const WXMetricsUser &user) {
    m_queue.post([this, user] {
        m_database.execute("update user set user_type = ?, app_ver = ?, ts = ? where uid = ?",
                           {user.userType, user.appVer, user.tagTime, user.uid});
    });
}

QString WXMetricsStore::getMetricsSharedUDID() {
    const auto rows = m_database.execute("select uid from user limit 1");
    return rows ? rows->value(0).value(0).toString() : QString();
}

QList<WXMetricsDataConfig> WXMetricsStore::loadConfig() {
    const auto rows = m_database.execute("select type, content, md5sum, version from config");
    QList<WXMetricsDataConfig> configs;
    for (const auto &row : rows.value_or(Database::Rows())) {
        configs.append(
            {ConfigType(row[0].toUInt()), row[1].toString(), row[2].toString(), row[3].toUInt()});
    }
    return configs;
}

void WXMetricsStore::storeConfig(const WXMetricsDataConfig &config) {
    m_queue.post([this, config] {
        if (!m_database.execute(
                "replace into config(type, content, md5sum, version) values(?, ?, ?, ?)",
                {quint32(config.type), config.content, config.md5, config.version}))
            WXMetricsDebugLog("Failed to exec satement to insert configs.");
    });
}

} // namespace wechat::metrics
