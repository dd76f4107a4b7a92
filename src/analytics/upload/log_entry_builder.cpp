#include "analytics/upload/log_entry_builder.h"

#include "analytics/app.h"
#include "analytics/core/internal.h"
#include "analytics/thrift/coding.h"
#include "analytics/upload/imprint.h"
#include "analytics/upload/job.h"
#include "analytics/upload/utility.h"
#include "analytics/util.h"
#include "platform/data/text.h"

namespace analytics {
namespace {

using namespace wire;
using Properties = QMap<QString, WirePropertyValue>;

// An entry of this size is already too large.
constexpr qsizetype kEntryLimit = 4 * 1024 * 1024;
constexpr qsizetype kEntityLimit = 205 * 1024;
constexpr qint32 kSdkType = 1;

enum class AccessType : qint32 { Unknown = 0, Cellular = 1, Wifi = 2 };

std::optional<QString> unlessEmpty(const QString &text) {
    return AnalyticsUtil::isEmptyString(text) ? std::nullopt : std::optional(text);
}

AccessType accessType() {
    const QString access = AnalyticsUtil::accessString();
    if (access.isEmpty())
        return AccessType::Unknown;
    return access == "WiFi" ? AccessType::Wifi : AccessType::Cellular;
}

WireEvent eventOf(const EventRecord &record) {
    return buildInstantMessageFromEvent(record);
}

WireEvent eventOf(const EkvRecord &record) {
    return buildInstantMessageFromEkv(record);
}

/// Is written as a `WireEvent`, which exists only meanwhile: holding thousands of them at once
/// would cost more than compressing them.
struct PendingEvent {
    std::variant<const EventRecord *, const EkvRecord *> record;

    static void fields(const PendingEvent &self, auto &&visit) {
        const WireEvent event =
            std::visit([](auto *record) { return eventOf(*record); }, self.record);
        WireEvent::fields(event, visit);
    }
};

/// Is written as `record`, but with `replacement` in the place of its field `Member`.
template <typename Record, auto Member, typename Element>
struct WithList {
    Record record;
    ListField<Element> replacement;

    static void fields(const WithList &self, auto &&visit) {
        Record::fields(self.record,
                       [&](qint16 id, const char *name, Presence presence, auto &field) {
                           if (static_cast<const void *>(&field) == &(self.record.*Member))
                               visit(id, name, presence, self.replacement);
                           else
                               visit(id, name, presence, field);
                       });
    }
};

using PendingMessage = WithList<WireInstantMsg, &WireInstantMsg::events, PendingEvent>;
using PendingEntry = WithList<WireLogEntry, &WireLogEntry::instant_msgs, PendingMessage>;

/// An event joins the latest message of its session; each error starts a message of its own. The
/// result points into `records`.
QList<PendingMessage> pendingInstantMessages(const Records &records) {
    QList<PendingMessage> messages;
    QHash<QString, qsizetype> latest;
    const auto newMessage = [&](const QString &sessionId) -> PendingMessage & {
        latest.insert(sessionId, messages.size());
        return messages.emplaceBack(PendingMessage{{.id = sessionId}});
    };
    const auto eventsOf = [&](const QString &sessionId) -> QList<PendingEvent> & {
        const qsizetype index = latest.value(sessionId, -1);
        return (index < 0 ? newMessage(sessionId) : messages[index]).replacement.edit();
    };

    for (const EventRecord &record : records.events)
        eventsOf(record.session_id) << PendingEvent{&record};
    for (const ErrorRecord &record : records.errors) {
        newMessage(record.session_id).record.errors.edit() << buildInstantMessageFromError(record);
    }
    for (const EkvRecord &record : records.ekv) {
        QList<PendingEvent> &events = eventsOf(record.session_id);
        if (!record.isGame)
            events << PendingEvent{&record};
    }
    return messages;
}

std::optional<QMap<QString, qint32>> buildGroupInfo() {
    const QVariantMap stored = AnalyticsConfig::configureWithKey(key::kExperimentGroups).toMap();
    if (stored.isEmpty() || AnalyticsApp::isIntegratedTestModel())
        return std::nullopt;
    QMap<QString, qint32> groups;
    for (auto group = stored.begin(); group != stored.end(); ++group)
        groups.insert(group.key(), qint32(platform::integerOf(*group)));
    return groups;
}

} // namespace

std::optional<WireImprint> buildImprint() {
    const auto imprint = storedImprint();
    if (!imprint || !validateImprintChecksum(*imprint))
        return std::nullopt;
    return imprint;
}

std::optional<WireActiveUser> buildActiveUser() {
    const auto puid = AnalyticsConfig::text(key::kProfilePuid);
    if (!puid)
        return std::nullopt;
    return WireActiveUser{AnalyticsConfig::text(key::kProfileProvider), puid};
}

WireLogEntry buildLogEntry() {
    return {
        .app_info = buildAppInfo(), .device_info = buildDeviceInfo(), .misc_info = buildMiscInfo()};
}

QList<WireInstantMsg> buildInstantMessages(const Records &records) {
    QList<WireInstantMsg> messages;
    for (const PendingMessage &pending : pendingInstantMessages(records)) {
        WireInstantMsg &message = messages.emplaceBack(pending.record);
        if (const QList<PendingEvent> *events = pending.replacement.get()) {
            QList<WireEvent> &built = message.events.edit();
            for (const PendingEvent &event : *events)
                built << std::visit([](auto *record) { return eventOf(*record); }, event.record);
        }
    }
    return messages;
}

QList<WireSession> buildSessionsFromAnalyticsInternal() {
    return buildSessions(AnalyticsInternal::sharedInstance().records());
}

WireDeviceInfo buildDeviceInfo() {
    return {.device_id = AnalyticsUtil::sharedUDIDString(),
            .mac_address = AnalyticsUtil::deviceMacAddressString(),
            .model = AnalyticsUtil::deviceModelString(),
            .os = AnalyticsUtil::osString(),
            .os_version = AnalyticsUtil::osVersionString(),
            .resolution = WireResolution{AnalyticsUtil::resolutionHeight(),
                                         AnalyticsUtil::resolutionWidth()}};
}

WireAppInfo buildAppInfo() {
    const AnalyticsApp &app = AnalyticsApp::sharedInstance();
    return {.key = app.appid,
            .version = AnalyticsUtil::appVersionString(),
            .package_name = AnalyticsUtil::appPackageNameString(),
            .sdk_type = kSdkType,
            .sdk_version = AnalyticsUtil::sdkVersionString(),
            .channel = app.channel,
            .wrapper_type = unlessEmpty(app.wrapperType),
            .wrapper_version = unlessEmpty(app.wrapperVersion)};
}

WireMiscInfo buildMiscInfo() {
    return {.time_zone = AnalyticsUtil::timezone(),
            .language = AnalyticsUtil::languageString(),
            .country = AnalyticsUtil::countryString(),
            .carrier = AnalyticsUtil::carrierString(),
            .display_name = AnalyticsUtil::appDisplayNameString(),
            .access_type = qint32(accessType())};
}

WireClientStats buildClientStats() {
    WireClientStats stats{AnalyticsConfig::integer(key::kSuccessfulRequests),
                          AnalyticsConfig::integer(key::kFailedRequests)};
    if (AnalyticsConfig::contains(key::kLastRequestTime))
        stats.last_request_spent_ms = AnalyticsConfig::integer(key::kLastRequestTime);
    return stats;
}

WireError buildInstantMessageFromError(const ErrorRecord &record) {
    return {toMilliseconds(record.ts), record.context};
}

std::optional<WireActivateMsg> buildActivateMsg() {
    if (AnalyticsConfig::contains(key::kActivation))
        return std::nullopt;
    return WireActivateMsg{platform::nowMilliseconds()};
}

WireSession buildSessionFrom(const TerminateRecord &record) {
    WireSession session{.id = record.session_id,
                        .start_time = toMilliseconds(record.ts - record.duration),
                        .end_time = toMilliseconds(record.ts),
                        .duration = toMilliseconds(record.duration)};
    for (const PageView &page : record.pageViews)
        session.pages.edit() << WirePage{page.name, page.seconds * qint64(1000)};
    if (const GpsFix &fix = record.location; record.hasGPSInfo())
        session.locations.edit() << WireLocation{fix.latitude, fix.longitude, fix.gps_time};
    return session;
}

QList<WireSession> buildSessions(const Records &records) {
    QList<WireSession> sessions;
    for (const TerminateRecord &record : records.terminates)
        sessions << buildSessionFrom(record);
    return sessions;
}

WireEvent buildInstantMessageFromEvent(const EventRecord &record) {
    return {.name = record.event_id,
            .properties = Properties{{record.event_id, {.string_value = record.label}}},
            .duration = record.du,
            .acc = qint32(record.acc),
            .ts = toMilliseconds(record.ts)};
}

WireEvent buildInstantMessageFromEkv(const EkvRecord &record) {
    Properties properties;
    for (auto value = record.values.begin(); value != record.values.end(); ++value) {
        WirePropertyValue &property = properties[value.key()];
        if (value->typeId() == QMetaType::QString)
            property.string_value = value->toString();
        else if (platform::isNumber(*value))
            property.long_value = platform::integerOf(*value);
    }
    return {.name = record.id,
            .properties = properties,
            .duration = record.du,
            .ts = toMilliseconds(record.ts)};
}

std::optional<WireControlPolicy> buildControlPolicy() {
    const auto latency = AnalyticsJob::sharedInstance().reportedLatency();
    if (!latency)
        return std::nullopt;
    const qint64 silence = std::max<qint64>(toMilliseconds(AnalyticsJob::elapsedTimeFromPost()), 0);
    return WireControlPolicy{WireLatent{*latency, silence}};
}

AnalyticsThrift::AnalyticsThrift() : m_template(buildLogEntry()) {
    if (const auto activation = buildActivateMsg())
        m_template.activate_msg = *activation;
}

AnalyticsThrift &AnalyticsThrift::sharedInstance() {
    static auto &builder = *new AnalyticsThrift;
    return builder;
}

bool AnalyticsThrift::buildSessionsBeforeMessages(WireLogEntry &entry) {
    const int defcon = AnalyticsJob::defcon();
    AnalyticsInternal::sharedInstance().applyBackOff(defcon);
    entry.sessions = buildSessionsFromAnalyticsInternal();
    if (defcon == 0)
        m_hasMessageList = true;
    return m_hasMessageList;
}

void AnalyticsThrift::buildSessionsAndInstantMessages(WireLogEntry &entry) {
    if (buildSessionsBeforeMessages(entry))
        entry.instant_msgs = buildInstantMessages(AnalyticsInternal::sharedInstance().records());
}

bool AnalyticsThrift::writeEntry(Writer &writer) {
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    if (const auto imprint = buildImprint())
        m_template.imprint = imprint;

    WireLogEntry entry = m_template;
    entry.client_stats = buildClientStats();
    const bool withMessages = buildSessionsBeforeMessages(entry);
    entry.id_tracking = m_idTracking.record();
    entry.active_user = buildActiveUser();
    entry.group_info = buildGroupInfo();
    if (AnalyticsJob::defcon() == 0)
        entry.control_policy = buildControlPolicy();
    PendingEntry pending{entry};
    if (withMessages)
        pending.replacement = pendingInstantMessages(core.records());

    write(writer, pending);
    if (writer.bytes().size() < kEntryLimit)
        return true;
    core.removeCacheData();
    return false;
}

std::optional<QByteArray> AnalyticsThrift::toData() {
    Writer writer;
    if (!writeEntry(writer))
        return std::nullopt;
    return writer.bytes().toByteArray();
}

std::optional<Entity> AnalyticsThrift::entityData() {
    Writer writer;
    if (!writeEntry(writer))
        return std::nullopt;
    const QByteArray data = QByteArray::fromRawData(writer.bytes().data(), writer.bytes().size());
    Entity entity{AnalyticsDeflated::deflatedData(data), qint32(data.size())};
    if (entity.data.size() >= kEntityLimit) {
        AnalyticsInternal::sharedInstance().removeCacheData();
        return std::nullopt;
    }
    return entity;
}

WireLogEntry AnalyticsThrift::fromData(const QByteArray &data) {
    return fromBytes<WireLogEntry>(data);
}

void AnalyticsThrift::setEntryPacked() {
    m_idTracking.setJournalsPacked();
    const WireActivateMsg *activation = m_template.activate_msg.get();
    if (activation && !AnalyticsConfig::contains(key::kActivation))
        AnalyticsConfig::setConfigure(activation->ts.value(), key::kActivation);
    m_template.activate_msg.unset();
}

} // namespace analytics
