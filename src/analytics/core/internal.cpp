#include "analytics/core/internal.h"

#include "analytics/app.h"
#include "analytics/config.h"
#include "analytics/core/crash_capture.h"
#include "analytics/core/crash_hooks.h"
#include "analytics/core/location.h"
#include "analytics/core/record_cache.h"
#include "analytics/core/session.h"
#include "analytics/upload/envelope.h"
#include "analytics/upload/job.h"
#include "analytics/upload/utility.h"
#include "analytics/util.h"

#include <QFile>

namespace analytics {
namespace {

constexpr int kMaxEventsPerPeriod = 5000;
constexpr double kPeriodSeconds = 8 * 3600;
constexpr double kDummySessionSeconds = 60;

AnalyticsSession &session() {
    return AnalyticsSession::sharedInstance();
}

QString labelOf(const EventRecord &record) {
    return record.label.isEmpty() ? kAbsentText : record.label;
}

void offerToSend(JobType type) {
    if (!session().appInBackGround())
        AnalyticsJob::sharedInstance().preparePerformJob(type);
}

/// A crash of another version cannot be matched with this version's symbols.
void dropErrorsOfOtherVersions(Records &records) {
    const auto crashed = AnalyticsConfig::text(key::kCrashedVersion);
    if (!crashed || crashed->compare(AnalyticsUtil::appVersionString(), Qt::CaseInsensitive) != 0)
        records.errors.clear();
}

} // namespace

AnalyticsInternal &AnalyticsInternal::sharedInstance() {
    static auto &core = *new AnalyticsInternal;
    return core;
}

void AnalyticsInternal::setErrorSupportInfo(const std::optional<ImageFacts> &info) {
    if (info)
        sharedInstance().m_errorSupportInfo = info;
}

void AnalyticsInternal::setSessionIdOf(BaseRecord &record) {
    const QString id = session().sessionID();
    if (id.isEmpty())
        analyticsLog("WARNING: session id is empty");
    else
        record.session_id = id;
}

Records &AnalyticsInternal::arrayWithEventType() {
    const bool inSession =
        !session().appInBackGround() && session().sessionStatus() != SessionStatus::NoneYet;
    return inSession ? m_records : m_tmpContainer;
}

template <typename Record>
void AnalyticsInternal::addEvent(const Record &record, Records &container) {
    container.add(record);
    record.outputRDLog();
    offerToSend(JobType::Record);
}

template void AnalyticsInternal::addEvent(const EventRecord &, Records &);
template void AnalyticsInternal::addEvent(const EkvRecord &, Records &);
template void AnalyticsInternal::addEvent(const ErrorRecord &, Records &);

template <std::derived_from<BaseRecord> Record>
void AnalyticsInternal::handle(Record record) {
    if (checkEventLimit())
        addEvent(setEventSessionID(std::move(record)), arrayWithEventType());
}

template <typename Record>
void AnalyticsInternal::finishTimedEvent(BegunEvents<Record> &begun, const QString &key) {
    const auto stack = begun.find(key);
    if (stack == begun.end())
        return;
    Record record = stack->takeLast();
    if (stack->isEmpty())
        begun.erase(stack);
    record.updateDu();
    if (record.du < kMaxEventMilliseconds && checkEventLimit())
        addEvent(record, arrayWithEventType());
}

void AnalyticsInternal::workEvent(DispatchEvent event) {
    std::visit([this](auto &payload) { handle(std::move(payload)); }, event);
}

void AnalyticsInternal::handle(work::SessionBegin) {
    loadCacheFromTempContainer();
    loadCache();
    offerToSend(JobType::SessionBegin);
    analyticsLog("session begin:" + session().sessionID());
}

void AnalyticsInternal::handle(const work::SessionEnd &end) {
    stopSession(end);
    if (AnalyticsApp::reportPolicy() == ReportPolicy::InBackground &&
        AnalyticsApp::sharedInstance().backgroundTaskEnabled) {
        AnalyticsJob::sharedInstance().preparePerformJob(JobType::Record);
    }
    saveAndCleanCache();
    analyticsLog("session end:" + end.sessionId);
}

void AnalyticsInternal::handle(const work::Begin<EventRecord> &begin) {
    eventBegin(setEventSessionID(begin.record));
}

void AnalyticsInternal::handle(const work::End<EventRecord> &end) {
    eventEnd(end.record);
}

void AnalyticsInternal::handle(const work::Begin<EkvRecord> &begin) {
    ekvBegin(setEventSessionID(begin.record));
}

void AnalyticsInternal::handle(const work::End<EkvRecord> &end) {
    ekvEnd(end.record);
}

void AnalyticsInternal::eventBegin(const EventRecord &record) {
    m_begunEvents[record.event_id + labelOf(record)] << record;
    analyticsLog(QString("eventBegin eventId=%1, label=%2").arg(record.event_id, labelOf(record)));
}

void AnalyticsInternal::eventEnd(const EventRecord &record) {
    finishTimedEvent(m_begunEvents, record.event_id + labelOf(record));
}

void AnalyticsInternal::ekvBegin(const EkvRecord &record) {
    m_begunKeyedEvents[record.id + record.key] << record;
    analyticsLog(QString("ekvBegin ekvEvent.id=%1, ekvEvent.key=%2").arg(record.id, record.key));
}

void AnalyticsInternal::ekvEnd(const EkvRecord &record) {
    if (!AnalyticsUtil::isEmptyString(record.key))
        finishTimedEvent(m_begunKeyedEvents, record.id + record.key);
}

void AnalyticsInternal::handle(const PageView &page) {
    m_pageItems << page;
    analyticsLog(QString("pageDuration:(%1, %2)").arg(page.name, QString::number(page.seconds)));
}

void AnalyticsInternal::handle(const work::PageBegin &page) {
    const double now = platform::now();
    m_pageBeginTimes.insert(page.name, now);
    analyticsLog(
        QString("pageBegin=%1, beginTime:%2").arg(page.name, QString::number(now, 'f', 6)));
}

void AnalyticsInternal::handle(const work::PageEnd &page) {
    if (!m_pageBeginTimes.contains(page.name))
        return;
    const auto seconds = truncated<qint32>(platform::now() - m_pageBeginTimes.take(page.name));
    if (seconds < 1)
        return;
    m_pageItems << PageView{page.name, seconds};
    analyticsLog(QString("pageEnd=%1, duration:%2").arg(page.name, QString::number(seconds)));
}

void AnalyticsInternal::handle(const work::SignIn &user) {
    if (AnalyticsConfig::text(key::kProfileProvider) == user.provider &&
        AnalyticsConfig::text(key::kProfilePuid) == user.puid) {
        return;
    }
    restartSession();
    AnalyticsConfig::setConfigure(user.provider, key::kProfileProvider);
    AnalyticsConfig::setConfigure(user.puid, key::kProfilePuid);
}

void AnalyticsInternal::handle(work::SignOff) {
    if (!AnalyticsConfig::contains(key::kProfilePuid))
        return;
    restartSession();
    AnalyticsConfig::removeConfigureWithKey(key::kProfileProvider);
    AnalyticsConfig::removeConfigureWithKey(key::kProfilePuid);
}

// An envelope names one user, so what the last one did goes into an envelope of its own.
void AnalyticsInternal::restartSession() {
    if (session().sessionStatus() != SessionStatus::Running)
        return;
    stopSession({session().sessionID(), session().endSessionTime()});
    generateEnvelopeFile();
    session().beginSessionTime();
}

bool AnalyticsInternal::checkEventLimit() {
    const double now = platform::now();
    if (!AnalyticsConfig::contains(key::kPeriodStart)) {
        AnalyticsConfig::setConfigure(now, key::kPeriodStart);
        return true;
    }
    if (now - AnalyticsConfig::number(key::kPeriodStart) > kPeriodSeconds) {
        AnalyticsConfig::setConfigure(0, key::kPeriodEventCount);
        AnalyticsConfig::setConfigure(now, key::kPeriodStart);
    }
    if (m_records.eventCount() + AnalyticsConfig::integer(key::kPeriodEventCount) <
        kMaxEventsPerPeriod) {
        return true;
    }
    analyticsLog(QString("WARNING event max count %1 per 8 hours.").arg(kMaxEventsPerPeriod));
    return false;
}

void AnalyticsInternal::stopSession(const work::SessionEnd &end) {
    TerminateRecord record{.duration = end.seconds,
                           .pageViews = std::exchange(m_pageItems, {}),
                           .location = AnalyticsLocation::sharedInstance().take()};
    record.session_id = end.sessionId;
    record.outputRDLog();
    m_records.terminates << record;
}

void AnalyticsInternal::addCrash(ErrorRecord error) {
    m_records.errors << setEventSessionID(std::move(error));
    m_records.errors.last().outputRDLog();
}

void AnalyticsInternal::loadCacheFromTempContainer() {
    m_records.add(std::exchange(m_tmpContainer, {}));
}

Records AnalyticsInternal::takeInCacheFile() {
    if (std::exchange(m_cacheFileTakenIn, true))
        return {};
    Records waiting = readRecordCache(AnalyticsUtility::cacheFilePath());
    dropErrorsOfOtherVersions(waiting);
    return waiting;
}

void AnalyticsInternal::loadCache() {
    Records restored = takeInCacheFile();
    QFile::remove(AnalyticsUtility::cacheFilePath());

    for (SignalCrash &crash : CrashCapture::takeSignalCrashes()) {
        AnalyticsConfig::setConfigure(crash.appVersion, key::kCrashedVersion);
        dropErrorsOfOtherVersions(crash.records);
        restored.add(crash.records);
    }
    if (!restored.errors.isEmpty())
        restored.errors.first().outputRDLog();
    m_records.add(restored);
}

void AnalyticsInternal::saveAndCleanCache() {
    if (!hasJob())
        return;
    if (!archiveCacheToFile())
        return;
    forgetRecords();
    m_cacheFileTakenIn = false;
}

platform::Result<void> AnalyticsInternal::archiveCacheToFile() {
    // What an earlier save left there has not been sent yet: it joins the containers, once.
    Records all = takeInCacheFile();
    all.add(m_records);
    m_records = std::move(all);
    const QString path = AnalyticsUtility::cacheFilePath();
    if (!hasJob()) {
        QFile::remove(path);
        return {};
    }
    return writeRecordCache(path, m_records);
}

void AnalyticsInternal::generateEnvelopeFile() {
    const AnalyticsConfig::Batch batch;
    if (!AnalyticsEnvelope::sharedInstance().makeEnvelopeData())
        return;
    AnalyticsConfig::accumulateCount(m_records.eventCount(), key::kPeriodEventCount);
    removeCacheData();
}

void AnalyticsInternal::removeCacheData() {
    forgetRecords();
    // The file held nothing else, and must not bring them back.
    if (m_cacheFileTakenIn)
        QFile::remove(AnalyticsUtility::cacheFilePath());
}

void AnalyticsInternal::forgetRecords() {
    m_records = {};
    m_begunEvents.clear();
    m_begunKeyedEvents.clear();
}

void AnalyticsInternal::applyBackOff(int defcon) {
    if (defcon == 0)
        return;
    m_records = {.terminates = m_records.terminates};
    if (defcon == 2 || defcon == 3)
        m_records.terminates.clear();
    // The service still wants to know that the application is in use.
    if (defcon == 2)
        buildDummySession();
}

void AnalyticsInternal::installUncaughtExceptionHandler() {
    installCrashHooks();
}

void AnalyticsInternal::removeInstanceMsgs() {
    m_records.events.clear();
    m_records.ekv.clear();
    m_records.errors.clear();
}

void AnalyticsInternal::buildDummySession() {
    m_records.terminates << setEventSessionID(TerminateRecord{.duration = kDummySessionSeconds});
}

} // namespace analytics
