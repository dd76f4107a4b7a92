#include "wechat/metrics/reachability.h"

#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/serial_queue.h"

namespace wechat::metrics {

using enum platform::ReachabilityFlag;
using platform::Reachability;
using Pointer = WXMetricsReachability::Pointer;

Pointer WXMetricsReachability::reachabilityWithHostname(const QString &host) {
    return std::make_shared<WXMetricsReachability>(Reachability::withHostName(host));
}

Pointer WXMetricsReachability::reachabilityWithAddress(const QHostAddress &address) {
    return std::make_shared<WXMetricsReachability>(Reachability::withAddress(address));
}

Pointer WXMetricsReachability::reachabilityForInternetConnection() {
    return std::make_shared<WXMetricsReachability>(Reachability::forInternetConnection());
}

Pointer WXMetricsReachability::reachabilityForLocalWiFi() {
    return std::make_shared<WXMetricsReachability>(Reachability::forLocalWiFi());
}

void WXMetricsReachability::startNotifier() {
    // One queue serves all: an object may end in a job, and could not wait there for its own.
    static auto *queue = new platform::SerialQueue("com.peltravonic.reachability");
    m_whileNotifying = shared_from_this();
    m_target.startNotifier([this](Flags flags) {
        queue->post([self = shared_from_this(), flags] { self->reachabilityChanged(flags); });
    });
}

void WXMetricsReachability::stopNotifier() {
    m_target.stopNotifier();
    const Pointer last = std::move(m_whileNotifying);
}

void WXMetricsReachability::reachabilityChanged(Flags flags) {
    if (const auto &block = isReachableWithFlags(flags) ? reachableBlock : unreachableBlock)
        block(*this);
    platform::callLater([self = shared_from_this()] {
        platform::postNotification(kReachabilityChangedNotification, self.get());
    });
}

bool WXMetricsReachability::isReachableWithFlags(Flags flags) const {
    return flags.testFlag(Reachable) &&
           !flags.testFlags(ConnectionRequired | TransientConnection) &&
           (reachableOnWWAN || !flags.testFlag(IsCellular));
}

bool WXMetricsReachability::isReachable() const {
    return isReachableWithFlags(reachabilityFlags());
}

bool WXMetricsReachability::isReachableViaWWAN() const {
    return reachabilityFlags().testFlags(Reachable | IsCellular);
}

bool WXMetricsReachability::isReachableViaWiFi() const {
    const Flags flags = reachabilityFlags();
    return flags.testFlag(Reachable) && !flags.testFlag(IsCellular);
}

bool WXMetricsReachability::isConnectionRequired() const {
    return m_target.connectionRequired();
}

bool WXMetricsReachability::isConnectionOnDemand() const {
    return m_target.connectionOnDemand();
}

bool WXMetricsReachability::isInterventionRequired() const {
    return m_target.interventionRequired();
}

WXMetricsReachability::Status WXMetricsReachability::currentReachabilityStatus() const {
    const Flags flags = reachabilityFlags();
    if (!isReachableWithFlags(flags))
        return Status::NotReachable;
    return flags.testFlag(IsCellular) ? Status::ViaWWAN : Status::ViaWiFi;
}

QString WXMetricsReachability::currentReachabilityString() const {
    constexpr const char *kNames[] = {"No Connection", "Cellular", "WiFi"};
    return kNames[int(currentReachabilityStatus())];
}

QString WXMetricsReachability::currentReachabilityFlags() const {
    constexpr std::pair<platform::ReachabilityFlag, char> kLetters[] = {{IsCellular, 'W'},
                                                                        {Reachable, 'R'},
                                                                        {ConnectionRequired, 'c'},
                                                                        {TransientConnection, 't'},
                                                                        {InterventionRequired, 'i'},
                                                                        {ConnectionOnTraffic, 'C'},
                                                                        {ConnectionOnDemand, 'D'},
                                                                        {IsLocalAddress, 'l'},
                                                                        {IsDirect, 'd'}};
    const Flags flags = reachabilityFlags();
    QString text;
    for (const auto &[flag, letter] : kLetters)
        text += flags.testFlag(flag) ? letter : '-';
    return text.insert(2, ' ');
}

} // namespace wechat::metrics
