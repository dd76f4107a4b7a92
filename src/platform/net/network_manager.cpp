#include "platform/net/network_manager.h"

#include "platform/notifications.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace platform {
namespace {

const QString kService = "org.freedesktop.NetworkManager";
const QString kRootPath = "/org/freedesktop/NetworkManager";
const QString kProperties = "org.freedesktop.DBus.Properties";

// From NMDeviceType and NMDeviceState.
constexpr uint kEthernetDevice = 1;
constexpr uint kWifiDevice = 2;
constexpr uint kBluetoothDevice = 5;
constexpr uint kModemDevice = 8;
constexpr uint kActivated = 100;

QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                  const QVariantList &arguments = {}) {
    constexpr int kTimeoutMilliseconds = 3000;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return QDBusConnection::systemBus().call(message, QDBus::Block, kTimeoutMilliseconds);
}

QVariantMap properties(const QString &path, const QString &interface) {
    return QDBusReply<QVariantMap>(call(path, kProperties, "GetAll", {kService + interface}));
}

WifiInterface wifiInterface(const QString &path, const QString &name, bool activated) {
    WifiInterface interface = {.name = name};
    const QString accessPoint = properties(path, ".Device.Wireless")
                                    .value("ActiveAccessPoint")
                                    .value<QDBusObjectPath>()
                                    .path();
    if (!activated || accessPoint.size() <= 1)
        return interface;
    // The connection profile has a name too, but the user may have changed that.
    const QVariantMap values = properties(accessPoint, ".AccessPoint");
    if (const QByteArray ssid = values.value("Ssid").toByteArray(); !ssid.isEmpty())
        interface.ssid = ssid;
    interface.bssid = values.value("HwAddress").toString().toLower();
    return interface;
}

std::optional<NetworkState> query() {
    const QDBusReply<QList<QDBusObjectPath>> devices = call(kRootPath, kService, "GetDevices");
    if (!devices.isValid())
        return std::nullopt;
    NetworkState state;
    QSet<uint> activeTypes;
    for (const QDBusObjectPath &path : devices.value()) {
        const QVariantMap device = properties(path.path(), ".Device");
        const uint type = device.value("DeviceType").toUInt();
        const bool activated = device.value("State").toUInt() == kActivated;
        if (activated)
            activeTypes.insert(type);
        if (type == kWifiDevice)
            state.wifiInterfaces.append(
                wifiInterface(path.path(), device.value("Interface").toString(), activated));
    }
    if (activeTypes.contains(kWifiDevice))
        state.link = Link::Wifi;
    else if (activeTypes.contains(kEthernetDevice))
        state.link = Link::Wired;
    else if (activeTypes.contains(kModemDevice) || activeTypes.contains(kBluetoothDevice))
        state.link = Link::Cellular;
    return state;
}

} // namespace

NetworkManager &NetworkManager::shared() {
    static auto *manager = new NetworkManager;
    return *manager;
}

NetworkManager::NetworkManager() {
    moveToThread(QCoreApplication::instance()->thread());
    QDBusConnection bus = QDBusConnection::systemBus();
    // Not the access points' own changes: their signal strength changes every few seconds.
    for (const QString interface : {"", ".Device", ".Device.Wireless"})
        bus.connect(kService, {}, kProperties, "PropertiesChanged", {kService + interface}, {},
                    this, SLOT(forget()));
    bus.connect("org.freedesktop.DBus", {}, "org.freedesktop.DBus", "NameOwnerChanged", {kService},
                {}, this, SLOT(forget()));
}

std::optional<NetworkState> NetworkManager::state() {
    const std::lock_guard lock(m_mutex);
    if (!std::exchange(m_known, true))
        m_state = query();
    return m_state;
}

void NetworkManager::forget() {
    {
        const std::lock_guard lock(m_mutex);
        m_known = false;
    }
    postNotification(kNetworkDidChange);
}

} // namespace platform
