#include "analytics/upload/job.h"

#include "analytics/app.h"
#include "analytics/config.h"
#include "analytics/core/internal.h"
#include "analytics/core/session.h"
#include "analytics/upload/envelope.h"
#include "analytics/upload/imprint.h"
#include "analytics/upload/utility.h"
#include "analytics/util.h"
#include "platform/data/text.h"

#include <QFile>

namespace analytics {
namespace {

constexpr double kHour = 3600;
constexpr double kDay = 24 * kHour;

/// The least time between two posts, by back-off level.
constexpr double kBackOffSeconds[] = {0, 4 * kHour, 8 * kHour, kDay};
constexpr double kRealtimeSeconds = 15;
constexpr double kLongSilence = 36 * kHour;

constexpr quint32 kMaxLatency = 1800;
constexpr quint32 kDefaultLatencyCeiling = 10;
// The service recognises the one-in-a-thousand sample by a latency in this range.
constexpr quint32 kFirstSampleLatency = 128;
constexpr quint32 kLastSampleLatency = 255;

constexpr qsizetype kMaxFiles = 10;
constexpr qint64 kMinEnvelopeBytes = 11;
constexpr double kMaxFileAge = 14 * kDay;

bool policyAllows(JobType type) {
    const AnalyticsApp &app = AnalyticsApp::sharedInstance();
    const auto dueAfter = [](double seconds) {
        const double elapsed = AnalyticsJob::elapsedTimeFromPost();
        return elapsed < 0 || elapsed > seconds;
    };
    switch (AnalyticsApp::reportPolicy()) {
    case ReportPolicy::InBackground:
        if (AnalyticsSession::sharedInstance().appInBackGround())
            return app.backgroundTaskEnabled;
        return dueAfter(app.backgroundTaskEnabled ? kLongSilence : 3 * kHour);
    case ReportPolicy::Interval:
        return dueAfter(app.logSendInterval);
    case ReportPolicy::Realtime:
        return dueAfter(kRealtimeSeconds);
    case ReportPolicy::AtLaunch:
        break;
    }
    return type == JobType::SessionBegin;
}

quint32 cappedLatency(qint64 seconds) {
    return seconds < 0 || seconds > kMaxLatency ? kMaxLatency : quint32(seconds);
}

} // namespace

AnalyticsJob &AnalyticsJob::sharedInstance() {
    static auto &job = *new AnalyticsJob;
    return job;
}

int AnalyticsJob::defcon() {
    return qint32(platform::integerOf(AnalyticsConfig::configureWithKey(key::kDefcon)));
}

double AnalyticsJob::elapsedTimeFromPost() {
    const QVariant posted = AnalyticsConfig::configureWithKey(key::kLastPostTime);
    return posted.isValid() ? platform::now() - platform::doubleOf(posted) : -1;
}

bool AnalyticsJob::defconPass() {
    const int level = AnalyticsJob::defcon();
    const double elapsed = AnalyticsJob::elapsedTimeFromPost();
    return elapsed <= 0 || level < 0 || level >= std::ssize(kBackOffSeconds) ||
           elapsed >= kBackOffSeconds[level];
}

AnalyticsJob::Silence AnalyticsJob::checkLatentCondition() {
    if (AnalyticsJob::defcon() != 0 || !AnalyticsUtility::envelopeFiles().isEmpty())
        return Silence::Short;
    const qint64 hours =
        platform::integerValue(imprintPropertyValueWithKey("latent_hours").value_or(""));
    const double elapsed = AnalyticsJob::elapsedTimeFromPost();
    if (elapsed >= (hours >= 48 ? hours * kHour : 15 * kDay))
        return Silence::Latent;
    return elapsed > kLongSilence ? Silence::Long : Silence::Short;
}

quint32 AnalyticsJob::latencySeed() {
    const QByteArray signature = AnalyticsEnvelope::signature().value_or(QByteArray());
    return signature.mid(4, 2).toHex().mid(1, 2).toUInt(nullptr, 16) | kFirstSampleLatency;
}

QStringList AnalyticsJob::validateEnvelopeFiles() {
    QFileInfoList files = AnalyticsUtility::envelopeFiles();
    // Oldest first; those of one second keep their names' order, so that none overtakes another.
    std::ranges::stable_sort(files, std::greater(), &AnalyticsUtility::ageOf);
    QStringList paths;
    for (const QFileInfo &file : files) {
        if (file.size() < kMinEnvelopeBytes || file.size() > kMaxEnvelopeBytes ||
            AnalyticsUtility::ageOf(file) > kMaxFileAge) {
            QFile::remove(file.filePath());
        } else {
            paths << file.filePath();
        }
    }
    return paths;
}

void AnalyticsJob::preparePerformJob(JobType type) {
    if (!shouldCommitJob(type))
        return;
    switch (checkLatentCondition()) {
    case Silence::Latent: {
        const qint32 latency = calculateLatency();
        m_delayedJobPending = true;
        packRecords(latency >= 1 ? std::optional(latency) : std::nullopt);
        platform::callAfter(latency, [this] { beginPerformJobDelay(); });
        return;
    }
    case Silence::Long:
        packRecords(0);
        break;
    case Silence::Short:
        break;
    }
    beginPerformJob();
}

bool AnalyticsJob::ready() const {
    return AnalyticsSession::sharedInstance().sessionStatus() != SessionStatus::NoneYet &&
           !jobRunning();
}

bool AnalyticsJob::shouldCommitJob(JobType type) const {
    const AnalyticsSession &session = AnalyticsSession::sharedInstance();
    return session.sessionStatus() != SessionStatus::NoneYet && !session.appBeKilling() &&
           !jobRunning() && !m_delayedJobPending && policyAllows(type) && defconPass() &&
           !AnalyticsUtil::accessString().isEmpty();
}

void AnalyticsJob::packRecords(std::optional<qint32> latency) {
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    if (!core.hasJob())
        return;
    m_reportedLatency = latency;
    core.generateEnvelopeFile();
    m_reportedLatency.reset();
}

void AnalyticsJob::beginPerformJobDelay() {
    m_delayedJobPending = false;
    if (!AnalyticsSession::sharedInstance().appInBackGround())
        beginPerformJob();
}

void AnalyticsJob::beginPerformJob() {
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    QStringList paths = validateEnvelopeFiles();
    if (paths.isEmpty() && (core.hasJob() || !AnalyticsConfig::contains(key::kActivation))) {
        core.generateEnvelopeFile();
        paths = validateEnvelopeFiles();
    }
    if (paths.isEmpty())
        return;
    while (paths.size() > kMaxFiles)
        QFile::remove(paths.takeFirst());
    analyticsLog("prepare to post log data");
    m_worker.start(paths);
}

void AnalyticsJob::setLatencyCeiling(int seconds) {
    m_latencyCeiling = cappedLatency(seconds);
}

quint32 AnalyticsJob::randomNumFrom(quint32 from, quint32 to) const {
    return AnalyticsUtils::getRand(from, to);
}

qint32 AnalyticsJob::calculateLatency() const {
    if (AnalyticsUtils::getRand(1, 1000) == 1)
        return AnalyticsUtils::getRand(kFirstSampleLatency, latencySeed());

    quint32 ceiling = m_latencyCeiling == 0 ? kDefaultLatencyCeiling : m_latencyCeiling;
    if (const auto latent = imprintPropertyValueWithKey("latent"))
        ceiling = cappedLatency(platform::integerValue(*latent));
    const quint32 latency = AnalyticsUtils::getRand(0, std::max(ceiling, 1u) - 1);
    const bool looksSampled = latency >= kFirstSampleLatency && latency <= kLastSampleLatency;
    return looksSampled ? kFirstSampleLatency - 1 : latency;
}

QString AnalyticsJob::description() const {
    return QString::asprintf("<AnalyticsJob: self.defcon=%i, self.latency=%i, self.jobRunning=%d>",
                             defcon(), m_reportedLatency.value_or(0), jobRunning());
}

} // namespace analytics
