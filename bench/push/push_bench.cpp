#include "bench/ratio.h"
#include "push/push.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include <condition_variable>
#include <mutex>

using push::Push;
using support::LoopbackService;

namespace {

/// Holds the service's answers back and lets them go again, turn after turn: the loopback
/// service's own stall, once released, is released for good.
class Gate {
public:
    void close() { setOpen(false); }
    void open() { setOpen(true); }

    /// On the service's threads: waits while the gate is closed.
    void pass() {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    void setOpen(bool open) {
        const std::lock_guard lock(m_mutex);
        m_open = open;
        m_opened.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = true;
};

// Enough calls in a timed round that a timer tick or a scheduler slice does not decide it; a single
// call takes microseconds.
constexpr int kCallsPerRound = 50;
constexpr int kRounds = 21;

} // namespace

void bench::run(const QStringList &) {
    // Made first, so that it outlives the service whose threads pass through it.
    Gate gate;
    LoopbackService service;
    service.handle("*", [&gate](const LoopbackService::Request &) {
        gate.pass();
        return LoopbackService::Reply{.body = R"({"success":"ok"})"};
    });
    support::set("push/service", service.url());
    Push::startWithAppkey("key");

    // The queue sends one request at a time, so after a turn the calls' requests wait behind each
    // other. Each turn starts from an empty queue, so that neither side inherits a backlog; a
    // backlog of thousands of held requests does not slow a call either.
    const auto drain = [&] {
        gate.open();
        bool answered = false;
        Push::getTags([&answered](const auto &) { answered = true; });
        if (!support::waitUntil([&] { return answered; }))
            qFatal("The push service did not answer");
        service.forgetRequests();
    };

    int serial = 0;
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"registerDeviceToken",
         [&] { Push::registerDeviceToken(QByteArray::number(++serial).rightJustified(32, '0')); }},
        {"sendClickReportForRemoteNotification",
         [&] {
             Push::sendClickReportForRemoteNotification(QVariantMap{{"d", ++serial}});
         }},
        {"addTag", [] { Push::addTag("tag"); }},
        {"addAlias", [] { Push::addAlias("name", "type"); }}};

    for (const auto &[name, call] : calls) {
        const auto batch = [&call] {
            for (int index = 0; index < kCallsPerRound; ++index)
                call();
        };
        // Alike for both sides: the queue emptied, the service told how to answer, and one call's
        // request sent to it, which the stalled service then holds while the round is timed.
        const auto turn = [&](bool stalled) {
            return [&, stalled] {
                drain();
                if (stalled)
                    gate.close();
                call();
                if (!service.waitForRequests(1))
                    qFatal("The push client sent nothing");
                support::settle();
            };
        };
        const std::vector<double> best =
            bestTakingTurns({batch, batch}, kRounds, {turn(false), turn(true)});
        reportAtMost(QString("%1 with the service stalled, to with it answering").arg(name),
                     best[1] / best[0], 2);
    }
    drain();
}
