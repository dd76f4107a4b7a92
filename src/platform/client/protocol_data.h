#pragma once

#include <QString>

#include <optional>

namespace platform {

/// The device and the application, in the words that the analytics and push services expect. A fact
/// that is not known is an empty text. Each is read afresh. Any thread.
struct ProtocolData {
    /// Now, in the local time zone: "yyyy-MM-dd", "HH:mm:ss" and "HH:mm:ss.SSS".
    static QString dateString();
    static QString timeString();
    static QString timeMSString();
    /// The offset from GMT in whole hours, cut toward zero.
    static qint32 timezone();
    static QString timezoneString();

    static QString latString() { return {}; }
    static QString lngString() { return {}; }
    static QString cpuString() { return {}; }
    static QString carrierString() { return {}; }
    /// The advertising identifier.
    static QString idfa() { return {}; }

    static QString deviceIDVendorString();
    /// The Wi-Fi interface's address as "0A:1B:...". Without one it says so on standard output.
    static std::optional<QString> deviceMacString();
    static QString UUIDString();
    static QString UUIDMD5String();

    static QString deviceModelString();
    static QString osString() { return QStringLiteral("iOS"); }
    static QString osVersionString();
    /// In pixels, held upright; the text is "HEIGHT x WIDTH".
    static qint32 resolutionHeight();
    static qint32 resolutionWidth();
    static QString resolutionString();
    /// "0" for portrait and "1" otherwise.
    static QString orientationString();
    static bool isPad();
    /// "WiFi", "CellNetwork", or empty without a network.
    static QString accessString();

    static QString appPackageNameString();
    static QString appDisplayNameString();
    static QString appBundleVersionString();
    static QString appShortVersionString();
    static QString countryString();
    static QString languageString();
};

} // namespace platform
