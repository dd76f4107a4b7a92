#pragma once

#include "platform/net/reachability.h"

namespace qq {

/// Posted with the instance that changed as the sender: the second by the shared one, the first by
/// any other.
inline const QString kTCReachabilityChanged = QStringLiteral("TCReachabilityChangedNotification");
inline const QString kTCPublicReachabilityChanged =
    QStringLiteral("TCPublicReachabilityChangedNotification");

enum class NetworkStatus : quint32 { NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };

/// How some destination can be reached, in this client's terms. Main thread.
class TCReachability {
public:
    static std::unique_ptr<TCReachability> reachabilityWithHostName(const QString &host);
    static std::unique_ptr<TCReachability> reachabilityWithAddress(const QHostAddress &address);
    static std::unique_ptr<TCReachability> reachabilityForInternetConnection();
    static std::unique_ptr<TCReachability> reachabilityForLocalWiFi();

    /// The status of the shared connection to the internet, which is watched from the first call.
    static NetworkStatus networkStatus();
    /// "a.b.c.d", the most significant byte first, of an IPv4 address as a number.
    static QString makeAddressKey(quint32 address);

    TCReachability(QString key, platform::Reachability target);
    Q_DISABLE_COPY_MOVE(TCReachability)

    /// The host, the dotted address, "TCInternetConnection" or "TCLocalWiFiConnection".
    const QString &key() const { return m_key; }
    bool operator==(const TCReachability &other) const { return m_key == other.m_key; }

    /// Posts a notification at each change, until it is stopped or this is destroyed.
    void startNotifier();
    void stopNotifier() { m_target.stopNotifier(); }

    platform::ReachabilityFlags reachabilityFlags() const { return m_target.flags(); }
    NetworkStatus networkStatusForFlags(platform::ReachabilityFlags flags) const;
    NetworkStatus currentReachabilityStatus() const;

    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
    bool isReachableViaWWAN() const {
        return currentReachabilityStatus() == NetworkStatus::ViaWWAN;
    }
    bool isReachableViaWiFi() const {
        return currentReachabilityStatus() == NetworkStatus::ViaWiFi;
    }
    bool isConnectionRequired() const;
    bool connectionRequired() const { return isConnectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;

private:
    const QString m_key;
    platform::Reachability m_target;
    QString m_notification = kTCReachabilityChanged;
};

} // namespace qq
