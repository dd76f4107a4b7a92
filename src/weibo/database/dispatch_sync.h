#pragma once

#include "platform/serial_queue.h"

/// How many pieces of a queue's work the current thread is inside. A thread that is inside one
/// runs further work of that queue in place, since waiting for the queue would wait for itself.
/// Each thread keeps its own counts, so they need no lock.
namespace weibo {

/// The name under which the current thread keeps its count for `queue`.
QString operationCountKeyForDispatchQueue(const platform::SerialQueue &queue);
/// 0 when the thread has not counted any.
qint64 operationCountOfQueue(const platform::SerialQueue &queue);
void operationAddOfQueue(const platform::SerialQueue &queue);
/// Never below 0.
void operationEndOfQueue(const platform::SerialQueue &queue);

/// Runs `work` on `queue` and waits for it, or at once when the current thread is inside the
/// queue's work already. `work` counts itself in and out.
template <typename Work>
auto dispatchSync(platform::SerialQueue &queue, Work work) {
    const auto counted = [&queue, &work] {
        operationAddOfQueue(queue);
        struct End {
            const platform::SerialQueue &queue;
            ~End() { operationEndOfQueue(queue); }
        } end{queue};
        return work();
    };
    if (operationCountOfQueue(queue) >= 1)
        return counted();
    return queue.run(counted);
}

} // namespace weibo
