#pragma once

#include "push/tools.h"

#include <deque>

namespace push {

/// Sends the client's requests one at a time, in order, so that two reports never carry the same
/// cached click. Nothing here waits. Main thread.
class RequestQueue {
public:
    struct Job {
        /// Called when the job's turn has come. Without a request the job fails as a bad argument.
        std::function<std::optional<platform::HttpRequest>()> prepare;
        /// Called once, later, and before the next job is prepared.
        std::function<void(const Reply &)> done;
    };

    static RequestQueue &shared();
    Q_DISABLE_COPY_MOVE(RequestQueue)

    void add(Job job);
    /// Fails every job as cancelled before it returns, the one in flight too.
    void cancelAll();

private:
    RequestQueue() = default;

    void startNext();
    void finish(const Reply &reply);

    /// The first is the one in flight, if any is.
    std::deque<Job> m_jobs;
    std::optional<platform::HttpTask> m_task;
};

} // namespace push
