#include "analytics/upload/id_tracking.h"

#include "analytics/thrift/coding.h"
#include "analytics/util.h"
#include "platform/clock.h"

namespace analytics {
namespace {

// An identifier that keeps changing says nothing about the device.
constexpr qint32 kMaxVersion = 19;

QString vendorIdentity() {
    const QString identity = AnalyticsUtil::deviceIDVendorString();
    return identity == "00000000-0000-0000-0000-000000000000" ? QString() : identity;
}

} // namespace

void IdTracking::buildIdTracking() {
    const QVariant stored = AnalyticsConfig::configureWithKey(key::kIdTracking);
    if (!stored.isValid())
        return writeIdTracking();
    m_record = wire::fromBytes<wire::WireIdTracking>(stored.toByteArray());
    // Only the first launch stores a journal, and that is in the first envelope, if there was one.
    if (AnalyticsConfig::contains(key::kActivation) || !m_record.journals.get())
        m_record.journals = QList<wire::WireIdJournal>();
    trackIdentities(false);
}

void IdTracking::writeIdTracking() {
    m_record = {};
    m_record.journals = QList<wire::WireIdJournal>();
    trackIdentities(true);
    store();
}

void IdTracking::trackIdentities(bool afresh) {
    m_record.snapshots.edit();
    m_record.checksum = "checksum";
    track("mc", AnalyticsUtil::deviceMacAddressString(), afresh);
    track("idfa", AnalyticsUtil::idfa(), afresh);
    track("idfv", vendorIdentity(), afresh);
    track("oid", AnalyticsUtil::sharedUDIDString(), afresh);
}

void IdTracking::track(const QString &domain, const QString &identity, bool afresh) {
    const QString counterKey = "rd" + domain + "VersionNum";
    // A record begun afresh counts every identifier's versions from the first.
    const qint32 counter = afresh ? 1 : std::max(AnalyticsConfig::integer(counterKey), 1);
    if (counter > kMaxVersion || AnalyticsUtil::isEmptyString(identity))
        return;

    auto &snapshots = m_record.snapshots.edit();
    const qint64 now = platform::nowMilliseconds();
    wire::WireIdJournal journal{.domain = domain, .new_id = identity, .ts = now};
    qint32 version = counter;
    if (const auto known = snapshots.constFind(domain); known != snapshots.constEnd()) {
        if (known->identity.value() == identity)
            return;
        journal.old_id = known->identity;
        version = qint32(known->version.value() + qint64(1));
        AnalyticsConfig::setConfigure(counter + 1, counterKey);
    }
    snapshots.insert(domain, {identity, now, version});
    m_record.journals.edit() << journal;
}

void IdTracking::saveIdTracking() {
    if (!m_journalsPacked || m_record.snapshots.edit().isEmpty())
        return;
    m_record.journals.edit().clear();
    store();
}

void IdTracking::store() const {
    AnalyticsConfig::setConfigure(wire::toBytes(m_record), key::kIdTracking);
}

} // namespace analytics
