#pragma once

#include "analytics/thrift/exchange_records.h"

namespace analytics {

struct Entity;

/// Wraps log entries for the service: each envelope is numbered, bound to the device and the time
/// by its guid, checksummed, and encrypted if that is wanted. Main thread.
class AnalyticsEnvelope {
public:
    static AnalyticsEnvelope &sharedInstance();

    /// The 32 bytes that stand for this installation, made with its first envelope.
    static std::optional<QByteArray> signature();

    /// Builds an envelope of the core's records and stores it as a file. Nothing if no file was
    /// written; the attempt uses up a serial number all the same.
    std::optional<QByteArray> makeEnvelopeData();
    /// Only wraps the entity, under the next serial number.
    std::optional<QByteArray> toDataWithEntity(const Entity &entity, double time);

    /// Whether the last envelope's guid gives back its time, and its two digests.
    bool verifyTimestamp() const;
    bool verifyChecksum() const;

    /// Logs the bytes in hexadecimal.
    static void printBytes(const QByteArray &bytes);

    /// Keeps the file by which other libraries learn this installation's identity up to date.
    void checkExchangeData() const;

private:
    AnalyticsEnvelope();

    QByteArray mergedDigests() const;
    QByteArray buildGuid(const QByteArray &seed) const;

    const std::optional<QString> m_address;
    const QByteArray m_identityMd5;

    // Of the last envelope.
    QByteArray m_entityMd5;
    QByteArray m_guid;
    qint32 m_timestamp = 0;
    qint32 m_serialNumber = 0;
};

} // namespace analytics
