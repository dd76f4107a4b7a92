#pragma once

#include "analytics/core/records.h"
#include "analytics/thrift/log_entry_records.h"
#include "analytics/thrift/protocol.h"
#include "analytics/upload/id_tracking.h"

namespace analytics {

/// A compressed log entry.
struct Entity {
    QByteArray data;
    /// Before compression.
    qint32 length = 0;
};

// The parts of a log entry, each as the service reads it.
/// An entry with the three records that are captured once: application, device and the rest.
wire::WireLogEntry buildLogEntry();
wire::WireDeviceInfo buildDeviceInfo();
wire::WireAppInfo buildAppInfo();
wire::WireMiscInfo buildMiscInfo();
wire::WireClientStats buildClientStats();
/// Until one is in an envelope file.
std::optional<wire::WireActivateMsg> buildActivateMsg();
wire::WireSession buildSessionFrom(const TerminateRecord &record);
QList<wire::WireSession> buildSessions(const Records &records);
/// The sessions of the core's records.
QList<wire::WireSession> buildSessionsFromAnalyticsInternal();
/// Each event joins the latest message of its session, and each error starts one of its own.
QList<wire::WireInstantMsg> buildInstantMessages(const Records &records);
wire::WireEvent buildInstantMessageFromEvent(const EventRecord &record);
/// A game's record is counted, but the builder leaves it out of the messages.
wire::WireEvent buildInstantMessageFromEkv(const EkvRecord &record);
wire::WireError buildInstantMessageFromError(const ErrorRecord &record);
/// The stored imprint, if its checksum holds, for the service to see what it said.
std::optional<wire::WireImprint> buildImprint();
/// The profile that the application signed in, if it did.
std::optional<wire::WireActiveUser> buildActiveUser();
/// What the service asked to be told of the wait, when it asked.
std::optional<wire::WireControlPolicy> buildControlPolicy();

/// Turns the core's records into a log entry. What it says of the application and the device is
/// captured once, when it is first used. Main thread.
class AnalyticsThrift {
public:
    static AnalyticsThrift &sharedInstance();

    /// Both give nothing, and drop the core's records, if these are too large for the service.
    std::optional<QByteArray> toData();
    std::optional<Entity> entityData();

    /// As much of an entry as can be read.
    static wire::WireLogEntry fromData(const QByteArray &data);

    /// Notes that the last entry is in an envelope file, so that what is sent only once is not sent
    /// again.
    void setEntryPacked();
    /// The activation message, once it is in an envelope file, is not sent again.
    void setActivateMsgFlag() { setEntryPacked(); }

    IdTracking &idTracking() { return m_idTracking; }

    /// Drops what the service's back-off asks of the core's records, then puts the rest of the
    /// sessions and, unless the back-off holds them, the messages in `entry`.
    void buildSessionsAndInstantMessages(wire::WireLogEntry &entry);

private:
    AnalyticsThrift();

    /// The part of `buildSessionsAndInstantMessages` before the messages: whether they go too.
    bool buildSessionsBeforeMessages(wire::WireLogEntry &entry);

    bool writeEntry(wire::Writer &writer);

    /// What carries over from one entry to the next.
    wire::WireLogEntry m_template;
    /// Once messages have been sent, a back-off sends an empty list of them rather than none.
    bool m_hasMessageList = false;
    IdTracking m_idTracking;
};

} // namespace analytics
