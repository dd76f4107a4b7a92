#pragma once

#include "analytics/thrift/field.h"

/// What is posted to the log service and what it answers. Times are milliseconds since 1970.
namespace analytics::wire {

/// One compressed log entry. `length` is that before compression; `codex` is 1 if it is encrypted.
struct WireEnvelope {
    static constexpr Names kNames{"WireEnvelope", "WireEnvelope"};

    Field<QString> version;
    Field<QString> address;
    Field<QString> signature;
    Field<qint32> serial_num;
    Field<qint32> ts_secs;
    Field<qint32> length;
    Field<QByteArray> entity;
    Field<QString> guid;
    Field<QString> checksum;
    Field<qint32> codex;

    static void fields(auto &self, auto &&visit) {
        visit(1, "version", Presence::Required, self.version);
        visit(2, "address", Presence::Required, self.address);
        visit(3, "signature", Presence::Required, self.signature);
        visit(4, "serial_num", Presence::Required, self.serial_num);
        visit(5, "ts_secs", Presence::Required, self.ts_secs);
        visit(6, "length", Presence::Required, self.length);
        visit(7, "entity", Presence::Required, self.entity);
        visit(8, "guid", Presence::Required, self.guid);
        visit(9, "checksum", Presence::Required, self.checksum);
        visit(10, "codex", Presence::Optional, self.codex);
    }
};

/// One without a `value` removes the property.
struct WireImprintValue {
    static constexpr Names kNames{"WireImprintValue", "ImprintValue"};

    Field<QString> value;
    Field<qint64> ts;
    Field<QString> guid;

    static void fields(auto &self, auto &&visit) {
        visit(1, "value", Presence::Optional, self.value);
        visit(2, "ts", Presence::Required, self.ts);
        visit(3, "guid", Presence::Required, self.guid);
    }
};

/// The properties by which the service steers a client.
struct WireImprint {
    static constexpr Names kNames{"WireImprint", "Imprint"};

    MapField<WireImprintValue> property;
    Field<qint32> version;
    Field<QString> checksum;

    static void fields(auto &self, auto &&visit) {
        visit(1, "property", Presence::Required, self.property);
        visit(2, "version", Presence::Required, self.version);
        visit(3, "checksum", Presence::Required, self.checksum);
    }
};

struct WireResponse {
    static constexpr Names kNames{"WireResponse", "Response"};

    Field<qint32> resp_code;
    Field<QString> msg;
    Field<WireImprint> imprint;

    static void fields(auto &self, auto &&visit) {
        visit(1, "resp_code", Presence::Required, self.resp_code);
        visit(2, "msg", Presence::Optional, self.msg);
        visit(3, "imprint", Presence::Optional, self.imprint);
    }
};

struct WireIdSnapshot {
    static constexpr Names kNames{"WireIdSnapshot", "IdSnapshot"};

    Field<QString> identity;
    Field<qint64> ts;
    Field<qint32> version;

    static void fields(auto &self, auto &&visit) {
        visit(1, "identity", Presence::Required, self.identity);
        visit(2, "ts", Presence::Required, self.ts);
        visit(3, "version", Presence::Required, self.version);
    }
};

struct WireIdJournal {
    static constexpr Names kNames{"WireIdJournal", "IdJournal"};

    Field<QString> domain;
    Field<QString> old_id;
    Field<QString> new_id;
    Field<qint64> ts;

    static void fields(auto &self, auto &&visit) {
        visit(1, "domain", Presence::Required, self.domain);
        visit(2, "old_id", Presence::Optional, self.old_id);
        visit(3, "new_id", Presence::Required, self.new_id);
        visit(4, "ts", Presence::Required, self.ts);
    }
};

/// The device's identifiers by domain, and how they have changed.
struct WireIdTracking {
    static constexpr Names kNames{"WireIdTracking", "IdTracking"};

    MapField<WireIdSnapshot> snapshots;
    ListField<WireIdJournal> journals;
    Field<QString> checksum;

    static void fields(auto &self, auto &&visit) {
        visit(1, "snapshots", Presence::Required, self.snapshots);
        visit(2, "journals", Presence::Optional, self.journals);
        visit(3, "checksum", Presence::Optional, self.checksum);
    }
};

} // namespace analytics::wire
