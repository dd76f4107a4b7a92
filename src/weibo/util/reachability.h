#pragma once

#include "platform/net/reachability.h"

#include <memory>

namespace weibo {

/// Its sender is the `WBReachability` that changed.
inline const QString kReachabilityChangedNotification =
    QStringLiteral("kWBNetworkStatusNetworkReachabilityChangedNotification");

/// A reachability that announces its changes through the notification centre.
class WBReachability : public platform::Reachability {
public:
    explicit WBReachability(Reachability destination = forInternetConnection());
    Q_DISABLE_COPY_MOVE(WBReachability)

    static std::unique_ptr<WBReachability> reachabilityWithHostName(const QString &host) {
        return std::make_unique<WBReachability>(withHostName(host));
    }
    static std::unique_ptr<WBReachability> reachabilityWithAddress(const QHostAddress &address) {
        return std::make_unique<WBReachability>(withAddress(address));
    }
    static std::unique_ptr<WBReachability> reachabilityForInternetConnection() {
        return std::make_unique<WBReachability>(forInternetConnection());
    }
    static std::unique_ptr<WBReachability> reachabilityForLocalWiFi() {
        return std::make_unique<WBReachability>(forLocalWiFi());
    }

    bool startNotifier();
};

} // namespace weibo
