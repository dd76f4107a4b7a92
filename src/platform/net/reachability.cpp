#include "platform/net/reachability.h"

#include "platform/net/network_state.h"
#include "platform/notifications.h"

namespace platform {
namespace {

using enum ReachabilityFlag;

ReachabilityFlags flagsFor(const QHostAddress &address) {
    if (address.isLoopback())
        return Reachable | IsLocalAddress | IsDirect;
    const Link link = networkState().link;
    if (link == Link::None)
        return {};
    if (link == Link::Cellular)
        return address.isLinkLocal() ? ReachabilityFlags()
                                     : Reachable | TransientConnection | IsCellular;
    return address.isLinkLocal() ? Reachable | IsDirect : Reachable;
}

} // namespace

Reachability::Reachability(QHostAddress address, bool localWiFi)
    : m_address(std::move(address)), m_alwaysReturnLocalWiFiStatus(localWiFi) {}

Reachability Reachability::withHostName(const QString &) {
    // Without a look-up, one name is as reachable as any other.
    return forInternetConnection();
}

Reachability Reachability::withAddress(const QHostAddress &address) {
    return {address, false};
}

Reachability Reachability::forInternetConnection() {
    return withAddress(QHostAddress::AnyIPv4);
}

Reachability Reachability::forLocalWiFi() {
    return {QHostAddress("169.254.0.0"), true};
}

ReachabilityFlags Reachability::flags() const {
    return flagsFor(m_address);
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    return m_alwaysReturnLocalWiFiStatus ? localWiFiStatusForFlags(flags())
                                         : networkStatusForFlags(flags());
}

bool Reachability::connectionRequired() const {
    return flags().testFlag(ConnectionRequired);
}

bool Reachability::connectionOnDemand() const {
    const ReachabilityFlags now = flags();
    return now.testFlag(ConnectionRequired) &&
           now.testAnyFlags(ConnectionOnTraffic | ConnectionOnDemand);
}

bool Reachability::interventionRequired() const {
    return flags().testFlags(ConnectionRequired | InterventionRequired);
}

void Reachability::startNotifier(std::function<void(ReachabilityFlags)> changed) {
    m_observer = std::make_unique<QObject>();
    observe(kNetworkDidChange, m_observer.get(),
            [address = m_address, last = flags(), changed](const Notification &) mutable {
                const ReachabilityFlags current = flagsFor(address);
                if (std::exchange(last, current) != current)
                    changed(current);
            });
}

void Reachability::stopNotifier() {
    m_observer.reset();
}

NetworkStatus Reachability::networkStatusForFlags(ReachabilityFlags flags) {
    if (!flags.testFlag(Reachable))
        return NetworkStatus::NotReachable;
    if (flags.testFlag(IsCellular))
        return NetworkStatus::Cellular;
    const bool connectsByItself = flags.testAnyFlags(ConnectionOnDemand | ConnectionOnTraffic) &&
                                  !flags.testFlag(InterventionRequired);
    return !flags.testFlag(ConnectionRequired) || connectsByItself ? NetworkStatus::Wifi
                                                                   : NetworkStatus::NotReachable;
}

NetworkStatus Reachability::localWiFiStatusForFlags(ReachabilityFlags flags) {
    return flags.testFlags(Reachable | IsDirect) ? NetworkStatus::Wifi
                                                 : NetworkStatus::NotReachable;
}

NetworkStatus currentNetworkStatus() {
    return Reachability::forInternetConnection().currentReachabilityStatus();
}

} // namespace platform
