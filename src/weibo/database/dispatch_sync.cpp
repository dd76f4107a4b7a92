#include "weibo/database/dispatch_sync.h"

#include <QHash>

namespace weibo {
namespace {

QHash<QString, qint64> &threadCounts() {
    thread_local QHash<QString, qint64> counts;
    return counts;
}

} // namespace

QString operationCountKeyForDispatchQueue(const platform::SerialQueue &queue) {
    // Two queues may share a label; their addresses tell them apart.
    const auto address = qint32(quint32(reinterpret_cast<quintptr>(&queue)));
    return QString("com.sina.thread_dispatch_count.%1_%2").arg(queue.label()).arg(address);
}

qint64 operationCountOfQueue(const platform::SerialQueue &queue) {
    return threadCounts().value(operationCountKeyForDispatchQueue(queue));
}

void operationAddOfQueue(const platform::SerialQueue &queue) {
    threadCounts()[operationCountKeyForDispatchQueue(queue)] = operationCountOfQueue(queue) + 1;
}

void operationEndOfQueue(const platform::SerialQueue &queue) {
    threadCounts()[operationCountKeyForDispatchQueue(queue)] =
        std::max<qint64>(operationCountOfQueue(queue) - 1, 0);
}

} // namespace weibo
