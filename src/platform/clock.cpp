#include "platform/clock.h"

#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

namespace platform {

struct Timer::Entry {
    std::function<void()> work;
    /// Zero for a single call.
    qint64 interval = 0;
    /// The due time, and a serial number that keeps equal times in order.
    std::pair<qint64, quint64> key;
    std::atomic<bool> active = true;
};

namespace {

// All times in this file are microseconds, so that steps of a frozen clock add up exactly.
qint64 microseconds(double seconds) {
    constexpr double kFarFuture = 1e10;
    return seconds > 0 ? std::llround(std::min(seconds, kFarFuture) * 1e6) : 0;
}

template <typename Clock>
qint64 read() {
    using std::chrono::duration_cast;
    return duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

std::atomic<bool> g_frozen = false;
// Added to the machine's clocks, or standing in for them while frozen.
std::atomic<qint64> g_monotonicShift = 0;
std::atomic<qint64> g_dateShift = 0;

qint64 monotonicTime() {
    static const qint64 origin = read<std::chrono::steady_clock>() - 1'000'000'000;
    return g_monotonicShift + (g_frozen ? 0 : read<std::chrono::steady_clock>() - origin);
}

qint64 dateTime() {
    return g_dateShift + (g_frozen ? 0 : read<std::chrono::system_clock>());
}

void moveTo(qint64 time) {
    const qint64 step = std::max<qint64>(0, time - monotonicTime());
    g_monotonicShift += step;
    g_dateShift += step;
}

/// Every pending call in order, behind one Qt timer.
class Schedule {
public:
    using EntryPointer = std::shared_ptr<Timer::Entry>;

    static Schedule &shared() {
        static auto *schedule = new Schedule;
        return *schedule;
    }

    EntryPointer add(qint64 delay, qint64 interval, std::function<void()> work) {
        auto entry = std::make_shared<Timer::Entry>();
        entry->work = std::move(work);
        entry->interval = interval;
        bool isNext = false;
        {
            const std::lock_guard lock(m_mutex);
            insert(entry, monotonicTime() + delay);
            isNext = m_entries.begin()->second == entry;
        }
        if (isNext)
            callOnMainThread([this] { arm(); });
        return entry;
    }

    void remove(const EntryPointer &entry) {
        const std::lock_guard lock(m_mutex);
        entry->active = false;
        m_entries.erase(entry->key);
    }

    void runUntil(qint64 time) {
        while (const EntryPointer entry = takeDue(time))
            entry->work();
        moveTo(time);
        arm();
    }

private:
    void insert(const EntryPointer &entry, qint64 due) {
        entry->key = {due, ++m_serial};
        m_entries.emplace(entry->key, entry);
    }

    EntryPointer takeDue(qint64 time) {
        const std::lock_guard lock(m_mutex);
        if (m_entries.empty() || m_entries.begin()->first.first > time)
            return nullptr;
        const EntryPointer entry = m_entries.begin()->second;
        m_entries.erase(m_entries.begin());
        const qint64 due = entry->key.first;
        moveTo(due);
        if (entry->interval == 0) {
            entry->active = false;
        } else {
            // Turns that were missed while the thread was busy are not made up for.
            const qint64 turns = (monotonicTime() - due) / entry->interval + 1;
            insert(entry, due + turns * entry->interval);
        }
        return entry;
    }

    void arm() {
        if (!m_timer) {
            m_timer = new QTimer(QCoreApplication::instance());
            m_timer->setSingleShot(true);
            m_timer->setTimerType(Qt::PreciseTimer);
            m_timer->callOnTimeout([this] { runUntil(monotonicTime()); });
        }
        const std::lock_guard lock(m_mutex);
        if (m_entries.empty())
            return m_timer->stop();
        constexpr qint64 kLongestWait = 3'600'000'000;
        const qint64 wait =
            std::clamp<qint64>(m_entries.begin()->first.first - monotonicTime(), 0, kLongestWait);
        if (g_frozen && wait > 0)
            return m_timer->stop();
        m_timer->start(int((wait + 999) / 1000));
    }

    std::mutex m_mutex;
    std::map<std::pair<qint64, quint64>, EntryPointer> m_entries;
    quint64 m_serial = 0;
    QPointer<QTimer> m_timer;
};

} // namespace

double now() {
    return double(dateTime()) / 1e6;
}

qint64 nowMilliseconds() {
    return dateTime() / 1000;
}

QDateTime currentDateTime() {
    return QDateTime::fromMSecsSinceEpoch(nowMilliseconds());
}

double monotonicSeconds() {
    return double(monotonicTime()) / 1e6;
}

void callAfter(double seconds, std::function<void()> work) {
    Schedule::shared().add(microseconds(seconds), 0, std::move(work));
}

void callAfter(double seconds, QObject *context, std::function<void()> work) {
    callAfter(seconds, guarded(context, std::move(work)));
}

Timer::~Timer() {
    stop();
}

void Timer::start(double seconds, std::function<void()> work) {
    stop();
    m_entry = Schedule::shared().add(microseconds(seconds), 0, std::move(work));
}

void Timer::startRepeating(double seconds, std::function<void()> work) {
    stop();
    const qint64 interval = std::max<qint64>(microseconds(seconds), 1000);
    m_entry = Schedule::shared().add(interval, interval, std::move(work));
}

void Timer::stop() {
    if (const auto entry = std::exchange(m_entry, nullptr))
        Schedule::shared().remove(entry);
}

bool Timer::isActive() const {
    return m_entry && m_entry->active;
}

void freezeClock() {
    if (g_frozen)
        return;
    // On whole seconds, so that the rounding of a test's sums does not vary from run to run.
    constexpr qint64 kSecond = 1'000'000;
    const qint64 monotonic = monotonicTime() / kSecond * kSecond;
    const qint64 date = (dateTime() + kSecond - 1) / kSecond * kSecond;
    g_frozen = true;
    g_monotonicShift = monotonic;
    g_dateShift = date;
}

void advanceClock(double seconds) {
    Schedule::shared().runUntil(monotonicTime() + microseconds(seconds));
}

void setClockDate(const QDateTime &date) {
    g_dateShift += date.toMSecsSinceEpoch() * 1000 - dateTime();
}

} // namespace platform
