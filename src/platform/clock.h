#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

/// Time and timers. Everything that waits or dates goes through here, so that a test can move time.
namespace platform {

/// Seconds since 1970, to the microsecond. Any thread.
double now();
qint64 nowMilliseconds();
/// `now()` in the local time zone.
QDateTime currentDateTime();
/// Seconds from an arbitrary start; setting the machine's date does not move it.
double monotonicSeconds();

/// Calls `work` on the main thread after `seconds`. Any thread.
void callAfter(double seconds, std::function<void()> work);
/// As above, but never once `context`, an object of the main thread, is gone.
void callAfter(double seconds, QObject *context, std::function<void()> work);

/// A delayed or repeated call on the main thread, which ends with the timer. Use a timer from one
/// thread at a time. Its callback may stop, restart or destroy it.
class Timer {
public:
    Timer() = default;
    ~Timer();
    Q_DISABLE_COPY_MOVE(Timer)

    /// Both replace whatever the timer was set to.
    void start(double seconds, std::function<void()> work);
    void startRepeating(double seconds, std::function<void()> work);
    void stop();
    bool isActive() const;

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

/// For tests: from now on time passes only through `advanceClock`.
void freezeClock();
/// For tests: moves time on, firing each timer that falls due at its own moment. Main thread.
void advanceClock(double seconds);
/// For tests: sets the date, as a user might. Timers are not affected.
void setClockDate(const QDateTime &date);

} // namespace platform
