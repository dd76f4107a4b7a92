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
    void upload();
    void forceUpload() { upload(); }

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
    void resetTimer();
    void uploadOnQueue();
    void postLogsToServerWithRecords(const Records &records, std::function<void(bool)> done);

    WBDBObjectStore &m_store = WBDBObjectStore::sharedStore();
    platform::Timer m_uploadTimer;
    std::atomic<bool> m_uploading = false;
    /// By page; only the queue touches it.
    QHash<QString, WBStatisticsRecord> m_openPageViews;
    platform::SerialQueue m_queue{"wb_statistics_io_queue"};
};

} // namespace weibo
