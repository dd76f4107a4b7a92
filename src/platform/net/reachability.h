#pragma once

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>

namespace platform {

enum class ReachabilityFlag : quint32 {
    TransientConnection = 1,
    Reachable = 2,
    ConnectionRequired = 4,
    ConnectionOnTraffic = 8,
    InterventionRequired = 16,
    ConnectionOnDemand = 32,
    IsLocalAddress = 0x10000,
    IsDirect = 0x20000,
    IsCellular = 0x40000
};
Q_DECLARE_FLAGS(ReachabilityFlags, ReachabilityFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReachabilityFlags)

/// `Wifi` is any path that is not the mobile network. Clients that number these otherwise map them.
enum class NetworkStatus { NotReachable = 0, Wifi = 1, Cellular = 2 };

/// Whether a packet for some destination could leave the machine, and by which path. It sends none
/// and looks no name up. Asking is safe on any thread; the notifier belongs to the main thread.
class Reachability {
public:
    static Reachability withHostName(const QString &host);
    static Reachability withAddress(const QHostAddress &address);
    static Reachability forInternetConnection();
    /// Reachable only through a direct link to the local network.
    static Reachability forLocalWiFi();
    static Reachability reachabilityWithHostName(const QString &host) { return withHostName(host); }
    static Reachability reachabilityWithAddress(const QHostAddress &address) {
        return withAddress(address);
    }
    static Reachability reachabilityForInternetConnection() { return forInternetConnection(); }
    static Reachability reachabilityForLocalWiFi() { return forLocalWiFi(); }

    ReachabilityFlags flags() const;
    NetworkStatus currentReachabilityStatus() const;
    bool connectionRequired() const;
    /// A connection is required, and would be made by traffic or on request.
    bool connectionOnDemand() const;
    /// A connection is required, and only the user can make it.
    bool interventionRequired() const;

    /// Calls `changed` whenever the flags have changed, until it is stopped or this is destroyed.
    void startNotifier(std::function<void(ReachabilityFlags)> changed);
    void stopNotifier();

    static NetworkStatus networkStatusForFlags(ReachabilityFlags flags);
    static NetworkStatus localWiFiStatusForFlags(ReachabilityFlags flags);

private:
    Reachability(QHostAddress address, bool localWiFi);

    QHostAddress m_address;
    bool m_alwaysReturnLocalWiFiStatus = false;
    std::unique_ptr<QObject> m_observer;
};

/// The status of the connection to the internet.
NetworkStatus currentNetworkStatus();

} // namespace platform
