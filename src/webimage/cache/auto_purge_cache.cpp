#include "webimage/cache/auto_purge_cache.h"

#include "platform/application/lifecycle.h"
#include "platform/notifications.h"

namespace webimage {
namespace {

quint64 costOf(const Image &image) {
    return quint64(image.bitmap().width()) * quint64(image.bitmap().height());
}

} // namespace

AutoPurgeCache::AutoPurgeCache() {
    platform::observe(platform::kDidReceiveMemoryWarning, &m_observer,
                      [this](const platform::Notification &) { removeAllObjects(); });
}

Image AutoPurgeCache::find(const QString &key) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return {};
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().image;
}

void AutoPurgeCache::insert(const QString &key, const Image &image) {
    const std::lock_guard lock(m_mutex);
    erase(key);
    m_entries.push_front({key, image});
    m_index.insert(key, m_entries.begin());
    m_totalCost += costOf(image);
    trim();
}

void AutoPurgeCache::remove(const QString &key) {
    const std::lock_guard lock(m_mutex);
    erase(key);
}

void AutoPurgeCache::removeAllObjects() {
    const std::lock_guard lock(m_mutex);
    m_index.clear();
    m_entries.clear();
    m_totalCost = 0;
}

quint64 AutoPurgeCache::totalCostLimit() const {
    const std::lock_guard lock(m_mutex);
    return m_totalCostLimit;
}

void AutoPurgeCache::setTotalCostLimit(quint64 limit) {
    const std::lock_guard lock(m_mutex);
    m_totalCostLimit = limit;
    trim();
}

quint64 AutoPurgeCache::countLimit() const {
    const std::lock_guard lock(m_mutex);
    return m_countLimit;
}

void AutoPurgeCache::setCountLimit(quint64 limit) {
    const std::lock_guard lock(m_mutex);
    m_countLimit = limit;
    trim();
}

void AutoPurgeCache::erase(const QString &key) {
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return;
    const auto entry = *found;
    m_index.erase(found);
    m_totalCost -= costOf(entry->image);
    m_entries.erase(entry);
}

void AutoPurgeCache::trim() {
    while ((m_totalCostLimit > 0 && m_totalCost > m_totalCostLimit) ||
           (m_countLimit > 0 && m_entries.size() > m_countLimit))
        erase(m_entries.back().key);
}

} // namespace webimage
