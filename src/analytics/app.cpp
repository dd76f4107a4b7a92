#include "analytics/app.h"

#include "analytics/config.h"
#include "analytics/core/crash_capture.h"
#include "analytics/upload/imprint.h"
#include "analytics/util.h"
#include "platform/data/text.h"
#include "platform/log.h"

namespace analytics {
namespace {

constexpr double kMaxReportInterval = 86400;

std::optional<qint32> experimentPolicy() {
    if (!AnalyticsConfig::contains(key::kExperimentPolicy) || AnalyticsApp::isIntegratedTestModel())
        return std::nullopt;
    return AnalyticsConfig::integer(key::kExperimentPolicy);
}

} // namespace

AnalyticsApp::AnalyticsApp()
    : appVersion(AnalyticsUtil::appBundleVersionString()), logSendInterval(minReportInterval()) {
    const auto stored = AnalyticsConfig::text(key::kAppKey);
    if (stored && !AnalyticsUtil::isEmptyString(*stored))
        appid = stored;
}

AnalyticsApp &AnalyticsApp::sharedInstance() {
    static auto &app = *new AnalyticsApp;
    return app;
}

void AnalyticsApp::setCrashReportEnabled(bool enabled) {
    m_crashReportEnabled = enabled;
    CrashCapture::sharedInstance().setRecording(enabled);
}

ReportPolicy AnalyticsApp::reportPolicy() {
    qint64 policy = sharedInstance().m_reportPolicy;
    if (const auto experiment = experimentPolicy())
        policy = *experiment;
    else if (const auto imprinted = imprintPropertyValueWithKey("report_policy"))
        policy = platform::integerValue(*imprinted);
    else if (AnalyticsConfig::contains(key::kOnlinePolicy))
        policy = AnalyticsConfig::integer(key::kOnlinePolicy);
    else if (AnalyticsConfig::contains(key::kClientPolicy))
        policy = AnalyticsConfig::integer(key::kClientPolicy);
    const ReportPolicy verified = verifyReportPolicy(policy);
    sharedInstance().m_reportPolicy = qint32(verified);
    return verified;
}

ReportPolicy AnalyticsApp::verifyReportPolicy(qint64 policy) {
    const bool accepted = policy == qint64(ReportPolicy::Interval) ||
                          policy == qint64(ReportPolicy::InBackground) ||
                          (policy == qint64(ReportPolicy::Realtime) && isIntegratedTestModel());
    return accepted ? ReportPolicy(policy) : ReportPolicy::AtLaunch;
}

double AnalyticsApp::minReportInterval() {
    const bool inTestGroup = experimentPolicy() == qint32(ReportPolicy::Interval);
    for (const auto &source :
         {inTestGroup ? imprintPropertyValueWithKey("test_report_interval") : std::nullopt,
          imprintPropertyValueWithKey("report_interval"),
          AnalyticsConfig::text(key::kOnlineInterval),
          AnalyticsConfig::text(key::kClientInterval)}) {
        if (!source || AnalyticsUtil::isEmptyString(*source))
            continue;
        const double seconds = platform::doubleValue(*source);
        return seconds >= kMinReportInterval && seconds <= kMaxReportInterval ? seconds
                                                                              : kMinReportInterval;
    }
    return kMinReportInterval;
}

bool AnalyticsApp::isIntegratedTestModel() {
    const auto value = imprintPropertyValueWithKey("integrated_test");
    return value && platform::integerValue(*value) == 1;
}

void AnalyticsApp::noAppKeyException() const {
    platform::log("RDLOG: appkey can not be found or not valid. Analytics methods must be called "
                  "after [Analytics startWithAppkey...]!");
}

QString AnalyticsApp::description() const {
    return QString::asprintf("<AnalyticsApp: logEnabled=%d, crashReportEnabled=%d, sendInterval=%f"
                             ", reportPolicy=%d",
                             logEnabled(), m_crashReportEnabled, logSendInterval,
                             int(reportPolicy())) +
           QString(", appVersion=%1, appid=%2, channel=%3>")
               .arg(appVersion, appid.value_or(kAbsentText), channel);
}

} // namespace analytics
