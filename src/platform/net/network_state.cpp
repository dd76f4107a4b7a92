#include "platform/net/network_state.h"

#include "platform/net/network_manager.h"
#include "platform/settings.h"

#include <QNetworkInterface>

namespace platform {
namespace {

Link linkOfInterfaces() {
    Link link = Link::None;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlags(QNetworkInterface::IsUp | QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) || interface.addressEntries().isEmpty())
            continue;
        if (interface.type() == QNetworkInterface::Wifi)
            return Link::Wifi;
        link = Link::Wired;
    }
    return link;
}

} // namespace

NetworkState networkState() {
    const QString network = setting("device/network");
    const QByteArray ssid = setting("device/ssid").toUtf8();
    if (network == "none")
        return {Link::None};
    if (network == "cellular")
        return {Link::Cellular};
    if (network == "wifi" || !ssid.isEmpty())
        return {Link::Wifi, {{"en0", ssid.isEmpty() ? std::nullopt : std::optional(ssid)}}};

    if (const auto state = NetworkManager::shared().state())
        return *state;
    return {linkOfInterfaces()};
}

std::optional<WifiInterface> currentWifi() {
    std::optional<WifiInterface> last;
    for (const WifiInterface &interface : networkState().wifiInterfaces) {
        if (interface.ssid)
            last = interface;
    }
    return last;
}

std::optional<QByteArray> wifiHardwareAddress() {
    // A network that the settings stand in for has no hardware.
    if (setting("device/network") != "auto")
        return std::nullopt;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (interface.type() == QNetworkInterface::Wifi)
            return QByteArray::fromHex(interface.hardwareAddress().toLatin1());
    }
    return std::nullopt;
}

} // namespace platform
