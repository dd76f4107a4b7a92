#pragma once

#include "platform/net/reachability.h"

namespace weibo {

/// Its sender is the `WBReachability` that changed.
inline const QString kReachabilityChangedNotification =
    QStringLiteral("kWBNetworkStatusNetworkReachabilityChangedNotification");

/// A reachability that announces its changes through the notification centre.
class WBReachability : public platform::Reachability {
public:
    explicit WBReachability(Reachability destination = forInternetConnection());
    Q_DISABLE_COPY_MOVE(WBReachability)

    bool startNotifier();
};

} // namespace weibo
