#include "push/store/core_data.h"

#include "platform/data/text.h"
#include "platform/storage/user_defaults.h"
#include "push/utils.h"

#include <cmath>

namespace push {
namespace {

const QString kTokenKey = "kPushUserDefaultKeyForDeviceToken";
const QString kLocationKey = "kPushUserDefaultKeyForLocation";
const QString kMsgsKey = "kPushUserDefaultKeyForMsgs";
const QString kLatestDateKey = "kPushUserDefaultKeyForLatestDate";
const QString kLatestLocDateKey = "kPushUserDefaultKeyForLatestLocDate";
const QString kReportPolicyKey = "report_policy";
const QString kTagPolicyKey = "tag_policy";

constexpr qsizetype kMostCachedMsgs = 20;
// A session longer than this is taken for an application left open, and counts as a short one.
constexpr double kLongestSession = 7200;
constexpr int kOverlongSessionDuration = 60;

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

QByteArray storedData(const QString &key) {
    return platform::valueAs<QByteArray>(defaults().value(key)).value_or(QByteArray());
}

/// 0 for what JSON cannot carry, so that one damaged entry does not hold up every report.
double numberIn(const QVariant &entry, const QString &key) {
    const double number = platform::doubleOf(entry.toMap().value(key));
    return std::isfinite(number) ? number : 0;
}

} // namespace

QVariantMap clickAction(const QString &msgId, double ts, double duration) {
    QVariantMap action{{"msg_id", msgId}, {"action_type", 1}, {"ts", ts}};
    if (duration != 0)
        action.insert("duration", duration);
    return action;
}

PushCoreData &PushCoreData::sharedInstance() {
    static auto &store = *new PushCoreData;
    return store;
}

PushCoreData::PushCoreData()
    : m_msgCache(HashArray::fromArchive(storedData(kMsgsKey))),
      m_reportPolicy(ReportPolicy(defaults().integer(kReportPolicyKey))),
      m_tagPolicy(TagPolicy(defaults().integer(kTagPolicyKey))) {
    setLocation(Location::fromArchive(storedData(kLocationKey)));
}

QByteArray PushCoreData::token() const {
    return storedData(kTokenKey);
}

void PushCoreData::setToken(const QByteArray &token) {
    if (!token.isEmpty())
        defaults().set(kTokenKey, token);
}

void PushCoreData::setLocation(const std::optional<Location> &location) {
    m_location = location && location->isFinite() ? location : std::nullopt;
    defaults().set(kLocationKey, m_location ? m_location->toArchive() : QVariant());
}

void PushCoreData::updateLocationSendedDate() {
    defaults().set(kLatestLocDateKey, PushProtocolData::dateString());
}

void PushCoreData::setReportPolicy(ReportPolicy policy) {
    if (std::exchange(m_reportPolicy, policy) != policy)
        defaults().set(kReportPolicyKey, qint64(policy));
}

void PushCoreData::setTagPolicy(TagPolicy policy) {
    if (std::exchange(m_tagPolicy, policy) != policy)
        defaults().set(kTagPolicyKey, qint64(policy));
}

bool PushCoreData::launchDailySended() const {
    if (defaults().text(kLatestDateKey) != PushProtocolData::dateString())
        return false;
    outLog("Today has already being reported for register!");
    return true;
}

void PushCoreData::updateRegisterSendedDate() {
    defaults().set(kLatestDateKey, PushProtocolData::dateString());
}

void PushCoreData::clearRegisterSendedDate() {
    defaults().remove(kLatestDateKey);
}

HashArray PushCoreData::msgCache() const {
    return m_msgCacheQueue.run([this] { return m_msgCache; });
}

void PushCoreData::saveMsgId(const QString &msgId, std::optional<double> ts, double duration) {
    if (msgId.isEmpty() || !ts)
        return outLog("error:saveCacheMessage:msgId or ts error!");
    m_msgCacheQueue.post([this, msgId, ts = *ts, duration] {
        QVariantMap entry{{"msg_id", msgId}, {"ts", ts}};
        if (duration > kLongestSession)
            entry.insert("duration", kOverlongSessionDuration);
        else if (duration > 0)
            entry.insert("duration", duration);
        else if (m_msgCache.objectForKey(msgId).toMap().contains("duration"))
            return;

        m_msgCache.addObject(entry, msgId);
        while (m_msgCache.count() > kMostCachedMsgs)
            m_msgCache.removeObjectAtIndex(0);
        storeMsgCache();
    });
}

QVariantList PushCoreData::cacheMsgsArrayExceptMsgId(const QString &msgId) const {
    return m_msgCacheQueue.run([this, &msgId] {
        QVariantList actions;
        for (const QString &id : m_msgCache.keys()) {
            const QVariant entry = m_msgCache.objectForKey(id);
            const double duration = numberIn(entry, "duration");
            if (duration != 0 || id != msgId)
                actions.prepend(clickAction(id, numberIn(entry, "ts"), duration));
        }
        return actions;
    });
}

// Clearing, which follows a report that has arrived, happens on the cache's queue too, not on the
// main thread while the queue stands still for it: a queue job that waited for the main thread
// could hold up the quit for ever, as the main thread then waits for every queue. The queue's
// order does what that wait would: the clearing sees every save made before it, and no report is
// built from a cache that is half cleared.
void PushCoreData::removeCacheMsgs(const HashArray &reported) {
    m_msgCacheQueue.post([this, reported] {
        // QVariant compares numbers loosely, which would take two times a moment apart for the
        // same.
        const auto fingerprint = [](const QVariant &entry) {
            return std::pair(numberIn(entry, "ts"), numberIn(entry, "duration"));
        };
        for (const QString &id : reported.keys()) {
            if (fingerprint(m_msgCache.objectForKey(id)) == fingerprint(reported.objectForKey(id)))
                m_msgCache.removeObjectForKey(id);
        }
        storeMsgCache();
    });
}

void PushCoreData::clearCacheMsgs() {
    m_msgCacheQueue.post([this] {
        m_msgCache.removeAllObjects();
        storeMsgCache();
    });
}

void PushCoreData::storeMsgCache() {
    defaults().set(kMsgsKey, m_msgCache.count() > 0 ? m_msgCache.toArchive() : QVariant());
}

void PushCoreData::clearAllData() {
    clearCacheMsgs();
    clearLocation();
    clearRegisterSendedDate();
    for (const QString &key : {kLatestLocDateKey, kReportPolicyKey, kTagPolicyKey, kTokenKey})
        defaults().remove(key);
    m_reportPolicy = ReportPolicy::Daily;
    m_tagPolicy = TagPolicy::On;
}

void PushCoreData::sync() {
    m_msgCacheQueue.drain();
    // The defaults log a failure themselves, and try again at the next change.
    std::ignore = defaults().synchronize();
}

} // namespace push
