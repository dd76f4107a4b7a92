#pragma once

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/views/label.h"
#include "platform/views/web_view.h"
#include "weibo/controls/basic_button.h"
#include "weibo/pages/progress_view.h"

namespace weibo {

/// Covers a page that could not be loaded, and offers to try again.
class WBWebViewErrorView : public views::View {
public:
    explicit WBWebViewErrorView(QWidget *parent = nullptr);

    views::ImageView *const imageView;
    views::Label *const descriptionLabel;
    views::Button *const retryButton;

    /// It says the same whatever went wrong.
    void showError();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
};

/// A web page with a progress bar along its top, and an error page.
class WBWebView : public views::View {
public:
    /// All are optional.
    struct Delegate {
        std::function<bool(const platform::RawUrl &, views::WebView::NavigationType,
                           const views::NavigationSource &)>
            shouldStartLoad;
        std::function<void()> didStartLoad;
        std::function<void()> didFinishLoad;
        std::function<void(const platform::Error &)> didFailLoad;
        std::function<void()> didPressErrorViewReloadButton;
    };

    explicit WBWebView(QWidget *parent = nullptr);

    Delegate delegate;
    views::WebView *const internalWebView = new views::WebView(this);
    WBWebViewErrorView *const errorView = new WBWebViewErrorView(this);
    WBWebViewProgressView *const progressView = new WBWebViewProgressView(this);

    void loadRequest(const platform::HttpRequest &request);
    void loadHTMLString(const QString &html, const QString &baseUrl = {});
    /// Loads the current request again.
    void reload();
    /// The address of the page that is shown, or, while none is, of the one last asked for:
    /// a load that failed before anything came shows nothing. Empty before the first.
    platform::RawUrl request() const;

    /// What the error page's retry button does: it asks the delegate to load the page again.
    void errorViewRetryButtonPressed();
    /// Whether the device is held sideways.
    static bool isLandscape() { return platform::isLandscape(platform::orientation()); }

    /// The bar is a timed guess: quickly to 0.8, and then slowly to 0.9.
    void startProgress();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void finishProgress();
    void showFailure();

    platform::Timer m_hideTimer;
    std::optional<platform::HttpRequest> m_asked;
};

} // namespace weibo
