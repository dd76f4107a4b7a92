#include "platform/serial_queue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <thread>

namespace platform {
namespace {

/// The jobs of all queues that have not finished.
struct Backlog {
    std::mutex mutex;
    std::condition_variable emptied;
    qint64 jobs = 0;

    void add(int count) {
        const std::lock_guard lock(mutex);
        jobs += count;
        if (jobs == 0)
            emptied.notify_all();
    }
};

Backlog &backlog() {
    static auto *backlog = new Backlog;
    return *backlog;
}

thread_local const SerialQueue::State *t_current = nullptr;

} // namespace

struct SerialQueue::State : std::enable_shared_from_this<State> {
    QString label;
    QByteArray threadName;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::thread thread;
    bool busy = false;
    bool closing = false;
    bool closed = false;

    void post(std::function<void()> job) {
        const std::lock_guard lock(mutex);
        if (closed)
            return;
        backlog().add(1);
        jobs.push_back(std::move(job));
        if (!closing && !thread.joinable())
            thread = std::thread([self = shared_from_this()] { self->work(); });
        wake.notify_one();
    }

    void work() {
        pthread_setname_np(pthread_self(), threadName.constData());
        t_current = this;
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return closing || !jobs.empty(); });
            if (jobs.empty())
                break;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            job();
            job = nullptr;
            backlog().add(-1);
            lock.lock();
            busy = false;
            if (jobs.empty())
                idle.notify_all();
        }
        closed = true;
    }
};

SerialQueue::SerialQueue(const QString &name) : m_state(std::make_shared<State>()) {
    constexpr int kLongestThreadName = 15;
    m_state->label = name;
    m_state->threadName = name.toUtf8().left(kLongestThreadName);
}

SerialQueue::~SerialQueue() {
    std::thread thread;
    {
        const std::lock_guard lock(m_state->mutex);
        thread = std::move(m_state->thread);
        m_state->closing = true;
        m_state->closed = !thread.joinable();
        m_state->wake.notify_one();
    }
    if (!thread.joinable())
        return;
    // A job may hold the last reference to the queue's owner.
    if (isCurrent())
        thread.detach();
    else
        thread.join();
}

void SerialQueue::post(std::function<void()> job) {
    m_state->post(std::move(job));
}

void SerialQueue::drain() {
    if (isCurrent())
        return;
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->jobs.empty() && !m_state->busy; });
}

const QString &SerialQueue::label() const {
    return m_state->label;
}

bool SerialQueue::isCurrent() const {
    return t_current == m_state.get();
}

void SerialQueue::drainAll() {
    std::unique_lock lock(backlog().mutex);
    backlog().emptied.wait(lock, [] { return backlog().jobs == 0; });
}

} // namespace platform
