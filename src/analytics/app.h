#pragma once

#include <QString>

#include <optional>

namespace analytics {

/// When the records are sent. Any other number means `AtLaunch`.
enum class ReportPolicy : qint32 {
    /// As they arrive; only while the service has switched integrated test mode on.
    Realtime = 0,
    /// When a session begins.
    AtLaunch = 1,
    /// Every `logSendInterval` seconds.
    Interval = 6,
    /// When the application goes to the background.
    InBackground = 8
};

/// The client's settings. Main thread.
class AnalyticsApp {
public:
    static constexpr double kMinReportInterval = 90;

    static AnalyticsApp &sharedInstance();

    /// Until the client is started, the key of the last launch.
    std::optional<QString> appid;
    QString channel = QStringLiteral("App Store");
    QString appVersion;
    /// The names of a framework through which the host uses the client.
    QString wrapperType;
    QString wrapperVersion;
    /// Counts only while the service has not said whether to encrypt.
    bool encryptEnabled = false;
    /// Whether the client goes on working once the application has resigned.
    bool backgroundTaskEnabled = true;
    double logSendInterval;

    bool crashReportEnabled() const { return m_crashReportEnabled; }
    void setCrashReportEnabled(bool enabled);

    /// An experiment's, the service's or the application's, whichever is there first; else the one
    /// that was worked out last.
    static ReportPolicy reportPolicy();
    static ReportPolicy verifyReportPolicy(qint64 policy);
    /// In seconds, likewise from the first source that has one.
    static double minReportInterval();
    static bool isIntegratedTestModel();

    /// Logs that the client is used before it was started with a key, whatever the log switch.
    void noAppKeyException() const;

    QString description() const;

private:
    AnalyticsApp();

    bool m_crashReportEnabled = true;
    qint32 m_reportPolicy = 0;
};

} // namespace analytics
