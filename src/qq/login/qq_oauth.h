#pragma once

#include "qq/login/login_result.h"
#include "qq/login/network_watch.h"
#include "qq/login/open_api.h"
#include "qq/net/api_base.h"
#include "qq/net/data_report.h"
#include "qq/net/tc_api_request.h"

#include <QImage>
#include <QPointer>

#include <map>

namespace qq {

class TCLoginViewKit;
class TCUiKit;
struct SetHeadImageDelegate;
struct TCLoginViewDelegate;
struct TCWebViewKitDelegate;

/// What `QQOAuth::sendGiftRequest` asks of friends or gives them.
struct GiftRequest {
    QString receiver;
    QString exclude;
    QString specified;
    int only = 0;
    /// "request" or "freegift".
    QString type;
    QString title;
    QString message;
    QString imageURL;
    QString source;
};

/// A user's login at QQ, and what can be done with it. It logs in through the QQ application where
/// that can, and otherwise through a web page. The token lives in memory only. Main thread.
class QQOAuth : public QObject {
public:
    static constexpr char kSdkSubVersion[] = "0";
    static constexpr bool kIsLiteSDK = false;

    /// Registers the application for logins and shares, makes this the session that QQ's replies
    /// are for, and refreshes the remote configuration in the background. With an id that is not a
    /// 32-bit decimal number none of that happens, and every operation fails.
    QQOAuth(const QString &appId, const std::weak_ptr<TencentSessionDelegate> &delegate);
    ~QQOAuth() override;

    static bool iphoneQQInstalled();
    static bool iphoneQQSupportSSOLogin();
    static bool iphoneQZoneInstalled();
    static bool iphoneQZoneSupportSSOLogin();
    static int iphoneQQVersion() { return OpenApi::qqVersion(); }
    static QString sdkVersion();
    static QString sdkSubVersion() { return kSdkSubVersion; }
    static bool isLiteSDK() { return kIsLiteSDK; }
    static AuthorizeState authorizeState() { return OpenApi::tencentAuhorizeState(); }
    /// Why the QQ application could not take the last login that went to the web page.
    static Text getLastErrorMsg();

    /// Takes a URL on the application's "tencent…" scheme; the delegate may be called before it
    /// returns. The web login's own callback is taken, and yet answered with false.
    static bool HandleOpenURL(const platform::RawUrl &url) { return OpenApi::handleOpenURL(url); }
    static bool CanHandleOpenURL(const platform::RawUrl &url);
    static bool sendRespMessageToTencentApp(const TencentApiResp &response);
    /// QQ's applications have no install address to offer.
    static Text getTencentAppInstallUrl(TencentPlatform platform) {
        return TencentApiInterface::getTencentAppInstallUrl(platform);
    }

    /// Undoes the escapes with which the service writes a nick name.
    static QString stringByTCReplacingHtmlEscapes(QString text);

    /// An object or an array; nothing for text that is none.
    static std::optional<QVariant> JSONValue(const Text &text);
    /// "a=1&b=%20" as {a: "1", b: " "}. Names stay as written; an item without "=" is left out.
    static Query parseURLParams(const QString &query);

    // Logging in and out.

    /// False when nothing started. If that is for want of a network, `tencentDidNotNetWork` has
    /// been called already; if for another reason, the delegate hears nothing. The web login is
    /// always the session's own page, whatever `inSafari` says.
    bool authorize(const QStringList &permissions, const Text &localAppId = {},
                   bool inSafari = false);
    /// These two end in `tencentDidUpdate` or `tencentFailedUpdate`. The first needs a token.
    bool incrAuthWithPermissions(const QStringList &permissions);
    bool reauthorizeWithPermissions(const QStringList &permissions);
    /// The login beneath the three above. Only the web page is given `extraParams`.
    bool authorizeWithPermissions(QStringList permissions, const QVariantMap &extraParams,
                                  const std::shared_ptr<TencentLoginDelegate> &loginDelegate);
    /// Takes a token that was obtained elsewhere, and completes the login by asking for its open
    /// id.
    void tencentDialogLogin(const QString &token, const QDateTime &expirationDate);

    /// Tells the session delegate, or `fallback` if that lacks `tencentDidLogout`. QQ's replies
    /// reach this session again only after `setSessionDelegate`.
    void logout(const std::weak_ptr<TencentSessionDelegate> &fallback = {});

    /// Both hold whenever `uin` and `skey` are set.
    bool isSessionValid() const;
    bool isOpenIdValid() const;

    /// What `HandleOpenURL` and `CanHandleOpenURL` pass on to the registered session.
    bool handleOpenURL(const platform::RawUrl &url);
    bool oldCanhandleOpenURL(const platform::RawUrl &url) const;

    /// The delegate's answers; true when it cannot give one.
    bool tencentNeedPerformIncrAuth(const QStringList &permissions);
    bool tencentNeedPerformReAuth();

    /// How a login of this session ends, passed on to the session delegate. The first four end the
    /// wait for QQ or for the login page.
    void tencentDidLogin();
    void tencentDidNotLogin(bool cancelled);
    void tencentDidNotNetWork();
    void tencentDidUpdate();
    void tencentFailedUpdate(UpdateFailure reason);

    /// The application's wish to share to QZone through the web page.
    static void openSDKWebViewQQShareEnable();

    // The OpenAPI. Each operation is false, and sends nothing, without a valid session and open id.
    // Its answer goes to the delegate's function of the same name.

    bool getUserInfo();
    bool getListAlbum();
    bool getListPhotoWithParams(const QVariantMap &params);
    bool addShareWithParams(const QVariantMap &params);
    bool uploadPicWithParams(const QVariantMap &params);
    bool addAlbumWithParams(const QVariantMap &params);
    bool addOneBlogWithParams(const QVariantMap &params);
    bool checkPageFansWithParams(const QVariantMap &params);
    bool addTopicWithParams(const QVariantMap &params);
    bool getVipInfo();
    bool getVipRichInfo();
    bool matchNickTips(const QVariantMap &params);
    bool getIntimateFriends(const QVariantMap &params);

    /// Lets the user frame the image under "pic", and uploads that as "filename". Given
    /// `controller`, it hands the screen to the application to show.
    bool setUserHeadpic(const QVariantMap &params,
                        std::unique_ptr<views::ViewController> *controller = nullptr);
    /// Uploads a framed picture, and gives the request's sequence number.
    std::optional<int> didFinishedSetUserLocalPic(const QImage &image, const QString &fileName);

    /// Sends a request to the address that it names.
    bool sendAPIRequest(const std::shared_ptr<TCAPIRequest> &request,
                        std::weak_ptr<TCAPIRequestDelegate> callback);
    /// Null when it could not be sent.
    std::shared_ptr<TCAPIRequest> cgiRequestWithURL(const QString &url, const QString &method,
                                                    const QVariantMap &params,
                                                    std::weak_ptr<TCAPIRequestDelegate> callback);

    /// Cancels one call that was given this "userData".
    bool cancel(const QVariant &userData);
    void cancelAllAPIRequest();
    void cancelWithRequestKey(const QString &key);
    void deleteAPIRequestBySeq(const QString &key);

    // Generic requests, with whatever credentials are valid. The session holds only the last.

    using RequestDelegate = std::weak_ptr<TencentRequestDelegate>;
    /// The path is the parameter "method"; null without it.
    std::shared_ptr<TencentRequest> requestWithParams(QVariantMap params, RequestDelegate delegate);
    std::shared_ptr<TencentRequest> requestWithMethodName(const QString &path, QVariantMap params,
                                                          const QString &httpMethod,
                                                          RequestDelegate delegate);
    std::shared_ptr<TencentRequest> requestWithGraphPath(const QString &path,
                                                         RequestDelegate delegate,
                                                         QVariantMap params = {},
                                                         const QString &httpMethod = "GET");
    std::shared_ptr<TencentRequest> openUrl(const QString &url, QVariantMap params,
                                            const QString &httpMethod, RequestDelegate delegate);

    // Dialogs, in QZone where that can show them and otherwise in a page. Each is false when
    // nothing was shown, and ends in the delegate's `responseDidReceived`.

    bool sendStory(QVariantMap params, const QStringList &friendList);
    bool sendAppInvitationWithDescription(const QString &description, const QString &imageURL,
                                          const QString &source);
    /// `type` is "pk" or "brag".
    bool sendChallenge(const QString &receiver, const QString &type, const QString &imageURL,
                       const QString &message, const QString &source);
    bool sendGiftRequest(const GiftRequest &gift);

    // The session's values.

    /// In decimal, without leading zeros.
    const Text &appId() const { return m_appId; }
    const std::weak_ptr<TencentSessionDelegate> &sessionDelegate() const { return m_delegate; }
    /// A delegate also makes this the session that QQ's replies are for.
    void setSessionDelegate(const std::weak_ptr<TencentSessionDelegate> &delegate);

    /// These three setters pass the value on to the share sender.
    const Text &accessToken() const { return m_accessToken; }
    void setAccessToken(const Text &token);
    const Text &openId() const { return m_openId; }
    const Text &getUserOpenID() const { return m_openId; }
    void setOpenId(const Text &openId);
    const Text &uin() const { return m_uin; }
    void setUin(const Text &uin);

    const std::optional<QDateTime> &expirationDate() const { return m_expirationDate; }
    void setExpirationDate(const std::optional<QDateTime> &date) { m_expirationDate = date; }
    /// In server-side mode the token is a code for the application's own server.
    const Text &getServerSideCode() const { return m_accessToken; }

    const Text &encryToken() const { return m_encryToken; }
    /// Also puts it into the storage of QZone's pages, under the current open id.
    void setEncryToken(const Text &token);
    /// The salted digest of token, application id and open id.
    QString localEncrytedToken() const;
    /// Not the encrypted token: that is `encryToken`. This one is never known.
    Text encrytoken() const { return std::nullopt; }

    /// The address on the application's own scheme that the login page's redirect stands for.
    /// Nothing without an application id.
    Text getOwnBaseUrl() const;

    /// With `uin`, an account's session key that stands in for a token.
    Text skey;
    AuthMode authMode = AuthMode::Client;
    Text redirectURI;
    Text localAppId;
    /// Those of the last login.
    QStringList permissions;
    /// From the last answer to `getUserInfo`.
    Text userNick;
    /// What the login result held beyond the known keys.
    QVariantMap passData;
    /// The head-picture screen and the dialog pages; null until one of them has been shown.
    TCUiKit *tcUiKit() const { return m_uiKit.get(); }
    /// Open ids that the application files with the session; the session itself keeps its own in
    /// `openId`.
    QVariantMap openIdDict;

    /// The web logins in flight, by serial, with whom each will tell.
    const std::map<QString, std::shared_ptr<TencentLoginDelegate>> &loginDict() const {
        return m_webLogins;
    }
    /// QQ's host as watched during a web login, and the watch's clock; null before the first.
    const TCReachability *reachHost() const { return m_networkWatch.reachHost(); }
    const platform::Timer &timer() const { return m_networkWatch.timer(); }

private:
    struct Operation;
    using LoginDelegate = std::shared_ptr<TencentLoginDelegate>;
    using Responder = std::function<void(APIResponse)>;

    LoginDelegate ordinaryLoginDelegate();
    bool startWebLogin(const QStringList &permissions, const QVariantMap &extraParams,
                       const LoginDelegate &loginDelegate);
    LoginDelegate endWebLogin(const QString &serial);
    void webLoginDidSucceed(const QString &serial);
    void webLoginDidFail(const std::optional<platform::Error> &error, const QString &serial);
    void fetchOpenId(int seq, const Text &encryToken, const LoginDelegate &loginDelegate);

    bool hasCredentials() const { return isSessionValid() && isOpenIdValid(); }
    APIBase &makeCall(const QString &method, Responder respond, bool relaysProgress = false);
    std::optional<int> start(const Operation &operation, const QVariantMap &params,
                             Responder observe);
    bool perform(const Operation &operation, const QVariantMap &params = {},
                 Responder observe = {});
    bool fetchUserInfo(bool forDelegate);

    TCUiKit &uiKit();
    void closeHeadPictureSoon();
    bool showDialog(const QString &name, const QString &title, Query pageFields, Query qzoneFields);
    bool showDialogPage(const QString &name, const QString &title, Query fields);
    bool dialogShouldLoad(const platform::RawUrl &url, bool mayCommand);

    Text m_appId;
    std::weak_ptr<TencentSessionDelegate> m_delegate;
    Text m_accessToken;
    Text m_openId;
    Text m_uin;
    Text m_encryToken;
    std::optional<QDateTime> m_expirationDate;

    /// Who waits for the QQ application's reply; the registry holds it only weakly.
    LoginDelegate m_handedOffLogin;
    /// Who waits for a web login, by its serial.
    std::map<QString, LoginDelegate> m_webLogins;
    NetworkWatch m_networkWatch;
    std::shared_ptr<TCLoginViewDelegate> m_loginViewDelegate;
    std::unique_ptr<TCLoginViewKit> m_loginViewKit;
    std::unique_ptr<APIBase> m_openIdCall;
    std::shared_ptr<TencentRequestDelegate> m_dialogLoginDelegate;

    /// The calls in flight, by sequence number.
    std::map<int, std::unique_ptr<APIBase>> m_apiRequests;
    std::shared_ptr<TencentRequest> m_request;

    std::shared_ptr<SetHeadImageDelegate> m_headImageDelegate;
    std::shared_ptr<TCWebViewKitDelegate> m_dialogDelegate;
    std::unique_ptr<TCUiKit> m_uiKit;
    platform::Timer m_closeTimer;
};

/// The login delegate of `incrAuthWithPermissions` and `reauthorizeWithPermissions`: it turns how
/// the login ends into the session's update or its failure.
struct TencentIncrAuthLogic : TencentLoginDelegate {
    explicit TencentIncrAuthLogic(QQOAuth *session);
    Q_DISABLE_COPY_MOVE(TencentIncrAuthLogic)
    ~TencentIncrAuthLogic() override = default;

    QPointer<QQOAuth> qqOAuth;
    /// Reported when the login succeeds. Only QQ's grant counts: a login that falls back to the
    /// web page clears it.
    std::optional<ReportAction> reportAction;
};

} // namespace qq
