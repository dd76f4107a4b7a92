#pragma once

#include "qq/core/open_api_utility.h"
#include "qq/core/url_text.h"
#include "qq/login/login_result.h"
#include "qq/screens/web_view_kit.h"

namespace qq {

/// A login may be reported more than once, always with its serial. Each may destroy the kit.
struct TCLoginViewDelegate {
    std::function<void(const QString &serial)> didSucceedLogin;
    /// No error means that the user gave up or refused.
    std::function<void(const std::optional<platform::Error> &, const QString &serial)>
        didFailuredWithError;
    std::function<bool(platform::Orientation)> allowsOrientation;
};

/// The login through QQ's web page. It watches where the page goes, and takes the token from the
/// address with which the page ends. Main thread.
class TCLoginViewKit : public TCWebViewKit {
public:
    struct Request {
        QString appId;
        /// A host, with or without a scheme; QQ's portal when absent.
        Text redirectURI;
        QStringList permissions;
        /// They replace the page's own fields of the same name.
        Query extraParams;
        QString serial;
        AuthMode authMode = AuthMode::Client;
    };

    explicit TCLoginViewKit(std::weak_ptr<TCLoginViewDelegate> loginDelegate);

    /// Forgets the last result and shows the page. False without an application id.
    bool open(Request request);
    /// Opens the page again for the stored values, with these fields in the place of the last.
    /// False without an application id.
    bool openWithExtraParams(const Query &extraParams = {});
    /// Stores the values, as `setAuthorData` does, and opens the page for them.
    bool openWithAppId(const QString &appId, const Text &redirectURI,
                       const QStringList &permissions);
    /// Starts the last request again in browser mode, whose token comes coded in a callback
    /// address. Despite its name, this login too goes on in the kit's window.
    void openWithSafari(const Query &extraParams = {});
    const LoginResult &result() const { return m_result; }

    /// The values of the next login: the browser mode's, unless `open` replaces them.
    void setAuthorData(const QString &appId, const Text &redirectURI,
                       const QStringList &permissions);
    /// Forgets the last result and its error page, and the next login's permissions and redirect.
    /// The delegate stays: it is the kit's for its life.
    void clearData();
    /// Forgets the token, the open id and the expiry of the last result.
    void cleanUp();

    /// Whether the URL is the callback of a browser-mode login.
    bool canHandleOpenURL(const platform::RawUrl &url) const;
    /// False, and nothing happens, unless it is the callback of a login that this kit started.
    bool handleOpenURL(const platform::RawUrl &url);

    /// The application's own address for the redirect host, to which a browser-mode login returns.
    QString getOwnBaseUrl() const;
    /// How a callback's fields are read: "a=1&b=%20" as {a: "1", b: " "}. Names stay as written, a
    /// second "=" ends a value, and an item without "=" is left out.
    static Query parseURLParams(const QString &text);
    static bool isNewQQBrowserInstall() { return QQOpenApiUtility::isNewQQBrowserInstall(); }
    static bool isOldQQBrowserInstall() { return QQOpenApiUtility::isOldQQBrowserInstall(); }
    /// `base`, "?" and the fields with their values escaped once; `base` alone without fields.
    static QString generateUrlString(const QString &base, const std::optional<Query> &params);

private:
    QString redirectHost() const;
    Query pageQuery(Query fields) const;
    void openPage(bool afterBrowserError);

    bool shouldStartLoad(const platform::RawUrl &url, bool mayCommand);
    void readRedirect(const QString &address);
    bool handOffToBrowser(const QString &address);
    void reportCallback(const Query &fields, const QString &tokenKey);
    void reportEnd(const std::optional<platform::Error> &error);
    void reportFailure(const std::optional<platform::Error> &error, QString serial);

    const std::weak_ptr<TCLoginViewDelegate> m_loginDelegate;
    const std::shared_ptr<TCWebViewKitDelegate> m_pageDelegate;
    Request m_request;
    LoginResult m_result;
    bool m_isUserCancel = false;
    Text m_errorUrl;
    /// The keys with which the tokens of browser-mode logins come back coded, by serial.
    Query m_tokenKeys;
};

} // namespace qq
