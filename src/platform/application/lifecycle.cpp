#include "platform/application/lifecycle.h"

#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/eventfd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::atomic<ApplicationState> g_state = ApplicationState::Inactive;
int g_signalEvent = -1;

void step(ApplicationState state, const QString &notification) {
    g_state = state;
    postNotification(notification);
}

// Work passes back and forth between the main thread and the queues, so one round is not enough.
void runWhatIsQueued() {
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        SerialQueue::drainAll();
    }
}

struct QuitHold {
    QDeadlineTimer deadline;
    std::function<void()> givenUp;
    std::atomic<bool> released = false;
};

std::mutex g_holdsMutex;
std::vector<std::shared_ptr<QuitHold>> g_holds;

std::vector<std::shared_ptr<QuitHold>> takeHolds() {
    const std::lock_guard lock(g_holdsMutex);
    return std::exchange(g_holds, {});
}

// The machine's clock, not the platform's: a test that has stopped time must still be able to quit,
// and the peer that is waited for lives in real time anyway.
void awaitHolds() {
    const auto holds = takeHolds();
    for (const auto &hold : holds) {
        // The timed form of processEvents never sleeps, so a timer wakes the wait at the deadline.
        // The quit has begun, so a tap or a key that is still on its way is left unread.
        bool late = false;
        QTimer deadline;
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
        deadline.start(
            std::chrono::ceil<std::chrono::milliseconds>(hold->deadline.remainingTimeAsDuration()));
        while (!hold->released && !late)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                            QEventLoop::ExcludeUserInputEvents);
        if (!hold->released)
            hold->givenUp();
    }
}

} // namespace

std::function<void()> holdQuit(double seconds, std::function<void()> givenUp) {
    auto hold = std::make_shared<QuitHold>();
    hold->deadline = QDeadlineTimer(qint64(seconds * 1000));
    hold->givenUp = std::move(givenUp);
    {
        const std::lock_guard lock(g_holdsMutex);
        g_holds.push_back(hold);
    }
    return [hold] {
        hold->released = true;
        // Wakes the main thread, which may be asleep in the wait above.
        callLater([] {});
    };
}

ApplicationState applicationState() {
    return g_state;
}

void setApplicationState(ApplicationState state) {
    using enum ApplicationState;
    if (state == g_state)
        return;
    if (g_state == Active)
        step(Inactive, kWillResignActive);
    else if (g_state == Background)
        step(Inactive, kWillEnterForeground);

    if (state == Active)
        step(Active, kDidBecomeActive);
    else if (state == Background)
        step(Background, kDidEnterBackground);
}

void terminateApplication() {
    setApplicationState(ApplicationState::Background);
    runWhatIsQueued();
    postNotification(kWillTerminate);
    runWhatIsQueued();
    awaitHolds();
    runWhatIsQueued();
}

void quitOnSignals() {
    g_signalEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto *notifier =
        new QSocketNotifier(g_signalEvent, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::exit(0);
    });

    struct sigaction action = {};
    action.sa_handler = [](int) { eventfd_write(g_signalEvent, 1); };
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A limit on file sizes should fail the write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
