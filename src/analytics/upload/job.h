#pragma once

#include "analytics/upload/worker.h"

#include <optional>

namespace analytics {

/// Why the gate is asked: a session has begun, or there is a new record.
enum class JobType { SessionBegin = 0, Record = 1 };

/// The send gate. It weighs the report policy, the time since the last post and the service's
/// back-off level, and spreads the return of long-silent clients over time. Main thread.
class AnalyticsJob {
public:
    /// How long the client has not posted.
    enum class Silence {
        Short,
        /// Reported, but not delayed.
        Long,
        /// Reported and delayed.
        Latent
    };

    static AnalyticsJob &sharedInstance();

    /// The back-off level that the service has asked for, from 0 to 3.
    static int defcon();
    /// The seconds since the last attempt to post; -1 if there has been none.
    static double elapsedTimeFromPost();
    /// Whether the back-off level lets a post go now.
    static bool defconPass();
    static Silence checkLatentCondition();
    /// From 128 to 255, and fixed for an installation.
    static quint32 latencySeed();
    /// The envelope files that may be sent, oldest first; those of an impossible size or too old
    /// are deleted.
    static QStringList validateEnvelopeFiles();

    /// Starts an upload if one is due.
    void preparePerformJob(JobType type);
    bool jobRunning() const { return m_worker.isRunning(); }
    /// A session is running and no upload is.
    bool ready() const;

    /// Counts only while the service has not set one. Above 1,800 or negative is 1,800; 0 is 10.
    void setLatencyCeiling(int seconds);
    void setLatency_sdk(int seconds) { setLatencyCeiling(seconds); }
    /// Draws the seconds by which an upload is delayed.
    qint32 calculateLatency() const;
    /// Evenly from `from` to `to`, both included.
    quint32 randomNumFrom(quint32 from, quint32 to) const;
    /// What the entry that is being built should say of its delay, if anything.
    std::optional<qint32> reportedLatency() const { return m_reportedLatency; }

    QString description() const;

    /// Whether the report policy and the back-off level let an upload start now.
    bool shouldCommitJob(JobType type) const;
    /// Packs the records and sends once the drawn delay is over.
    void beginPerformJobDelay();
    /// Packs the records and sends at once.
    void beginPerformJob();

private:
    AnalyticsJob() = default;

    void packRecords(std::optional<qint32> latency);

    AnalyticsWorker m_worker;
    quint32 m_latencyCeiling = 0;
    std::optional<qint32> m_reportedLatency;
    bool m_delayedJobPending = false;
};

} // namespace analytics
