#include "platform/lifecycle.h"

#include "platform/notifications.h"
#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>

#include <atomic>
#include <csignal>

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

} // namespace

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
