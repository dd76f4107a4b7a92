#pragma once

#include "platform/clock.h"
#include "platform/views/spinner.h"
#include "platform/views/view_controller.h"
#include "platform/views/web_view.h"
#include "qq/core/values.h"

namespace qq {

/// The address, before its query, that stands for the client's own dialog page.
inline const QString kLocalPageAddress =
    QStringLiteral("file://localhost/QQClientResources.bundle/local.html");

bool isLocalPage(const platform::RawUrl &url);

struct TCWebViewControllerDelegate {
    std::function<void(const std::optional<platform::Error> &)> didCloseWithLastError;
    std::function<void(const platform::Error &)> didFailLoadWithError;
    /// `mayCommand` says whether the page that asks may give the window its commands.
    std::function<bool(const platform::RawUrl &, bool mayCommand)> shouldStartLoad;
};

/// A web page with a spinner. A load that is cancelled is tried four more times.
class TCWebViewController : public views::ViewController {
public:
    /// Loads `url` once there is a view. Without a title the page's own is shown.
    void loadReqURL(const QString &url, const Text &title);
    void stopLoad();
    /// Reports the close, and forgets the delegate. Disappearing does the same.
    void doClose();

    views::WebView *webView();

    std::weak_ptr<TCWebViewControllerDelegate> delegate;

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    void load();
    bool shouldStartLoad(const platform::RawUrl &url, const views::NavigationSource &source);
    void didFinishLoad();
    void didFailLoad(platform::Error error);
    void giveUpIfNothingCame();

    views::WebView *m_webView = nullptr;
    views::Spinner *m_spinner = nullptr;
    QString m_url;
    /// Only a page of this site, which is the one the window was opened for, commands it.
    QString m_site;
    Text m_title;
    std::optional<platform::Error> m_error;
    int m_retryCount = 0;
    platform::Timer m_timeout;
    bool m_timedOut = false;
};

/// One page under its navigation bar, whose picture the application can replace through the entry
/// "NavigationBar" of its "tencentSDKResource".
class TCWebNavigationController : public views::ViewController {
public:
    explicit TCWebNavigationController(std::unique_ptr<views::ViewController> page);

    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    void viewDidLoad() override;

private:
    void arrange();

    views::ViewController *m_page;
    /// How much of the bar is on the screen, from 0 to 1.
    double m_barShown = 1;
    views::Animation m_barSlide;
};

} // namespace qq
