#include "analytics/core/work_dispatch.h"

#include "analytics/core/internal.h"
#include "platform/main_thread.h"

#include <deque>
#include <mutex>

namespace analytics {
namespace {

// The events wait here, not in the event loop, so that a crash can reach them without running the
// rest of the application.
struct Queue {
    std::mutex mutex;
    std::deque<DispatchEvent> events;
};

Queue &queue() {
    static auto &queue = *new Queue;
    return queue;
}

bool workOnNextEvent() {
    std::unique_lock lock(queue().mutex);
    if (queue().events.empty())
        return false;
    DispatchEvent event = std::move(queue().events.front());
    queue().events.pop_front();
    lock.unlock();
    AnalyticsInternal::sharedInstance().workEvent(std::move(event));
    return true;
}

} // namespace

void WorkDispatch::sendEvent(DispatchEvent event) {
    {
        const std::lock_guard lock(queue().mutex);
        queue().events.push_back(std::move(event));
    }
    platform::callLater(workOnNextEvent);
}

void WorkDispatch::workWithEvent(DispatchEvent event) {
    AnalyticsInternal::sharedInstance().workEvent(std::move(event));
}

void WorkDispatch::drain() {
    while (workOnNextEvent()) {
    }
}

} // namespace analytics
