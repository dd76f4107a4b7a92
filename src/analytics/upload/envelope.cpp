#include "analytics/upload/envelope.h"

#include "analytics/app.h"
#include "analytics/thrift/coding.h"
#include "analytics/upload/imprint.h"
#include "analytics/upload/log_entry_builder.h"
#include "analytics/upload/utility.h"
#include "analytics/util.h"
#include "platform/clock.h"
#include "platform/data/digest.h"
#include "platform/log.h"
#include "platform/storage/files.h"

#include <QtEndian>

namespace analytics {
namespace {

constexpr int kDigestBytes = 16;
constexpr int kGuidBytes = 2 * kDigestBytes;
/// The bytes of a guid that come from its seed rather than from the digests.
constexpr int kSeededBytes[] = {0, 1, 30, 31};
constexpr qint64 kMaxExchangeFileBytes = 1 << 20;

QString hex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex());
}

/// Its own inverse.
QByteArray maskedWithTime(QByteArray bytes, qint32 timestamp) {
    for (int index = 0; index < bytes.size(); ++index)
        bytes[index] = char(bytes[index] ^ timestamp >> (8 * (index % 4)));
    return bytes;
}

bool shouldEncrypt() {
    const auto codex = imprintPropertyValueWithKey("codex");
    return codex ? *codex == "1" : AnalyticsApp::sharedInstance().encryptEnabled;
}

} // namespace

AnalyticsEnvelope::AnalyticsEnvelope()
    : m_address(AnalyticsApp::sharedInstance().appid),
      m_identityMd5(platform::md5(
          (AnalyticsUtil::deviceIDVendorString() + AnalyticsUtil::sharedUDIDString()).toUtf8())) {}

AnalyticsEnvelope &AnalyticsEnvelope::sharedInstance() {
    static auto &envelope = *new AnalyticsEnvelope;
    return envelope;
}

std::optional<QByteArray> AnalyticsEnvelope::signature() {
    const QByteArray stored = AnalyticsConfig::configureWithKey(key::kSignature).toByteArray();
    return stored.size() == kGuidBytes ? std::optional(stored) : std::nullopt;
}

std::optional<QByteArray> AnalyticsEnvelope::makeEnvelopeData() {
    AnalyticsThrift &builder = AnalyticsThrift::sharedInstance();
    const auto entity = builder.entityData();
    const double now = platform::now();
    auto data = entity ? toDataWithEntity(*entity, now) : std::nullopt;
    if (data && AnalyticsUtility::saveEnvelope(*data, now))
        builder.setEntryPacked();
    else
        data.reset();

    const qint64 used = entity ? m_serialNumber : AnalyticsConfig::integer(key::kSerialNumber);
    AnalyticsConfig::setConfigure(used + 1, key::kSerialNumber);
    checkExchangeData();
    return data;
}

std::optional<QByteArray> AnalyticsEnvelope::toDataWithEntity(const Entity &entity, double time) {
    m_timestamp = qint32(truncated(time));
    m_serialNumber = AnalyticsConfig::contains(key::kSerialNumber)
                         ? AnalyticsConfig::integer(key::kSerialNumber)
                         : 1;
    m_entityMd5 = platform::md5(entity.data);
    if (!signature())
        AnalyticsConfig::setConfigure(buildGuid(QByteArray(kGuidBytes, '\0')), key::kSignature);
    const QByteArray seed = signature().value();

    const bool encrypt = shouldEncrypt();
    std::optional<QByteArray> content = entity.data;
    if (encrypt) {
        content = AnalyticsUtility::AES128EncryptData(entity.data, seed.mid(1, kDigestBytes));
        if (!content)
            return std::nullopt;
        m_entityMd5 = platform::md5(*content);
    }
    m_guid = buildGuid(seed);

    const QString checked = hex(seed) + QString::number(m_serialNumber) +
                            QString::number(m_timestamp) + QString::number(entity.length) +
                            hex(m_guid);
    return wire::toBytes(wire::WireEnvelope{.version = "V1.0",
                                            .address = m_address,
                                            .signature = hex(seed),
                                            .serial_num = m_serialNumber,
                                            .ts_secs = m_timestamp,
                                            .length = entity.length,
                                            .entity = content,
                                            .guid = hex(m_guid),
                                            .checksum = platform::md5Hex(checked.toUtf8()),
                                            .codex = qint32(encrypt)});
}

QByteArray AnalyticsEnvelope::mergedDigests() const {
    QByteArray merged;
    for (int index = 0; index < kDigestBytes; ++index)
        merged.append(m_entityMd5[index]).append(m_identityMd5[index]);
    return merged;
}

QByteArray AnalyticsEnvelope::buildGuid(const QByteArray &seed) const {
    QByteArray guid = mergedDigests();
    for (const int index : kSeededBytes)
        guid[index] = seed[index];
    return maskedWithTime(guid, m_timestamp);
}

void AnalyticsEnvelope::checkExchangeData() const {
    QVariantMap identity;
    if (const auto appKey = AnalyticsApp::sharedInstance().appid)
        identity.insert("appkey", *appKey);
    if (const auto id = imprintPropertyValueWithKey("rdid");
        id && !AnalyticsUtil::isEmptyString(*id))
        identity.insert("rdid", *id);
    if (const auto bytes = signature()) {
        identity.insert("signature", hex(*bytes));
        identity.insert("checksum", AnalyticsUtils::md5Value(hex(bytes->mid(2, kDigestBytes))));
    }

    const QString path = AnalyticsUtility::exchangeIdentityPath();
    const QByteArray json = AnalyticsUtils::JSONFragment(identity).value_or(QString()).toUtf8();
    // The next envelope tries again.
    if (platform::readFile(path, kMaxExchangeFileBytes) != json)
        std::ignore = platform::writeFile(path, json, platform::Durability::Cached);
}

bool AnalyticsEnvelope::verifyTimestamp() const {
    const auto seed = signature();
    if (m_guid.size() != kGuidBytes || !seed)
        return false;
    QByteArray time;
    for (const int index : kSeededBytes)
        time += char(m_guid[index] ^ seed->at(index));
    const auto value = qFromLittleEndian<qint32>(time.constData());
    return value == m_timestamp || (value == 0 && m_serialNumber == 1);
}

bool AnalyticsEnvelope::verifyChecksum() const {
    // Bytes 2 to 13 of each digest.
    constexpr int first = 4;
    constexpr int count = 24;
    return m_guid.size() == kGuidBytes && maskedWithTime(m_guid, m_timestamp).mid(first, count) ==
                                              mergedDigests().mid(first, count);
}

void AnalyticsEnvelope::printBytes(const QByteArray &bytes) {
    QString line = "< ";
    for (const uchar byte : bytes)
        line += QString::asprintf("%02x ", byte);
    platform::log(line + '>');
}

} // namespace analytics
