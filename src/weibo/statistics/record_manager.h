#pragma once

#include "platform/clock.h"
#include "weibo/statistics/object_store.h"

#include <atomic>

namespace weibo {

inline const QString kStatisticsFrequencyDidChange =
    QStringLiteral("WBStatisticsManagerFrquencyDidChangeNotification");

/// Makes the statistics records, and uploads those of the last 24 hours on a timer and at each
/// return to the foreground. No call waits for the disk. Main thread.
class WBStatisticsRecordManager : private QObject {
public:
    using Records = WBDBObjectStore::Records;

    /// Null while statistics are off. The first call starts the manager either way.
    static WBStatisticsRecordManager *sharedManager();

    void startApp();
    void endApp();
    /// A view is stored when it ends. Beginning a page again starts its view over.
    void beginLogPageView(const QString &page);
    void endLogPageView(const QString &page);
    void event(const QString &eventID, const Text &page,
               const std::optional<QVariantMap> &userInfo);

    /// Does nothing while an upload is under way, or within 30 seconds of a successful one.
    /// Records stay until the service has acknowledged them.
    /// The service has no timed events: both record nothing.
    void beginLogEvent(const QString &, const Text &, const std::optional<QVariantMap> &) {}
    void endLogEvent(const QString &, const Text &, const std::optional<QVariantMap> &) {}
    void upload();
    void forceUpload() { upload(); }
    /// Sends `records` as they are, and says whether the service took them.
    void postLogsToServerWithRecords(const Records &records, std::function<void(bool)> done);
    /// Drops the records older than the window that an upload takes.
    void cleanHistoryUnlessRecord();
    /// Starts the upload timer again, at the stored frequency.
    void resetTimer();

    // What the moves of the application, the frequency's change and the timer run.
    void applicationDidEnterBackground() { endApp(); }
    void applicationWillEnterForeground() { startApp(); }
    void uploadFrequencyDidChange() { resetTimer(); }
    void uploadTimerFired() { upload(); }

    /// From the defaults. Any thread, as are the three formats below.
    static bool canUpload(double time);
    static double lastUploadSuccessTimestamp();
    static bool enableDebugLog();
    static QString channelID();
    static QString versionString();
    static double uploadFrequency();

    static QString uploadFormatWithRecords(const Records &records, qint64 timestamp);
    static Text uploadFormatForRecord(const WBStatisticsRecord &record);
    static QString uploadFormatForRecordUserInfo(const QVariantMap &userInfo);

private:
    using QObject::event;

    WBStatisticsRecordManager();
    void uploadOnQueue();

    WBDBObjectStore &m_store = WBDBObjectStore::sharedStore();
    platform::Timer m_uploadTimer;
    std::atomic<bool> m_uploading = false;
    /// By page; only the queue touches it.
    QHash<QString, WBStatisticsRecord> m_openPageViews;
    platform::SerialQueue m_queue{"wb_statistics_io_queue"};
};

} // namespace weibo
