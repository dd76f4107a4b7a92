#pragma once

#include "qq/net/api_base.h"

#include <map>

namespace qq {

/// Whether the application may share to QZone through the web page.
enum class WebShareAllowance { Unsaid = 0, Allowed = 1, Refused = 2 };

/// The switches that QQ's servers control, mirrored in "TCSdkConfig.plist". Main thread.
class ConfigManager {
public:
    static ConfigManager &GetInstance();

    /// Both fetch in the background, whatever the age of the stored switches.
    void requestConfig();
    void requestSDKWebViewConfig();
    /// Fetches both if the stored switches are older than they say they may be.
    void updateConfig();
    /// What the two fetches do with their answers: take the switches, and save them if any came.
    void requestConfigResponse(const APIResponse &response);
    void requestSDKWebViewConfigResponse(const APIResponse &response);
    /// Forgets the fetch of that sequence number, which ends it unanswered.
    void deleteAPIRequestBySeq(const QString &seq);

    const QVariantMap &config() const { return m_config; }
    /// The switches of the file replace those held, whole; nothing changes without a file.
    void loadLocalConfig();
    /// Stamps the switches with the time, and writes them.
    void saveLocalConfig();
    bool isDataReportEnable() const;

    WebShareAllowance getServerSDKWebQQShare() const;
    /// Saves only a change.
    void updateServerSDKWebQQShare(WebShareAllowance allowance);
    /// The server's word; where it has said nothing, the application's wish.
    bool isAppWithinWhitelistForH5Share() const;
    WebShareAllowance getThirdAppSDKWebQQShare() const { return sdkWebViewConfigEnable; }

    Text appid;
    /// The application's own wish. It is not saved.
    WebShareAllowance sdkWebViewConfigEnable = WebShareAllowance::Refused;

private:
    /// Takes switches from a server's answer, and says whether there were any.
    using Reader = bool (ConfigManager::*)(const QVariantMap &answer);
    using Responder = void (ConfigManager::*)(const APIResponse &response);

    ConfigManager();

    void fetch(const QString &url, QVariantMap params, int tries, Responder respond);
    void respond(const APIResponse &response, Reader read);
    bool readPolicy(const QVariantMap &answer);
    bool readWebShareLimit(const QVariantMap &answer);

    const QString m_path;
    QVariantMap m_config;
    std::map<int, std::unique_ptr<APIBase>> m_apiRequests;
};

} // namespace qq
