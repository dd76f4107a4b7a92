#pragma once

#include "analytics/thrift/exchange_records.h"

/// The log entry and its parts. Times are milliseconds since 1970, and durations milliseconds.
namespace analytics::wire {

struct WireClientStats {
    static constexpr Names kNames{"WireClientStats", "ClientStats"};

    Field<qint32> successful_requests = 0;
    Field<qint32> failed_requests = 0;
    Field<qint32> last_request_spent_ms;

    static void fields(auto &self, auto &&visit) {
        visit(1, "successful_requests", Presence::Required, self.successful_requests);
        visit(2, "failed_requests", Presence::Required, self.failed_requests);
        visit(3, "last_request_spent_ms", Presence::Optional, self.last_request_spent_ms);
    }
};

struct WireAppInfo {
    static constexpr Names kNames{"WireAppInfo", "AppInfo"};

    Field<QString> key;
    Field<QString> version;
    Field<qint32> version_index;
    Field<QString> package_name;
    Field<qint32> sdk_type;
    Field<QString> sdk_version;
    Field<QString> channel;
    Field<QString> wrapper_type;
    Field<QString> wrapper_version;
    Field<qint32> vertical_type;

    static void fields(auto &self, auto &&visit) {
        visit(1, "key", Presence::Required, self.key);
        visit(2, "version", Presence::Optional, self.version);
        visit(3, "version_index", Presence::Optional, self.version_index);
        visit(4, "package_name", Presence::Optional, self.package_name);
        visit(5, "sdk_type", Presence::Required, self.sdk_type);
        visit(6, "sdk_version", Presence::Required, self.sdk_version);
        visit(7, "channel", Presence::Required, self.channel);
        visit(8, "wrapper_type", Presence::Optional, self.wrapper_type);
        visit(9, "wrapper_version", Presence::Optional, self.wrapper_version);
        visit(10, "vertical_type", Presence::Optional, self.vertical_type);
    }
};

struct WireResolution {
    static constexpr Names kNames{"WireResolution", "Resolution"};

    Field<qint32> height;
    Field<qint32> width;

    static void fields(auto &self, auto &&visit) {
        visit(1, "height", Presence::Required, self.height);
        visit(2, "width", Presence::Required, self.width);
    }
};

struct WireDeviceInfo {
    static constexpr Names kNames{"WireDeviceInfo", "DeviceInfo"};

    Field<QString> device_id;
    Field<QString> idmd5;
    Field<QString> mac_address;
    Field<QString> shared_udid;
    Field<QString> model;
    Field<QString> cpu;
    Field<QString> os;
    Field<QString> os_version;
    Field<WireResolution> resolution;
    Field<QString> device_board;
    Field<QString> device_brand;
    Field<qint64> device_manutime;
    Field<QString> device_manufacturer;
    Field<QString> device_manuid;
    Field<QString> device_name;

    static void fields(auto &self, auto &&visit) {
        visit(1, "device_id", Presence::Optional, self.device_id);
        visit(2, "idmd5", Presence::Optional, self.idmd5);
        visit(3, "mac_address", Presence::Optional, self.mac_address);
        visit(4, "shared_udid", Presence::Optional, self.shared_udid);
        visit(5, "model", Presence::Optional, self.model);
        visit(6, "cpu", Presence::Optional, self.cpu);
        visit(7, "os", Presence::Optional, self.os);
        visit(8, "os_version", Presence::Optional, self.os_version);
        visit(9, "resolution", Presence::Optional, self.resolution);
        visit(12, "device_board", Presence::Optional, self.device_board);
        visit(13, "device_brand", Presence::Optional, self.device_brand);
        visit(14, "device_manutime", Presence::Optional, self.device_manutime);
        visit(15, "device_manufacturer", Presence::Optional, self.device_manufacturer);
        visit(16, "device_manuid", Presence::Optional, self.device_manuid);
        visit(17, "device_name", Presence::Optional, self.device_name);
    }
};

struct WireMiscInfo {
    static constexpr Names kNames{"WireMiscInfo", "MiscInfo"};

    Field<qint32> time_zone;
    Field<QString> language;
    Field<QString> country;
    Field<double> latitude;
    Field<double> longitude;
    Field<QString> carrier;
    Field<qint32> latency;
    Field<QString> display_name;
    Field<qint32> access_type;
    Field<QString> access_subtype;

    static void fields(auto &self, auto &&visit) {
        visit(1, "time_zone", Presence::Optional, self.time_zone);
        visit(2, "language", Presence::Optional, self.language);
        visit(3, "country", Presence::Optional, self.country);
        visit(4, "latitude", Presence::Optional, self.latitude);
        visit(5, "longitude", Presence::Optional, self.longitude);
        visit(6, "carrier", Presence::Optional, self.carrier);
        visit(7, "latency", Presence::Optional, self.latency);
        visit(8, "display_name", Presence::Optional, self.display_name);
        visit(9, "access_type", Presence::Optional, self.access_type);
        visit(10, "access_subtype", Presence::Optional, self.access_subtype);
    }
};

struct WireActivateMsg {
    static constexpr Names kNames{"WireActivateMsg", "ActivateMsg"};

    Field<qint64> ts;

    static void fields(auto &self, auto &&visit) { visit(1, "ts", Presence::Required, self.ts); }
};

struct WireError {
    static constexpr Names kNames{"WireError", "Error"};

    Field<qint64> ts;
    Field<QString> context;
    Field<qint32> source;

    static void fields(auto &self, auto &&visit) {
        visit(1, "ts", Presence::Required, self.ts);
        visit(2, "context", Presence::Required, self.context);
        visit(3, "source", Presence::Optional, self.source);
    }
};

struct WirePropertyValue {
    static constexpr Names kNames{"WirePropertyValue", "PropertyValue"};

    Field<QString> string_value;
    Field<qint64> long_value;

    static void fields(auto &self, auto &&visit) {
        visit(1, "string_value", Presence::Optional, self.string_value);
        visit(2, "long_value", Presence::Optional, self.long_value);
    }
};

struct WireEvent {
    static constexpr Names kNames{"WireEvent", "Event"};

    Field<QString> name;
    MapField<WirePropertyValue> properties;
    Field<qint64> duration;
    Field<qint32> acc;
    Field<qint64> ts;

    static void fields(auto &self, auto &&visit) {
        visit(1, "name", Presence::Required, self.name);
        visit(2, "properties", Presence::Required, self.properties);
        visit(3, "duration", Presence::Optional, self.duration);
        visit(4, "acc", Presence::Optional, self.acc);
        visit(5, "ts", Presence::Required, self.ts);
    }
};

/// What happened in the session `id`.
struct WireInstantMsg {
    static constexpr Names kNames{"WireInstantMsg", "InstantMsg"};

    Field<QString> id;
    ListField<WireError> errors;
    ListField<WireEvent> events;
    ListField<WireEvent> game_events;

    static void fields(auto &self, auto &&visit) {
        visit(1, "id", Presence::Required, self.id);
        visit(2, "errors", Presence::Optional, self.errors);
        visit(3, "events", Presence::Optional, self.events);
        visit(4, "game_events", Presence::Optional, self.game_events);
    }
};

struct WirePage {
    static constexpr Names kNames{"WirePage", "Page"};

    Field<QString> page_name;
    Field<qint64> duration;

    static void fields(auto &self, auto &&visit) {
        visit(1, "page_name", Presence::Required, self.page_name);
        visit(2, "duration", Presence::Required, self.duration);
    }
};

struct WireLocation {
    static constexpr Names kNames{"WireLocation", "Location"};

    Field<double> lat;
    Field<double> lng;
    Field<qint64> ts;

    static void fields(auto &self, auto &&visit) {
        visit(1, "lat", Presence::Required, self.lat);
        visit(2, "lng", Presence::Required, self.lng);
        visit(3, "ts", Presence::Required, self.ts);
    }
};

struct WireTraffic {
    static constexpr Names kNames{"WireTraffic", "Traffic"};

    Field<qint32> upload_traffic;
    Field<qint32> download_traffic;

    static void fields(auto &self, auto &&visit) {
        visit(1, "upload_traffic", Presence::Required, self.upload_traffic);
        visit(2, "download_traffic", Presence::Required, self.download_traffic);
    }
};

struct WireSession {
    static constexpr Names kNames{"WireSession", "Session"};

    Field<QString> id;
    Field<qint64> start_time;
    Field<qint64> end_time;
    Field<qint64> duration;
    ListField<WirePage> pages;
    ListField<WireLocation> locations;
    Field<WireTraffic> traffic;

    static void fields(auto &self, auto &&visit) {
        visit(1, "id", Presence::Required, self.id);
        visit(2, "start_time", Presence::Required, self.start_time);
        visit(3, "end_time", Presence::Required, self.end_time);
        visit(4, "duration", Presence::Required, self.duration);
        visit(5, "pages", Presence::Optional, self.pages);
        visit(6, "locations", Presence::Optional, self.locations);
        visit(7, "traffic", Presence::Optional, self.traffic);
    }
};

struct WireActiveUser {
    static constexpr Names kNames{"WireActiveUser", "ActiveUser"};

    Field<QString> provider;
    Field<QString> puid;

    static void fields(auto &self, auto &&visit) {
        visit(1, "provider", Presence::Required, self.provider);
        visit(2, "puid", Presence::Required, self.puid);
    }
};

/// By how many seconds the upload was delayed, and how long the client had been silent.
struct WireLatent {
    static constexpr Names kNames{"WireLatent", "Latent"};

    Field<qint32> latency;
    Field<qint64> interval;

    static void fields(auto &self, auto &&visit) {
        visit(1, "latency", Presence::Required, self.latency);
        visit(2, "interval", Presence::Required, self.interval);
    }
};

struct WireControlPolicy {
    static constexpr Names kNames{"WireControlPolicy", "ControlPolicy"};

    Field<WireLatent> latent;

    static void fields(auto &self, auto &&visit) {
        visit(1, "latent", Presence::Optional, self.latent);
    }
};

struct WireLogEntry {
    static constexpr Names kNames{"WireLogEntry", "UALogEntry"};

    Field<WireClientStats> client_stats;
    Field<WireAppInfo> app_info;
    Field<WireDeviceInfo> device_info;
    Field<WireMiscInfo> misc_info;
    Field<WireActivateMsg> activate_msg;
    ListField<WireInstantMsg> instant_msgs;
    ListField<WireSession> sessions;
    Field<WireImprint> imprint;
    Field<WireIdTracking> id_tracking;
    Field<WireActiveUser> active_user;
    Field<WireControlPolicy> control_policy;
    MapField<qint32> group_info;

    static void fields(auto &self, auto &&visit) {
        visit(1, "client_stats", Presence::Required, self.client_stats);
        visit(2, "app_info", Presence::Required, self.app_info);
        visit(3, "device_info", Presence::Required, self.device_info);
        visit(4, "misc_info", Presence::Required, self.misc_info);
        visit(5, "activate_msg", Presence::Optional, self.activate_msg);
        visit(6, "instant_msgs", Presence::Optional, self.instant_msgs);
        visit(7, "sessions", Presence::Optional, self.sessions);
        visit(8, "imprint", Presence::Optional, self.imprint);
        visit(9, "id_tracking", Presence::Optional, self.id_tracking);
        visit(10, "active_user", Presence::Optional, self.active_user);
        visit(11, "control_policy", Presence::Optional, self.control_policy);
        visit(12, "group_info", Presence::Optional, self.group_info);
    }
};

} // namespace analytics::wire
