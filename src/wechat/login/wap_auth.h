#pragma once

#include "platform/data/raw_url.h"
#include "platform/views/alert.h"
#include "wechat/messages.h"

namespace views {
class WebView;
}

namespace wechat {

/// A screen with one of the login pages. A page answers by going to a URL on the scheme that is the
/// app id; those are opened, and so come back to the application.
class WXUIWebViewControll : public views::ViewController {
public:
    explicit WXUIWebViewControll(QString appId) : m_appId(std::move(appId)) {}

    void refresh(const QString &url);
    /// The scheme on which the pages answer. Before the first page loads.
    void setAppId(QString appId) { m_appId = std::move(appId); }

protected:
    void viewDidLoad() override;

private:
    QString m_appId;
    views::WebView *m_webView = nullptr;
};

/// Logs in without WeChat, through its web pages: one checks the phone number, and the next a code
/// sent by SMS. That one ends in the same "oauth" URL as a login through WeChat. Main thread.
class WapAuthHandler {
public:
    static WapAuthHandler &shareWapAuthHandlerInstance();

    /// Ends a login that is running, without an answer, and presents the first page from
    /// `currentVC`, or from the top screen for null. `delegate` is told if the user gives up.
    /// False only if there is no screen to present from.
    bool beginWapAuth(const SendAuthReq &request, views::ViewController *currentVC,
                      const QString &appId, WeChatClientDelegate *delegate);

    /// Goes on to the second page if the URL is the first one's answer.
    bool handleWapOAuthOpenUrl(const platform::RawUrl &url);

    /// Closes the pages without an answer. False if no login was running.
    bool endWapAuth();

    /// Asks the user whether to give up.
    void cancelWapOAuth();
    /// The question's answer: the second button gives up, and tells the delegate so.
    void alertView(views::Alert *alert, int clickedButtonAtIndex);
    /// Closes the pages and tells nobody.
    void onCancelOAuthWebView();

    /// The button that does so.
    void onShowLeftBar();
    void onHiddenLeftBar();

    QString getMobileCheckUrl() const;
    /// The screen of the login that is running, or else the one that the next login presents,
    /// made now if it is not there. Once presented, it belongs to its presentation.
    WXUIWebViewControll *getWebViewController();

private:
    WapAuthHandler() = default;

    std::unique_ptr<WXUIWebViewControll> makePage(const QString &appId);
    void addCancelButton(WXUIWebViewControll *page);
    bool close(bool animated);
    void giveUp();

    /// Null unless a login is running.
    QPointer<WXUIWebViewControll> m_page;
    /// Made before a login, for the next one to present.
    std::unique_ptr<WXUIWebViewControll> m_nextPage;
    QPointer<views::Alert> m_question;
    QString m_appId;
    /// Tells the service that both pages belong to one login.
    quint32 m_uid = 0;
    SendAuthReq m_request;
    platform::Weak<WeChatClientDelegate> m_delegate;
};

} // namespace wechat
