#pragma once

#include "platform/data/raw_url.h"
#include "platform/views/web_view.h"
#include "share/platforms.h"

namespace share {

/// The framework's own login on a platform that has a web page for it: the share service's page
/// at the platform's OAuth address. The page ends the login by going to the platform's callback
/// path with the account in its query; only the service's own document may do so. Main thread.
class REZuzoviOauthController : public views::ViewController {
public:
    /// Presents the page from `presenter`, or else from the top screen, and calls `completion` once
    /// when the login ends. False, and nothing happens, without a screen to present from.
    static bool presentFor(const REZuzoviSnsPlatform &platform, views::ViewController *presenter,
                           share::Completion completion);

    REZuzoviOauthController(const REZuzoviSnsPlatform &platform, share::Completion completion);
    /// A page that goes before its login has ended ends it as cancelled.
    ~REZuzoviOauthController() override;

    /// Where the page starts, and the address whose path ends the login.
    QString authorizeAddress() const;
    QString callbackAddress() const;

    /// Closes the page; the login ends as cancelled.
    void cancel();

protected:
    void viewDidLoad() override;

private:
    bool shouldStartLoad(const platform::RawUrl &url, const views::NavigationSource &source);
    bool isCallback(const platform::RawUrl &url) const;
    void takeAccount(const platform::RawUrl &url);
    void finish(const REZuzoviResponseEntity &entity);

    const QString m_platformName;
    const QString m_oauthPath;
    const QString m_callbackPath;
    share::Completion m_completion;
    views::WebView *m_webView = nullptr;
};

} // namespace share
