#pragma once

#include <QVariant>

#include <optional>

namespace analytics {

/// What the client keeps in the user defaults.
namespace key {
inline const QString kAppKey = QStringLiteral("appkey");
inline const QString kClientPolicy = QStringLiteral("rdcReportPolicy");
inline const QString kOnlinePolicy = QStringLiteral("report_policy");
inline const QString kClientInterval = QStringLiteral("rdcReportInterval");
inline const QString kOnlineInterval = QStringLiteral("rudor_report_interval");
inline const QString kExperimentPolicy = QStringLiteral("rdExperimentRPT");
inline const QString kExperimentGroups = QStringLiteral("rdExperimentGroupInfo");
inline const QString kPeriodStart = QStringLiteral("rdSeparatedTime");
inline const QString kPeriodEventCount = QStringLiteral("rdPeriodEvtCount");
inline const QString kCrashedVersion = QStringLiteral("RDAppVersion");
inline const QString kProfilePuid = QStringLiteral("RDProfilePUID");
inline const QString kProfileProvider = QStringLiteral("RDProfileProvider");
inline const QString kSuccessfulRequests = QStringLiteral("rdSuccessfulRequests");
inline const QString kFailedRequests = QStringLiteral("rdFailedRequests");
inline const QString kLastRequestTime = QStringLiteral("rdLastRequestSpentMS");
inline const QString kLastPostDate = QStringLiteral("lastPostDate");
inline const QString kLastPostTime = QStringLiteral("lastPostInterval");
inline const QString kActivation = QStringLiteral("rdActivateMsg");
inline const QString kSerialNumber = QStringLiteral("rdSerialNum");
inline const QString kSignature = QStringLiteral("rdSignature");
inline const QString kDefcon = QStringLiteral("rdDefcon");
inline const QString kImprint = QStringLiteral("rdImprint");
inline const QString kIdTracking = QStringLiteral("rdIDTracking");
} // namespace key

/// The client's view of the user defaults: every change is on the disk when the call returns.
struct AnalyticsConfig {
    /// While one lives, the changes wait for its end and reach the disk together. Main thread.
    struct Batch {
        Batch();
        ~Batch();
        Q_DISABLE_COPY_MOVE(Batch)
    };

    /// Invalid when absent.
    static QVariant configureWithKey(const QString &key);
    static bool contains(const QString &key);
    /// A text, or a number in decimal.
    static std::optional<QString> text(const QString &key);
    /// Zero when absent or of another kind.
    static qint32 integer(const QString &key);
    static double number(const QString &key);

    /// Does nothing for an invalid value or an empty key.
    static void setConfigure(const QVariant &value, const QString &key);
    static void removeConfigureWithKey(const QString &key);
    static void accumulateCount(qint64 count, const QString &key);

    static void incrementRequest(bool success, qint64 usedMilliseconds);
    static void setLastPostDate();
};

/// The client's log switch, which is off at first. Any thread.
bool logEnabled();
void setLogEnabled(bool enabled);

/// Logs "RDLOG: " and the message while the switch is on. Any thread.
void analyticsLog(const QString &message);
/// Logs, whatever the switch says, that some bytes or a record could not be read.
void logException(const QString &reason);

} // namespace analytics
