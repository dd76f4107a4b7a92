#pragma once

#include "webimage/download/download_operation.h"

#include <list>

namespace webimage {

enum class DownloadExecutionOrder {
    FIFO = 0,
    /// A waiting download also waits until the one added after it has finished.
    LIFO = 1
};

/// Starts downloads, so many connections at a time: by priority, and within one as they were added.
/// A download that is only decoding its body no longer counts. Own it through a `std::shared_ptr`.
/// Any thread.
class DownloadQueue : public std::enable_shared_from_this<DownloadQueue> {
public:
    using Operation = std::shared_ptr<WebImageDownloaderOperation>;

    void add(const Operation &operation, DownloadExecutionOrder order);
    void cancelAll();
    /// Those that wait and those that run.
    qsizetype operationCount() const;
    /// The one added last in LIFO order, while it lives: the next one added so starts before it.
    Operation lastAddedOperation() const;

    /// A negative number is no limit.
    int limit() const;
    void setLimit(int limit);
    /// Holds back what has not started.
    void setSuspended(bool suspended);

private:
    struct Waiting {
        Operation operation;
        int priority = 0;
        std::weak_ptr<WebImageDownloaderOperation> dependency;

        bool isReady() const;
    };

    void startWhatIsReady();
    Operation takeNext();

    mutable std::mutex m_mutex;
    /// In the order in which they would start if all were ready.
    std::list<Waiting> m_waiting;
    QList<Operation> m_running;
    std::weak_ptr<WebImageDownloaderOperation> m_lastAddedOperation;
    int m_limit = 6;
    bool m_suspended = false;
    bool m_starting = false;
};

} // namespace webimage
