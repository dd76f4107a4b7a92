#pragma once

#include "webimage/image/image.h"

#include <QHash>
#include <QObject>

#include <list>
#include <mutex>

namespace webimage {

/// Images in memory, each costing its number of pixels. Above a limit the least recently used go,
/// and at a memory warning all do. Any thread.
class AutoPurgeCache {
public:
    AutoPurgeCache();

    Image find(const QString &key);
    void insert(const QString &key, const Image &image);
    void remove(const QString &key);
    void removeAllObjects();

    /// 0, as at first, is no limit.
    quint64 totalCostLimit() const;
    void setTotalCostLimit(quint64 limit);
    quint64 countLimit() const;
    void setCountLimit(quint64 limit);

private:
    struct Entry {
        QString key;
        Image image;
    };

    void erase(const QString &key);
    void trim();

    mutable std::mutex m_mutex;
    /// The most recently used first.
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_index;
    quint64 m_totalCost = 0;
    quint64 m_totalCostLimit = 0;
    quint64 m_countLimit = 0;
    QObject m_observer;
};

} // namespace webimage
