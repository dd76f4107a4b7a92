#pragma once

#include "app/network/wifi_save.h"
#include "platform/data/raw_url.h"
#include "platform/net/reachability.h"

namespace app {

/// The digest of the text's UTF-8 bytes up to the first zero, in lower-case hexadecimal.
QString md5(const QString &text);

/// The name of the Wi-Fi network that the device is on. A name that is not UTF-8 is read as
/// Latin-1, and ends at its first zero, as its digest does.
std::optional<QString> getCurrentWifiSSID();

/// That network with its sign, by which the profile service and the registry know it.
std::optional<Wifi> currentNetwork();

/// Where the profile service serves the network's configuration profile.
platform::RawUrl profileAddress(const Wifi &network);

inline const QString kReachabilityChanged =
    QStringLiteral("kNetworkReachabilityChangedNotification");

/// Makes `reachability` post `kReachabilityChanged`, as its sender, until its notifier is stopped.
/// It must not be moved meanwhile.
void startNotifier(platform::Reachability &reachability);

} // namespace app
