#include "push/installation.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "push/store/core_data.h"
#include "push/tools.h"
#include "push/utils.h"

namespace push {

PushInstallation &PushInstallation::currentInstallation() {
    static auto &installation = *new PushInstallation;
    return installation;
}

std::optional<QString> PushInstallation::deviceToken() const {
    if (!m_deviceToken.isEmpty())
        return m_deviceToken;
    const QByteArray stored = PushCoreData::sharedInstance().token();
    return stored.isEmpty() ? std::nullopt : PushTools::tokenStringWithData(stored);
}

void PushInstallation::setDeviceTokenData(const QByteArray &data) {
    setDeviceToken(PushTools::tokenStringWithData(data).value_or(QString()));
}

QVariantMap
PushInstallation::headerDictionaryWithTs(std::optional<double> ts,
                                         const std::optional<Location> &location) const {
    using Facts = PushProtocolData;
    QVariantMap header{{"oid", Facts::sharedUDIDString()},
                       {"idfv", Facts::deviceIDVendorString()},
                       {"device_model", Facts::deviceModelString()},
                       {"resolution", Facts::resolutionString()},
                       {"os", Facts::osString()},
                       {"os_version", Facts::osVersionString()},
                       {"country", Facts::countryString()},
                       {"carrier", Facts::carrierString()},
                       {"access", Facts::accessString()},
                       {"language", Facts::languageString()},
                       {"timezone", Facts::timezoneString()},
                       {"package_name", Facts::appPackageNameString()},
                       {"app_version", Facts::appBundleVersionString()},
                       {"short_version", Facts::appShortVersionString()},
                       {"display_name", Facts::appDisplayNameString()},
                       {"sdk_version", PushTools::sdkVersionString()},
                       {"channel", channel},
                       {"sdk_type", Facts::osString()}};
    platform::insertIfPresent(header, "appkey", appKey);
    platform::insertIfPresent(header, "req_time", ts);
    if (location) {
        header.insert({{"lng", location->longitude},
                       {"lat", location->latitude},
                       {"gps_time", location->timestamp}});
    }
    return header;
}

QVariantMap
PushInstallation::headerDictionaryWithLocation(const std::optional<Location> &location) const {
    return headerDictionaryWithTs(platform::now(), location);
}

} // namespace push
