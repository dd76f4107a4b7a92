#include "wechat/metrics/session.h"

#include "platform/clock.h"
#include "platform/random.h"
#include "wechat/metrics/config.h"
#include "wechat/metrics/helper.h"
#include "wechat/metrics/store.h"
#include "wechat/metrics/strategy.h"

namespace wechat::metrics {
namespace {

constexpr size_t kMaxPendingEvents = 128;
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
constexpr quint32 kIdBound = 1u << 31;

} // namespace

Session &Session::current() {
    static auto *session = new Session;
    return *session;
}

void Session::setStarted() {
    const std::lock_guard lock(m_mutex);
    m_started = true;
}

bool Session::isStarted() const {
    const std::lock_guard lock(m_mutex);
    return m_started;
}

quint32 Session::check(Check kind, const Delivery &delivery) {
    const std::lock_guard lock(m_mutex);
    const auto now = quint32(platform::now());
    const bool idle = now - m_lastActive >= WXMetricsConfig::getInstance()->sessionTimeoutSecs;
    if ((kind == Check::Forced && idle) || now >= m_nextMidnight)
        begin(delivery);
    m_lastActive = now;
    if (m_id == 0) {
        WXMetricsDebugLog("session == 0");
        begin(delivery);
    }
    return m_id;
}

void Session::stop() {
    const std::lock_guard lock(m_mutex);
    m_lastActive = 0;
}

quint32 Session::drawId() {
    const std::lock_guard lock(m_mutex);
    const QDateTime now = platform::currentDateTime();
    m_reportCount = 0;
    m_nextMidnight =
        now.toSecsSinceEpoch() + kSecondsPerDay - now.time().msecsSinceStartOfDay() / 1000;
    return platform::randomBelow(kIdBound);
}

void Session::begin(const Delivery &delivery) {
    m_id = drawId();
    if (m_started && m_id != 0 &&
        WXMetricsConfig::getInstance()->reportStrategy == ReportStrategy::AppLaunch)
        WXMetricsStore::getInstance().sendCachedEvents(WXMetricsStore::kAll);
    report(std::make_shared<WXMetricsSessionEnv>(), m_id, delivery);
    reportQQ({.appkey = delivery.appkey});
}

void Session::report(const std::shared_ptr<WXMetricsEvent> &event, quint32 sid,
                     const Delivery &delivery) {
    event->sid = sid;
    event->appkey = delivery.appkey;
    event->isRealTime = delivery.isRealTime;

    const std::lock_guard lock(m_mutex);
    if (!m_started) {
        WXMetricsDebugLog("[WARN]Metrics's init method is NOT invoked.");
        if (m_pending.size() < kMaxPendingEvents)
            m_pending.push_back(event);
        else
            WXMetricsDebugLog("[ERROR]Too many cached sending events befor Metrics started.");
        return;
    }
    for (const auto &pending : std::exchange(m_pending, {}))
        enqueue(pending);
    enqueue(event);
}

void Session::checkAndReport(const std::shared_ptr<WXMetricsEvent> &event,
                             const Delivery &delivery) {
    report(event, check(Check::Plain, {.appkey = delivery.appkey}), delivery);
}

void Session::enqueue(const std::shared_ptr<WXMetricsEvent> &event) {
    // Numbered only here, when the start has already fetched the last number from the keychain.
    event->eventIndex = WXMetricsHelper::nextIndex();
    const qint32 limit = WXMetricsConfig::getInstance()->maxSessionStatReportCount;
    if (limit >= 1 && m_reportCount >= quint32(limit))
        return;
    ++m_reportCount;
    m_queue.post([event] { applyReportStrategy(event); });
}

void Session::reportQQ(const Delivery &delivery) {
    const auto config = WXMetricsConfig::getInstance();
    if (!config->statEnable)
        return;
    const std::lock_guard lock(m_mutex);
    m_qqReported = true;
    if (config->qq)
        report(std::make_shared<WXMetricsAdditionEvent>(), m_id, delivery);
}

void Session::reportQQOnce(const Text &appkey) {
    const std::lock_guard lock(m_mutex);
    if (!m_qqReported)
        reportQQ({.appkey = appkey});
}

void Session::drain() {
    m_queue.drain();
}

} // namespace wechat::metrics
