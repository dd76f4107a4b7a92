#pragma once

#include "platform/clock.h"
#include "qq/core/open_api_utility.h"
#include "qq/screens/web_view_kit.h"
#include "qq/share/message.h"
#include "qq/share/upload.h"
#include "qq/share/web_share_address.h"

namespace qq {

/// Shows a share as a web page when the QQ application cannot take it. The result comes back like
/// QQ's own, as a URL for `QQShareClient::handleOpenURL`. Main thread.
class QQWebViewKit {
public:
    static QQWebViewKit &instance();

    /// The plain page, which the sender falls back on. It ends by going to the callback address.
    QQApiSendResult openWebQQShare(const QQApiMessage &message);
    /// The richer page. It has pictures uploaded and states its result through "openjsbridge://"
    /// addresses, and closing it opens the callback address.
    QQApiSendResult openSDKWebQQShare(const QQApiMessage &message);

    /// Stops the timer, then shows the last page again, in a new window.
    void openWebKit();
    /// Forgets how the last page ended, and ends its upload.
    void reset();

    // The steps of the two entries, each callable alone. A setter fills `param` only when it
    // succeeds; an address adds its page's own keys to `param`, and has all of it as its query.

    static QQApiSendResult setShareParam(const QQApiMessage &message, Query &param);
    static QQApiSendResult setSDKWebShareParam(const QQApiMessage &message, Query &param);
    static QString shareToQZone(const QQApiMessage &message, Query &param);
    static QString shareToFriend(const QQApiMessage &message, Query &param);
    static QString webShareToQZone(const QQApiMessage &message, Query &param);
    static QString webShareToFriend(const QQApiMessage &message, Query &param);
    /// Readies the picture that the richer page will ask to have uploaded.
    static void setUploadImageData(const QQApiMessage &message);

    // The richer page's bridge: "openjsbridge://COMMAND?…".

    void handleOpenJSBridge(const platform::RawUrl &url);
    /// The decoded values of the bridge URL's query; of a name given twice, the last.
    static Query parseJSURLParamter(const platform::RawUrl &url);
    void doUploadImage(const platform::RawUrl &url);
    static void doUpdateSDKsWebShareEnableConfig(const platform::RawUrl &url);
    void doUpdateShareResult(const platform::RawUrl &url);
    /// Hands an upload's result to the page; nothing without one.
    void onQQOpenUploadResult(const QVariantMap &result);
    void returnResultToJs(const std::optional<QVariantMap> &result);
    /// Runs the script in the page, later, on the main thread.
    void executeJsScript(const QString &script);

    TCWebViewKit &webViewKit() { return m_webViewKit; }
    /// A timer for the kit's owner. Nothing here starts it.
    platform::Timer &timer() { return m_timer; }

    /// An object or an array. Text that is none gives nothing, and a line in the log.
    static std::optional<QVariant> JSONValue(const Text &text);

    /// The callback of a page, and the share response in it.
    static bool canHanleOpenUrlFromSafari(const platform::RawUrl &url) {
        return qq::canHanleOpenUrlFromSafari(url);
    }
    static std::optional<QQApiMessage> messageWithSafariUrl(const platform::RawUrl &url) {
        return qq::messageWithSafariUrl(url);
    }
    static Query dictionaryByParseUrlFromSeparator(const QString &url, const QString &separator) {
        return qq::dictionaryByParseUrlFromSeparator(url, separator);
    }
    static bool isNewQQBrowserInstall() { return QQOpenApiUtility::isNewQQBrowserInstall(); }
    static bool isOldQQBrowserInstall() { return QQOpenApiUtility::isOldQQBrowserInstall(); }

private:
    QQWebViewKit();

    bool shouldStartLoad(const platform::RawUrl &url, bool mayCommand);
    bool letCallbackOut(const platform::RawUrl &url, bool mayCommand);
    void didFinish();

    TCWebViewKit m_webViewKit;
    const std::shared_ptr<TCWebViewKitDelegate> m_plainPageDelegate;
    const std::shared_ptr<TCWebViewKitDelegate> m_pageDelegate;
    const std::shared_ptr<QQOpenUploadDelegate> m_uploadDelegate;
    platform::HttpTask m_pictureFetch;
    platform::Timer m_timer;
    bool m_isComplete = false;
    int m_ret = 0;
    /// The page's callback has been opened.
    bool m_isClosed = false;
};

} // namespace qq
