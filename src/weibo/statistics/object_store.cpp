#include "weibo/statistics/object_store.h"

#include "platform/application/lifecycle.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "weibo/util/files.h"

#include <QFile>

#include <sqlite3.h>

namespace weibo {
namespace {

const QString kFileName = "WBStatistics.db";
constexpr qsizetype kDefaultBufferSize = 10;

void perform(WBDBManager::Block block) {
    WBDBManager::sharedManager().performBlockInTransaction(std::move(block));
}

bool isDamaged(WBDatabase &database) {
    const int code = sqlite3_exec(database.sqliteHandle(), "select count(*) from sqlite_master",
                                  nullptr, nullptr, nullptr);
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

} // namespace

WBDBManager &WBDBManager::sharedManager() {
    static auto *manager = new WBDBManager;
    return *manager;
}

void WBDBManager::performBlockInTransaction(Block block) {
    m_queue.post([this, block = std::move(block)] {
        WBDatabase &opened = database();
        opened.beginTransaction();
        block(opened);
        if (!opened.commit())
            opened.rollback();
    });
}

void WBDBManager::beginTransaction() {
    m_queue.post([this] { database().beginTransaction(); });
}

void WBDBManager::endTransaction() {
    m_queue.post([this] { database().commit(); });
}

void WBDBManager::openDataBase() {
    m_queue.post([this] { database(); });
}

void WBDBManager::closeDataBase() {
    m_queue.post([this] { m_database.reset(); });
}

WBDatabase &WBDBManager::database() {
    if (m_database)
        return *m_database;
    const QString path = pathForFileInCacheNamed(kFileName);
    if (QFile seed(pathForBundleDocumentNamed(kFileName));
        !fileExists(path) && seed.open(QIODevice::ReadOnly))
        (void)platform::writeFile(path, seed.readAll());

    m_database = std::make_unique<WBDatabase>(path);
    // Quitting waits for this queue, so it must not wait for ever for another program's lock.
    m_database->busyRetryTimeout = 1000;
    if (m_database->open() && isDamaged(*m_database)) {
        m_database->close();
        platform::moveAside(path);
        m_database->open();
    }
    m_database->setShouldCacheStatements(true);
    return *m_database;
}

WBDBObjectStore &WBDBObjectStore::sharedStore() {
    static auto *store = new WBDBObjectStore;
    return *store;
}

WBDBObjectStore::WBDBObjectStore() {
    createTableIfNeeded();
    platform::observe(platform::kDidEnterBackground, this,
                      [this](const auto &) { applicationDidEnterBackground(); });
    platform::observe(platform::kWillEnterForeground, this,
                      [this](const auto &) { applicationWillEnterForeground(); });
    platform::observe(platform::kWillTerminate, this, [this](const auto &) { flushBuffers(); });
}

void WBDBObjectStore::createTableIfNeeded() {
    perform(WBStatisticsRecord::createTableIfNeeded);
}

qsizetype WBDBObjectStore::bufferSize() const {
    const std::lock_guard lock(m_mutex);
    return m_bufferSize > 0 ? m_bufferSize : kDefaultBufferSize;
}

void WBDBObjectStore::setBufferSize(qsizetype size) {
    const std::lock_guard lock(m_mutex);
    m_bufferSize = size;
}

void WBDBObjectStore::addObject(const WBStatisticsRecord &record) {
    const std::lock_guard lock(m_mutex);
    if (m_buffer.size() >= bufferSize())
        flushBuffers();
    m_buffer.append(record);
}

void WBDBObjectStore::addObjects(const Records &records) {
    for (const WBStatisticsRecord &record : records)
        addObject(record);
}

void WBDBObjectStore::flushBuffers() {
    const std::lock_guard lock(m_mutex);
    if (m_buffer.isEmpty())
        return;
    perform([records = std::exchange(m_buffer, {})](WBDatabase &database) {
        for (const WBStatisticsRecord &record : records)
            record.insertToDataBase(database);
    });
}

void WBDBObjectStore::deleteObjects(const Records &records) {
    flushBuffers();
    perform([records](WBDatabase &database) {
        for (const WBStatisticsRecord &record : records)
            record.deleteInDB(database);
    });
}

void WBDBObjectStore::deleteObjectsFromTime(double fromTime, double toTime) {
    if (toTime <= fromTime)
        return;
    flushBuffers();
    perform(
        [=](WBDatabase &database) { WBStatisticsRecord::deleteInDB(database, fromTime, toTime); });
}

void WBDBObjectStore::deleteObjectsFromDate(const QDateTime &from, const QDateTime &to) {
    deleteObjectsFromTime(from.toMSecsSinceEpoch() / 1000.0, to.toMSecsSinceEpoch() / 1000.0);
}

void WBDBObjectStore::objectsFromDate(const QDateTime &from, const QDateTime &to,
                                      std::function<void(Records)> done) {
    objectsFromTime(from.toMSecsSinceEpoch() / 1000.0, to.toMSecsSinceEpoch() / 1000.0,
                    std::move(done));
}

void WBDBObjectStore::objectsFromTime(double fromTime, double toTime,
                                      std::function<void(Records)> done) {
    if (toTime <= fromTime)
        return;
    flushBuffers();
    perform([=](WBDatabase &database) {
        Records records;
        const auto rows = WBStatisticsRecord::selectDB(database, fromTime, toTime);
        while (rows && rows->next())
            records.append(WBStatisticsRecord::objectFromRS(*rows));
        done(std::move(records));
    });
}

} // namespace weibo
