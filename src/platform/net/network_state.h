#pragma once

#include <QList>
#include <QString>

#include <optional>

/// What the machine is connected to, from NetworkManager or the [device] settings. No packet is
/// sent. Any thread.
namespace platform {

/// Posted on the main thread when `networkState` may have changed.
inline const QString kNetworkDidChange = QStringLiteral("NetworkDidChange");

enum class Link { None, Wifi, Wired, Cellular };

struct WifiInterface {
    QString name;
    /// The access point's name, which may be any bytes; nothing when not associated.
    std::optional<QByteArray> ssid;
    QString bssid;
};

struct NetworkState {
    /// What carries the traffic.
    Link link = Link::None;
    /// Empty without NetworkManager.
    QList<WifiInterface> wifiInterfaces;
};

NetworkState networkState();

/// The name and access point of the last Wi-Fi interface that is on a network.
std::optional<WifiInterface> currentWifi();

/// The six bytes of the Wi-Fi interface's hardware address; nothing without such an interface.
std::optional<QByteArray> wifiHardwareAddress();

} // namespace platform
