#include "qq/net/tc_reachability.h"

#include "platform/notifications.h"

namespace qq {
namespace {

using platform::Reachability;
using enum platform::ReachabilityFlag;

constexpr char kLocalWiFiKey[] = "TCLocalWiFiConnection";

} // namespace

std::unique_ptr<TCReachability> TCReachability::reachabilityWithHostName(const QString &host) {
    return std::make_unique<TCReachability>(host, Reachability::withHostName(host));
}

std::unique_ptr<TCReachability>
TCReachability::reachabilityWithAddress(const QHostAddress &address) {
    // Only IPv4 addresses have keys of their own form.
    const QString key = address.protocol() == QAbstractSocket::IPv4Protocol
                            ? makeAddressKey(address.toIPv4Address())
                            : address.toString();
    return std::make_unique<TCReachability>(key, Reachability::withAddress(address));
}

QString TCReachability::makeAddressKey(quint32 address) {
    return QString("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg(address >> 16 & 0xFF)
        .arg(address >> 8 & 0xFF)
        .arg(address & 0xFF);
}

std::unique_ptr<TCReachability> TCReachability::reachabilityForInternetConnection() {
    return std::make_unique<TCReachability>("TCInternetConnection",
                                            Reachability::forInternetConnection());
}

std::unique_ptr<TCReachability> TCReachability::reachabilityForLocalWiFi() {
    return std::make_unique<TCReachability>(kLocalWiFiKey, Reachability::forLocalWiFi());
}

NetworkStatus TCReachability::networkStatus() {
    static const TCReachability *shared = [] {
        TCReachability *connection = reachabilityForInternetConnection().release();
        connection->m_notification = kTCPublicReachabilityChanged;
        connection->startNotifier();
        return connection;
    }();
    return shared->currentReachabilityStatus();
}

TCReachability::TCReachability(QString key, Reachability target)
    : m_key(std::move(key)), m_target(std::move(target)) {}

void TCReachability::startNotifier() {
    // An observer may destroy this instance, so the name is a copy.
    m_target.startNotifier(
        [this](auto) { platform::postNotification(QString(m_notification), this); });
}

NetworkStatus TCReachability::networkStatusForFlags(platform::ReachabilityFlags flags) const {
    if (!flags.testFlag(Reachable))
        return NetworkStatus::NotReachable;
    if (m_key == kLocalWiFiKey)
        return flags.testFlag(IsDirect) ? NetworkStatus::ViaWiFi : NetworkStatus::NotReachable;
    if (flags.testFlag(IsCellular))
        return NetworkStatus::ViaWWAN;

    const auto rest = flags & ~(Reachable | IsDirect | IsLocalAddress);
    if (rest == (ConnectionRequired | TransientConnection))
        return NetworkStatus::NotReachable;
    return !rest || rest.testAnyFlags(TransientConnection | ConnectionRequired)
               ? NetworkStatus::ViaWiFi
               : NetworkStatus::NotReachable;
}

NetworkStatus TCReachability::currentReachabilityStatus() const {
    return networkStatusForFlags(reachabilityFlags());
}

bool TCReachability::isConnectionRequired() const {
    return m_target.connectionRequired();
}

bool TCReachability::isConnectionOnDemand() const {
    return m_target.connectionOnDemand();
}

bool TCReachability::isInterventionRequired() const {
    return m_target.interventionRequired();
}

} // namespace qq
