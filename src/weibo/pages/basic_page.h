#pragma once

#include "platform/views/view_controller.h"
#include "weibo/pages/web_view.h"
#include "weibo/transport/requests.h"

namespace weibo {

/// A Weibo page under a bar with a close button. Present it in a navigation controller.
class WBBasicWebViewController : public views::ViewController {
public:
    /// A page for a request answers the application exactly once.
    explicit WBBasicWebViewController(std::shared_ptr<WBBaseRequest> request);
    /// This one only shows the address.
    WBBasicWebViewController(const QString &url, const QString &title);

    const std::shared_ptr<WBBaseRequest> weiboRequest;
    const Text loadUrl;

    bool needResponse() const { return !loadUrl; }
    WBWebView *webView();

    void setNavigationBarTitle(const QString &title);
    void setNavigationBarTintColor(const QColor &color);
    void setNavigationBarTitleColor(const QColor &color);
    void setNavigationBarButtonColor(const QColor &color);

    /// Starts over if no page has been shown.
    void reload();
    virtual void closeBtnClicked();

    /// The page to load for `request`; this shell knows none, its kinds of page do. Nothing in
    /// the shell passes extra parameters.
    virtual std::optional<platform::HttpRequest>
    urlRequestFromWeiboClientRequest(const WBBaseRequest &request,
                                     const QVariantMap &extraParameters) const;
    /// Loads the page for `weiboRequest`.
    virtual void startWebViewRequest();
    /// Loads `loadUrl`, unchanged.
    void loadWebViewUrl();

protected:
    void viewDidLoad() override;

    /// Not asked once the page has finished. A command counts only where
    /// `views::mayCommandFor` allows it.
    virtual bool shouldStartLoad(const platform::RawUrl &, const views::NavigationSource &) {
        return true;
    }

    void load(const QString &address, const QVariantMap &params);
    /// What every page is told of the client and of `app`, whose key goes under `appKeyName`.
    static QVariantMap clientParameters(const std::optional<WeiboHostApp> &app,
                                        const QString &appKeyName);

    bool isFinished() const { return m_finished; }
    /// Dismisses the page and then calls `done`. Only the first call of these three counts.
    void finish(Completion done);
    void finishWithResponse(const std::shared_ptr<WBBaseResponse> &response);
    /// A cancellation names no request.
    void finishWithCancellation(const std::shared_ptr<WBBaseResponse> &response);

private:
    WBBasicWebViewController(std::shared_ptr<WBBaseRequest> request, Text url,
                             const QString &title);
    void start();

    views::Button *m_closeButton;
    WBWebView *m_webView = nullptr;
    bool m_finished = false;
};

} // namespace weibo
