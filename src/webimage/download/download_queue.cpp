#include "webimage/download/download_queue.h"

namespace webimage {
namespace {

int priorityOf(DownloadOptions options) {
    if (options.testFlag(DownloadOption::HighPriority))
        return 4;
    return options.testFlag(DownloadOption::LowPriority) ? -4 : 0;
}

} // namespace

bool DownloadQueue::Waiting::isReady() const {
    const Operation first = dependency.lock();
    return !first || first->isFinished() || operation->isCancelled();
}

void DownloadQueue::add(const Operation &operation, DownloadExecutionOrder order) {
    // A slot is free as soon as the body has come: decoding needs no connection.
    const auto startNext = [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->startWhatIsReady();
    };
    operation->didEnd = startNext;
    operation->didCloseConnection = startNext;
    {
        const std::lock_guard lock(m_mutex);
        if (order == DownloadExecutionOrder::LIFO) {
            const Operation last = std::exchange(m_lastAddedOperation, operation).lock();
            const auto waiting =
                std::ranges::find(m_waiting.rbegin(), m_waiting.rend(), last, &Waiting::operation);
            if (waiting != m_waiting.rend())
                waiting->dependency = operation;
        }
        const int priority = priorityOf(operation->options());
        const auto before =
            std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                         [&](const Waiting &other) { return other.priority >= priority; });
        m_waiting.insert(before.base(), {operation, priority});
    }
    startWhatIsReady();
}

void DownloadQueue::cancelAll() {
    // Those that wait go first, or each slot that is freed would start one of them.
    QList<Operation> operations;
    {
        const std::lock_guard lock(m_mutex);
        for (const Waiting &waiting : std::exchange(m_waiting, {}))
            operations.append(waiting.operation);
        operations += m_running;
    }
    for (const Operation &operation : operations) {
        operation->cancel();
        operation->start();
    }
}

qsizetype DownloadQueue::operationCount() const {
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_waiting.size()) +
           std::ranges::count(m_running, false, &WebImageDownloaderOperation::isFinished);
}

DownloadQueue::Operation DownloadQueue::lastAddedOperation() const {
    const std::lock_guard lock(m_mutex);
    return m_lastAddedOperation.lock();
}

int DownloadQueue::limit() const {
    const std::lock_guard lock(m_mutex);
    return m_limit;
}

void DownloadQueue::setLimit(int limit) {
    {
        const std::lock_guard lock(m_mutex);
        m_limit = limit;
    }
    startWhatIsReady();
}

void DownloadQueue::setSuspended(bool suspended) {
    {
        const std::lock_guard lock(m_mutex);
        m_suspended = suspended;
    }
    startWhatIsReady();
}

void DownloadQueue::startWhatIsReady() {
    std::unique_lock lock(m_mutex);
    // A cancelled operation ends inside its start. The loop that is running sees that by itself,
    // and a long run of them would otherwise overflow the stack.
    if (std::exchange(m_starting, true))
        return;
    while (const Operation next = takeNext()) {
        lock.unlock();
        next->start();
        lock.lock();
    }
    m_starting = false;
}

DownloadQueue::Operation DownloadQueue::takeNext() {
    m_running.removeIf([](const Operation &operation) { return operation->isFinished(); });
    const auto connections =
        std::ranges::count_if(m_running, &WebImageDownloaderOperation::holdsConnection);
    if (m_suspended || (m_limit >= 0 && connections >= m_limit))
        return nullptr;
    const auto next = std::ranges::find_if(m_waiting, &Waiting::isReady);
    if (next == m_waiting.end())
        return nullptr;
    m_running.append(next->operation);
    m_waiting.erase(next);
    return m_running.last();
}

} // namespace webimage
