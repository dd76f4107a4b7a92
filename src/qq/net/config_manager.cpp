#include "qq/net/config_manager.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "platform/storage/property_list.h"
#include "qq/core/api_log.h"
#include "qq/net/data_report.h"

namespace qq {
namespace {

constexpr char kWebShareKey[] = "SDKWebViewQQShare";
constexpr double kSecondsPerHour = 3600;

struct PolicyField {
    const char *serverKey;
    const char *localKey;
    bool isNumber;
};

constexpr PolicyField kPolicyFields[] = {
    {"Common_ta_enable", "DataReportEnable", true},
    {"Common_frequency", "ConfigTimeFrequency", true},
    {"Common_SSO", "CommonSSo", true},
    {"Common_SSO_QzoneVersion", "CommonSSoQZoneVersion", false},
    {"Common_SSO_QZoneSchema", "CommonSSOQZoneSchema", false}};

QVariantMap defaultConfig() {
    return {{"DataReportEnable", true},
            {"SafariEnable", true},
            {"WebViewEnable", true},
            {"ConfigTimeStamp", 0.0},
            {"ConfigTimeFrequency", 24.0},
            {"CommonSSo", 1},
            {"CommonSSoQZoneVersion", "3.5.0"},
            {"CommonSSOQZoneSchema", "mqq"},
            {kWebShareKey, 0}};
}

} // namespace

ConfigManager &ConfigManager::GetInstance() {
    static auto *manager = new ConfigManager;
    return *manager;
}

// A stored file replaces the defaults whole: a switch that it lacks is off.
ConfigManager::ConfigManager()
    : m_path(platform::documentsDirectory() + "/TCSdkConfig.plist"), m_config(defaultConfig()) {
    loadLocalConfig();
}

void ConfigManager::loadLocalConfig() {
    if (const auto stored = platform::readPropertyList(m_path, QMetaType::QVariantMap))
        m_config = stored->toMap();
}

void ConfigManager::requestConfig() {
    QVariantMap params;
    platform::insertIfPresent(params, "client_id", appid);
    fetch(platform::serviceAddress("qq/connect_cgi", "/qqconnectopen/openapi/policy_conf"), params,
          1, &ConfigManager::requestConfigResponse);
}

void ConfigManager::requestSDKWebViewConfig() {
    QVariantMap params;
    platform::insertIfPresent(params, "appid", appid);
    fetch(platform::serviceAddress("qq/share_cgi", "/cgi-bin/qconn_share/check_app_limit.cgi"),
          params, APIBase::kMaxTries, &ConfigManager::requestSDKWebViewConfigResponse);
}

void ConfigManager::updateConfig() {
    const double age = platform::now() - platform::doubleOf(m_config.value("ConfigTimeStamp"));
    if (age <= platform::doubleOf(m_config.value("ConfigTimeFrequency")) * kSecondsPerHour)
        return;
    requestConfig();
    requestSDKWebViewConfig();
}

bool ConfigManager::isDataReportEnable() const {
    return platform::boolOf(m_config.value("DataReportEnable"));
}

WebShareAllowance ConfigManager::getServerSDKWebQQShare() const {
    return WebShareAllowance(platform::integerOf(m_config.value(kWebShareKey)));
}

void ConfigManager::updateServerSDKWebQQShare(WebShareAllowance allowance) {
    if (allowance == getServerSDKWebQQShare())
        return;
    m_config.insert(kWebShareKey, int(allowance));
    saveLocalConfig();
}

bool ConfigManager::isAppWithinWhitelistForH5Share() const {
    const WebShareAllowance server = getServerSDKWebQQShare();
    return (server == WebShareAllowance::Unsaid ? sdkWebViewConfigEnable : server) ==
           WebShareAllowance::Allowed;
}

void ConfigManager::requestConfigResponse(const APIResponse &response) {
    respond(response, &ConfigManager::readPolicy);
}

void ConfigManager::requestSDKWebViewConfigResponse(const APIResponse &response) {
    respond(response, &ConfigManager::readWebShareLimit);
}

void ConfigManager::deleteAPIRequestBySeq(const QString &seq) {
    m_apiRequests.erase(int(platform::integerValue(seq)));
}

void ConfigManager::respond(const APIResponse &response, Reader read) {
    m_apiRequests.erase(response.seq);
    if (response.retCode != APIResponse::kAnswered || response.serverCode().value_or(0) != 0)
        return;
    if ((this->*read)(response.jsonResponse))
        saveLocalConfig();
    TCDataReport::metricsSetEnable(isDataReportEnable());
}

void ConfigManager::fetch(const QString &url, QVariantMap params, int tries, Responder respond) {
    auto call =
        std::make_unique<APIBase>(APIBase::Target{.respond =
                                                      [this, respond](const APIResponse &response) {
                                                          (this->*respond)(response);
                                                      }},
                                  "GET");
    call->setNeedTriedCounts(tries);
    call->openUrl(url, std::nullopt, std::nullopt, appid, std::move(params));
    const int seq = call->seq();
    m_apiRequests.emplace(seq, std::move(call));
}

bool ConfigManager::readPolicy(const QVariantMap &answer) {
    bool copied = false;
    for (const PolicyField &field : kPolicyFields) {
        const QVariant value = answer.value(field.serverKey);
        if (field.isNumber ? platform::isNumber(value) : value.typeId() == QMetaType::QString) {
            m_config.insert(field.localKey, value);
            copied = true;
        }
    }
    return copied;
}

bool ConfigManager::readWebShareLimit(const QVariantMap &answer) {
    const QVariant subcode = answer.value("subcode");
    if (!platform::isNumber(subcode))
        return false;
    const bool allowed = platform::integerOf(subcode) == 0;
    m_config.insert(kWebShareKey,
                    int(allowed ? WebShareAllowance::Allowed : WebShareAllowance::Refused));
    return true;
}

void ConfigManager::saveLocalConfig() {
    m_config.insert("ConfigTimeStamp", platform::now());
    const auto saved =
        platform::writePropertyList(m_path, m_config, platform::PropertyListFormat::Xml);
    if (!saved)
        QQApiLog("saveLocalConfig failed: " + saved.error().description());
}

} // namespace qq
