#include "platform/client/protocol_data.h"

#include "platform/application/bundle.h"
#include "platform/client/utilities.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/net/network_state.h"
#include "platform/random.h"

#include <cstdio>

namespace platform {

QString ProtocolData::dateString() {
    return currentDateTime().toString("yyyy-MM-dd");
}

QString ProtocolData::timeString() {
    return currentDateTime().toString("HH:mm:ss");
}

QString ProtocolData::timeMSString() {
    return currentDateTime().toString("HH:mm:ss.zzz");
}

qint32 ProtocolData::timezone() {
    return currentDateTime().offsetFromUtc() / 3600;
}

QString ProtocolData::timezoneString() {
    return QString::number(timezone());
}

QString ProtocolData::deviceIDVendorString() {
    return vendorIdentifier();
}

std::optional<QString> ProtocolData::deviceMacString() {
    const auto address = wifiHardwareAddress();
    if (!address) {
        std::puts("Error: if_nametoindex error");
        return std::nullopt;
    }
    return QString::fromLatin1(address->toHex(':').toUpper());
}

QString ProtocolData::UUIDString() {
    return newUuid();
}

QString ProtocolData::UUIDMD5String() {
    return Utilities::md5Value(newUuid());
}

QString ProtocolData::deviceModelString() {
    return deviceModel();
}

QString ProtocolData::osVersionString() {
    return systemVersion();
}

qint32 ProtocolData::resolutionHeight() {
    return screenSize().height() * screenScale();
}

qint32 ProtocolData::resolutionWidth() {
    return screenSize().width() * screenScale();
}

QString ProtocolData::resolutionString() {
    return QString("%1 x %2").arg(resolutionHeight()).arg(resolutionWidth());
}

QString ProtocolData::orientationString() {
    return isLandscape(orientation()) ? "1" : "0";
}

bool ProtocolData::isPad() {
    return idiom() == Idiom::Tablet;
}

QString ProtocolData::accessString() {
    // These models are simulators, which are taken to be on the host's network.
    static const QStringList simulators{"iPhone Simulator", "x86_64", "i386"};
    if (simulators.contains(deviceModel()))
        return "WiFi";
    const Link link = networkState().link;
    if (link == Link::None)
        return {};
    return link == Link::Cellular ? "CellNetwork" : "WiFi";
}

QString ProtocolData::appPackageNameString() {
    return mainBundle().identifier;
}

QString ProtocolData::appDisplayNameString() {
    return mainBundle().displayName;
}

QString ProtocolData::appBundleVersionString() {
    return mainBundle().version;
}

QString ProtocolData::appShortVersionString() {
    return mainBundle().shortVersion;
}

QString ProtocolData::countryString() {
    return country();
}

QString ProtocolData::languageString() {
    return language();
}

} // namespace platform
