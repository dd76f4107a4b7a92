#pragma once

#include "weibo/api/http_request.h"
#include "weibo/transport/requests.h"

#include <functional>

namespace views {
class ViewController;
}

namespace weibo {

class WeiboClientDelegate {
public:
    virtual ~WeiboClientDelegate() = default;
    virtual void didReceiveWeiboRequest(const std::shared_ptr<WBBaseRequest> &request) = 0;
    /// Ask for the response's `userInfo` within the call: its pasteboard is emptied afterwards.
    virtual void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse> &response) = 0;
};

/// Logs in and shares through the Weibo application, or through pages of its own without one.
/// Either way the answer comes to the application as a URL, which it passes to `handleOpenURL`.
/// Main thread, unless a call says otherwise.
struct WeiboClient {
    WeiboClient() = delete;

    // Registration.

    /// False only without a key.
    static bool registerApp(const Text &appKey) { return registerAppWithAppKey(appKey); }
    static bool registerAppWithAppKey(const Text &appKey);
    /// Announces the application to the Weibo application, and starts the fetch of the device's
    /// identifier and the statistics.
    static bool registerAppWithApp(const WeiboHostApp &app);
    static bool unregisterApp() { return true; }
    static QString registedAppsPasteboardName() { return "weibosdk_registed_apps"; }
    /// How the URLs that are meant for the client begin.
    static QString callbackSchemePrefix();

    /// These four may be called on any thread.
    static Text registeredAppKey();
    static QString getSDKVersion() { return QStringLiteral("003133000"); }
    static QString hashKey();
    /// The identifier that the service gave this device. Asking starts its fetch if there is none.
    static Text getWeiboAid();

    static void enableDebugMode(bool enabled);
    /// Logs only in debug mode.
    static void debugLog(const QString &line);
    /// For a line that costs something to make: it is made only in debug mode.
    static void debugLog(const std::function<QString()> &line);

    // The Weibo application.

    static bool isWeiboAppInstalled();
    static bool isCanSSOAndShareInWeiboApp();
    static bool isCanSSOInWeiboApp() { return isCanSSOAndShareInWeiboApp(); }
    static bool isCanShareInWeiboAPP() { return isCanSSOAndShareInWeiboApp(); }
    static bool isCanPayInWeiboApp();
    static bool isWeiboAppFullSupportQuickAuth() { return isCanPayInWeiboApp(); }
    /// "2.5", "2.1" or "1.0"; nothing if it is not installed.
    static Text getWeiboAppSupportMaxSDKVersion();
    static Text deprecatedWeiboAppSupportMaxSDKVersion() {
        return getWeiboAppSupportMaxSDKVersion();
    }
    static bool openWeiboApp();
    static QString getWeiboAppInstallUrl();

    // Exchanges.

    /// False if the object is not valid, or if nothing could take it.
    static bool sendRequest(const std::shared_ptr<WBBaseRequest> &request);
    static bool sendResponse(const std::shared_ptr<WBBaseResponse> &response);
    static bool openAppWithTransferObject(const std::shared_ptr<WBDataTransferObject> &object);
    /// Whether the URL is the client's. Calls `delegate`, which may be null, before it returns. A
    /// response that carries a token is dropped unless it answers a request of this process.
    static bool handleOpenURL(const platform::RawUrl &url, WeiboClientDelegate *delegate);
    /// Sends a response that was made here to the application's URL handler, later.
    static void directlySendResponseToCurrentApp(const std::shared_ptr<WBBaseResponse> &response);
    /// Answers, later, that this application cannot take such a request.
    static void didReceiveUnSupportedRequest(const WBBaseRequest &request);
    /// A response that this application cannot take is only dropped.
    static void didReceiveUnSupportedResponse(const WBBaseResponse &) {}

    /// Before system version 7 each object has a pasteboard of its own; from then on all share the
    /// general one, whatever the name.
    static bool canAccessPrivatePasteboard();
    static platform::Pasteboard pasteboardWithName(const QString &name);
    static void removePasteboardWithName(const QString &name);
    /// By request id: keeps the `userInfo` that a response wipes from the general pasteboard.
    static QHash<QString, QVariantMap> &requestUserInfoCache();

    // Accounts and screens.

    /// Forgets the pages' cookies and revokes the token.
    static void logOutWithToken(const Text &token, WBHttpRequestDelegate *delegate = nullptr,
                                const QString &tag = {});
    static void inviteFriend(const QString &data, const QString &uid, const Text &token,
                             WBHttpRequestDelegate *delegate = nullptr, const QString &tag = {});
    /// Presents the login by phone number.
    static void messageRegister(const Text &title = {});
    /// What the client presents its screens on; null while the window has no screen.
    static views::ViewController *activityViewController();

    // Statistics. The settings last from one launch to the next.

    /// The switch governs only the calls below and the record made at registration. Moves to the
    /// background and the foreground are recorded and uploaded either way.
    static void setStatisticsEnabled(bool enabled);
    static void setStatisticsLogEnabled(bool enabled);
    static void setChannelID(const Text &channelID);
    static void setVersion(const Text &version);
    /// From 30 seconds to 8 hours.
    static void setUploadFrequecy(double seconds);
    static void beginLogPageView(const QString &page);
    static void endLogPageView(const QString &page);
    static void event(const QString &eventID, const Text &page = {},
                      const std::optional<QVariantMap> &userInfo = {});
    /// The service has no timed events, so these two record nothing.
    static void beginLogEvent(const QString &eventID, const Text &page = {},
                              const std::optional<QVariantMap> &userInfo = {});
    static void endLogEvent(const QString &eventID, const Text &page = {},
                            const std::optional<QVariantMap> &userInfo = {});
    static void forceUploadRecords();
};

} // namespace weibo
