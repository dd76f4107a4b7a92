#pragma once

#include "qq/core/values.h"

#include <functional>
#include <memory>

namespace qq {

/// An outside statistics library that the host application may plug in. Quorbela has none.
struct StatisticsLibrary {
    std::function<void(int minutes)> setSendPeriodMinutes;
    std::function<void(int strategy)> setReportStrategy;
    std::function<void(const QString &)> setChannel;
    std::function<void(bool)> setStatEnable;
    std::function<void(const QString &key)> startWithAppkey;
    std::function<void(const QString &event, const QStringList &arguments)> trackCustomEvent;
    std::function<void(const QString &account)> reportQQ;
};

enum class ReportAction {
    HeadPictureShown = 10653,
    HeadPictureDragged = 10654,
    HeadPictureChosen = 10655,
    HeadPictureCancelled = 10656,
    HeadPictureRetried = 10657,
    HeadPictureSet = 10658,
    HeadPictureClosedWithNick = 10659,
    HeadPictureFailed = 10660,
    HeadPictureClosedWithoutNick = 10661,
    StorySent = 10784,
    LoginHandedOff = 10786,
    PermissionsAdded = 10788
};

enum class LoginRoute { QQApplication = 0, WebPage = 1 };
enum class StatisticKind { OnlineState = 15, Chat = 16, GameGroupBinding = 18, Upload = 24 };

struct ShareReport {
    int result = 0;
    int type = 0;
    int toType = 0;
    int actType = 0;
    int reportType = 0;
    int callSource = 0;
};

/// Usage reports. They are sent whatever "DataReportEnable" says, and nobody waits for them; that
/// switch governs only the statistics library. Main thread.
namespace TCDataReport {

/// The fields that end every CGI report.
QString commParamValue();

/// `seconds` is sent as a whole number. A non-zero `flag` sends nothing.
void reportData(int flag, ReportAction action, const Text &appId,
                std::optional<double> seconds = std::nullopt, const Text &version = std::nullopt);
/// The report itself, which `reportData` sends for the flag 0.
void reportBonuliData(ReportAction action, const Text &appId,
                      std::optional<double> seconds = std::nullopt,
                      const Text &version = std::nullopt);
inline void reportDataWithTime(int flag, ReportAction action, const Text &appId,
                               double timeInterval, const Text &version = std::nullopt) {
    reportData(flag, action, appId, timeInterval, version);
}
inline void reportBonuliDataWithTime(ReportAction action, const Text &appId, double timeInterval,
                                     const Text &version = std::nullopt) {
    reportBonuliData(action, appId, timeInterval, version);
}
void cgiLoginReport(int result, LoginRoute route);
void cgiShareReport(const ShareReport &report);
void cgiStatisticReport(int result, StatisticKind kind);
/// `detail` is "name=value", or empty.
void reportCheck(const QString &command, int result, int code, const QString &detail = {});

/// Call it before the first session is made: whether there is a library is settled at first use.
void setStatisticsLibrary(std::shared_ptr<StatisticsLibrary> library);
bool checkHasMetrics();
/// Null without a library.
std::shared_ptr<StatisticsLibrary> getMetricsConfigInstance();
/// Only while "DataReportEnable" is on: `start4QQConnect`.
void metricsStart(const QString &appId);
/// Starts the library, if there is one, for the application.
void start4QQConnect(const QString &appId);
void metricsSetEnable(bool enabled);
/// Also refreshes the remote configuration when that is old.
void metricsReportApi(const QString &name);
void metricsSetAccount(const QString &account);

} // namespace TCDataReport
} // namespace qq
