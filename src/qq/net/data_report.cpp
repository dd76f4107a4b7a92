#include "qq/net/data_report.h"

#include "platform/application/bundle.h"
#include "platform/data/text.h"
#include "platform/data/url_coding.h"
#include "platform/device.h"
#include "platform/settings.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"
#include "qq/net/config_manager.h"
#include "qq/share/datastore.h"

namespace qq::TCDataReport {
namespace {

using platform::encodeQuery;
/// In the order in which they are sent.
using Fields = QList<std::pair<QString, QString>>;

constexpr int kSendPeriodMinutes = 1440;
constexpr int kPeriodicStrategy = 5;
constexpr char kStatisticsKeyPrefix[] = "QQC";

QString number(int value) {
    return QString::number(value);
}

std::shared_ptr<StatisticsLibrary> &offeredLibrary() {
    static auto *library = new std::shared_ptr<StatisticsLibrary>;
    return *library;
}

std::weak_ptr<StatisticsLibrary> library() {
    static const auto *settled = new std::shared_ptr(offeredLibrary());
    return *settled;
}

bool isReportingOn() {
    return ConfigManager::GetInstance().isDataReportEnable();
}

void sendCgiReport(const Fields &leading, int result, int reportType) {
    const QQApiDatastore &store = QQApiDatastore::instance();
    const Fields fields = Fields{{"platform", "2"}} + leading +
                          Fields{{"app_id", store.appId.value_or("appId")},
                                 {"result", number(result)},
                                 {"openid", store.openId.value_or("openid")},
                                 {"report_type", number(reportType)}};
    const QString url =
        platform::serviceAddress("qq/app_support", "/cgi-bin/appstage/mstats_report");
    TencentRequest::sendAndForget({}, "POST",
                                  url + '?' + encodeQuery(fields) + '&' + commParamValue());
}

} // namespace

QString commParamValue() {
    const platform::Bundle bundle = platform::mainBundle();
    return encodeQuery({{"os_ver", platform::systemVersion()},
                        {"sdk_ver", kSdkVersion},
                        {"boundid", bundle.identifier},
                        {"app_ver", bundle.version},
                        {"packagename", bundle.name}});
}

void reportData(int flag, ReportAction action, const Text &appId, std::optional<double> seconds,
                const Text &version) {
    if (flag == 0)
        reportBonuliData(action, appId, seconds, version);
}

void reportBonuliData(ReportAction action, const Text &appId, std::optional<double> seconds,
                      const Text &version) {
    QVariantMap params{
        {"nValue", int(action)}, {"qver", version.value_or("ios.SDK.1.8")}, {"tag", "0"}};
    platform::insertIfPresent(params, "strValue", appId);
    if (seconds)
        params.insert("elt", qint64(*seconds));
    TencentRequest::sendAndForget(params, "GET",
                                  platform::serviceAddress("qq/action_report", "/report/report"));
}

void cgiLoginReport(int result, LoginRoute route) {
    sendCgiReport({{"act_type", "5"},
                   {"login_status", "0"},
                   {"need_user_auth", "0"},
                   {"via", "2"},
                   {"uin", "1000"}},
                  result, int(route));
}

void cgiShareReport(const ShareReport &report) {
    sendCgiReport({{"type", number(report.type)},
                   {"to_type", number(report.toType)},
                   {"act_type", number(report.actType)},
                   {"via", "2"},
                   {"uin", "1000"},
                   {"to_uin", "0"},
                   {"call_source", number(report.callSource)}},
                  report.result, report.reportType);
}

void cgiStatisticReport(int result, StatisticKind kind) {
    sendCgiReport({{"act_type", "18"}, {"via", "2"}, {"uin", "1000"}, {"to_uin", "0"}}, result,
                  int(kind));
}

void reportCheck(const QString &command, int result, int code, const QString &detail) {
    const QQApiDatastore &store = QQApiDatastore::instance();
    QStringList data{encodeQuery({{"result", number(result)},
                                  {"code", number(code)},
                                  {"openid", store.openId.value_or("")},
                                  {"appid", store.appId.value_or("")}}),
                     encodeQuery({{"platform", "2"},
                                  {"sdk_ver", kSdkVersion},
                                  {"cmd", command},
                                  {"os_ver", platform::systemVersion()},
                                  {"model_Name", platform::deviceModel()}})};
    if (!detail.isEmpty())
        data.insert(1, detail);
    const QString query = encodeQuery({{"domain", platform::setting("qq/report_domain")},
                                       {"cgi", "opensdk"},
                                       {"type", "0"},
                                       {"code", "0"},
                                       {"time", "100"},
                                       {"data", data.join('&')}});
    TencentRequest::sendAndForget(
        {}, "GET", platform::serviceAddress("qq/speed_report", "/code.cgi") + '?' + query);
}

void setStatisticsLibrary(std::shared_ptr<StatisticsLibrary> library) {
    offeredLibrary() = std::move(library);
}

bool checkHasMetrics() {
    return !library().expired();
}

std::shared_ptr<StatisticsLibrary> getMetricsConfigInstance() {
    return library().lock();
}

void metricsStart(const QString &appId) {
    if (isReportingOn())
        start4QQConnect(appId);
}

void start4QQConnect(const QString &appId) {
    tell(library(), &StatisticsLibrary::setSendPeriodMinutes, kSendPeriodMinutes);
    tell(library(), &StatisticsLibrary::setReportStrategy, kPeriodicStrategy);
    tell(library(), &StatisticsLibrary::setChannel, "QQConnect");
    tell(library(), &StatisticsLibrary::startWithAppkey, kStatisticsKeyPrefix + appId);
}

void metricsSetEnable(bool enabled) {
    tell(library(), &StatisticsLibrary::setStatEnable, enabled);
}

void metricsReportApi(const QString &name) {
    ConfigManager::GetInstance().updateConfig();
    if (isReportingOn())
        tell(library(), &StatisticsLibrary::trackCustomEvent, "requireApi", QStringList{name});
}

void metricsSetAccount(const QString &account) {
    if (isReportingOn())
        tell(library(), &StatisticsLibrary::reportQQ, account);
}

} // namespace qq::TCDataReport
