#pragma once

#include "wechat/text.h"

#include <QVariantMap>

/// The module's plain records. Times are whole seconds since 1970.
namespace wechat::metrics {

struct WXMetricsEnv {
    QString platform;
    QString os_version;
    QString language;
    /// In pixels, as WIDTHxHEIGHT.
    QString resolution;
    QString deviceid;
    /// The mobile operator, which this device never has.
    Text mccmnc;
    QString timezone;
    QString app_version;
    QString sdk_version;
    /// The kernel's name for the machine, and the model.
    QString devicename;
    QString modulename;
    /// The vendor identifier, from system version 6.
    Text ifv;
};

struct WXMetricsUser {
    /// The bits of `userType`: has come back on a later day, and has updated the application.
    static constexpr qint32 kReturning = 1;
    static constexpr qint32 kUpdated = 2;

    QString uid;
    qint32 userType = 0;
    QString appVer;
    /// When the type last changed.
    quint32 tagTime = 0;
};

/// One call that the application has measured.
struct WXMetricsAppMonitorStat {
    /// Required.
    Text interface;
    quint32 requestPackageSize = 0;
    quint32 responsePackageSize = 0;
    quint64 consumedMilliseconds = 0;
    qint32 returnCode = 0;
    qint32 resultType = 0;
    /// One call in this many is reported; 0 counts as 1.
    quint32 sampling = 0;
};

enum class EventStatus { Waiting = 1, Sending = 2 };

/// An event as the store holds it.
struct WXMetricsStoreEvent {
    qint64 eventId = 0;
    /// The JSON text.
    QString content;
    EventStatus status = EventStatus::Waiting;
    /// The batches in which it has failed.
    quint32 sendCount = 0;
    quint32 ts = 0;
};

enum class ConfigType : quint32 { Sdk = 1, App = 2 };

/// One configuration that the service has sent.
struct WXMetricsDataConfig {
    ConfigType type{};
    /// The JSON text of an object.
    QString content;
    QString md5;
    quint32 version = 0;

    /// Reads the service's form; nothing if a member is missing or of the wrong type.
    static std::optional<WXMetricsDataConfig> decode(const QVariantMap &record, ConfigType type);
    /// Only the version goes back to the service.
    void encodeWithNoContent(QVariantMap &members) const { members.insert("v", version); }
};

} // namespace wechat::metrics
