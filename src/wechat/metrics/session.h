#pragma once

#include "platform/serial_queue.h"
#include "wechat/metrics/events.h"
#include "wechat/metrics/metrics.h"

#include <mutex>
#include <vector>

namespace wechat::metrics {

/// The session, and the way from it to the report strategy. It does no I/O. Any thread.
class Session {
public:
    /// Idleness ends a session only where the user is seen to come back; midnight ends it anywhere.
    enum class Check { Plain, Forced };

    static Session &current();

    /// From now on events go to the strategy. Those reported so far, 128 at most, go before the
    /// next one.
    void setStarted();
    bool isStarted() const;

    /// Notes activity, begins a new session if one is due, and returns the session's id.
    quint32 check(Check kind, const Delivery &delivery = {});
    /// Makes the session count as idle.
    void stop();
    /// A new id, which does not become the session's. It renews the session's allowance of events.
    quint32 drawId();

    void report(const std::shared_ptr<WXMetricsEvent> &event, quint32 sid,
                const Delivery &delivery);
    /// Reports the event under the id of a plain check.
    void checkAndReport(const std::shared_ptr<WXMetricsEvent> &event, const Delivery &delivery);

    /// Reports the QQ number, if there is one.
    void reportQQ(const Delivery &delivery);
    /// Likewise, unless that has been tried in this process.
    void reportQQOnce(const Text &appkey);

    /// Waits until the strategy has seen every event.
    void drain();

    /// Where the strategy runs.
    platform::SerialQueue &taskQueue() { return m_queue; }

private:
    Session() = default;

    void begin(const Delivery &delivery);
    void enqueue(const std::shared_ptr<WXMetricsEvent> &event);

    mutable std::recursive_mutex m_mutex;
    bool m_started = false;
    quint32 m_id = 0;
    quint32 m_lastActive = 0;
    qint64 m_nextMidnight = 0;
    quint32 m_reportCount = 0;
    bool m_qqReported = false;
    std::vector<std::shared_ptr<WXMetricsEvent>> m_pending;
    platform::SerialQueue m_queue{"WeChatMetrics"};
};

} // namespace wechat::metrics
