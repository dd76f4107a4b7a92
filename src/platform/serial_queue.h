#pragma once

#include <QString>

#include <functional>
#include <future>
#include <memory>

namespace platform {

/// Runs jobs one at a time, in order, on a thread of its own that starts with the first job.
/// Every queue is drained when the application quits. Any thread.
///
/// A job must never wait for the main thread or the network: the main thread waits for it at quit.
class SerialQueue {
public:
    explicit SerialQueue(const QString &name);
    /// Runs what is still queued. Declare a queue after the members that its jobs use.
    ~SerialQueue();
    Q_DISABLE_COPY_MOVE(SerialQueue)

    void post(std::function<void()> job);

    /// Runs `job` after those already queued and returns its result; at once from within a job.
    template <typename Job>
    auto run(Job job) {
        if (isCurrent())
            return job();
        auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result.get();
    }

    /// Waits until the queue is idle. Returns at once from within a job.
    void drain();
    /// The name it was made with, whole; its thread carries as much of it as a thread name can.
    const QString &label() const;
    /// Whether the caller is one of this queue's jobs.
    bool isCurrent() const;

    /// Waits until all queues are idle, including the jobs that they post to each other.
    static void drainAll();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform
