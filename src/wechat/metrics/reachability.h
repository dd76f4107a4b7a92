#pragma once

#include "platform/net/reachability.h"

#include <atomic>

namespace wechat::metrics {

/// Posted on the main thread by a reachability whose notifier runs.
inline const QString kReachabilityChangedNotification =
    QStringLiteral("kReachabilityChangedNotification");

/// The module's reading of the platform's reachability. Asking is safe on any thread; the notifier
/// belongs to the main thread.
class WXMetricsReachability : public std::enable_shared_from_this<WXMetricsReachability> {
public:
    using Pointer = std::shared_ptr<WXMetricsReachability>;
    using Flags = platform::ReachabilityFlags;
    enum class Status { NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };

    static Pointer reachabilityWithHostname(const QString &host);
    static Pointer reachabilityWithAddress(const QHostAddress &address);
    static Pointer reachabilityForInternetConnection();
    static Pointer reachabilityForLocalWiFi();

    explicit WXMetricsReachability(platform::Reachability target) : m_target(std::move(target)) {}

    /// Whether the mobile network counts as a connection.
    std::atomic<bool> reachableOnWWAN = true;

    /// Called off the main thread after each change. Set them before starting the notifier.
    std::function<void(WXMetricsReachability &)> reachableBlock;
    std::function<void(WXMetricsReachability &)> unreachableBlock;

    /// The object lives at least until the notifier is stopped.
    void startNotifier();
    void stopNotifier();

    Flags reachabilityFlags() const { return m_target.flags(); }
    bool isReachableWithFlags(Flags flags) const;
    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    bool isConnectionRequired() const;
    bool connectionRequired() const { return isConnectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;

    Status currentReachabilityStatus() const;
    QString currentReachabilityString() const;
    /// A letter for each flag that is set and a dash for the others, as "-R -------".
    QString currentReachabilityFlags() const;

private:
    void reachabilityChanged(Flags flags);

    platform::Reachability m_target;
    Pointer m_whileNotifying;
};

} // namespace wechat::metrics
