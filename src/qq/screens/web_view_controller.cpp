#include "qq/screens/web_view_controller.h"

#include "platform/data/text.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/views/image_view.h"
#include "platform/views/navigation_bar.h"
#include "qq/core/api_log.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"

namespace qq {
namespace {

using Delegate = TCWebViewControllerDelegate;
using platform::RawUrl;
using platform::UrlError;

constexpr int kMaxCancelledLoads = 5;
constexpr double kTimeoutSeconds = 30;
constexpr double kBarSlideSeconds = 0.2;

/// A bundle's pictures lie in a folder of its name; the client's own in "qq".
platform::Picture navigationBarPicture() {
    const QVariant entry =
        TcApiTool::getAppDefinePath()
            .value_or(QVariantMap())
            .value("NavigationBar", "QQClientResources.bundle/tencentSDKNavigationBar.png");
    Text name = platform::valueAs<QString>(entry);
    if (!name)
        return {};
    return platform::Picture::named(
        name->replace("QQClientResources.bundle", "qq").remove(".bundle"));
}

} // namespace

bool isLocalPage(const RawUrl &url) {
    return url.host() == "localhost" && url.path().endsWith("/local.html");
}

void TCWebViewController::loadReqURL(const QString &url, const Text &title) {
    m_url = url;
    m_site = isLocalPage(RawUrl(url)) ? platform::serviceAddress("qq/qzone_pages", "/") : url;
    m_title = title;
    m_error.reset();
    navigationBar()->setTitle(title.value_or(""));
    if (isViewLoaded())
        load();
}

void TCWebViewController::stopLoad() {
    webView()->stopLoading();
}

void TCWebViewController::doClose() {
    tell(std::exchange(delegate, {}), &Delegate::didCloseWithLastError, std::optional(m_error));
}

views::WebView *TCWebViewController::webView() {
    view();
    return m_webView;
}

void TCWebViewController::viewDidLoad() {
    m_webView = views::add<views::WebView>(view(), view()->rect());
    views::fillParent(m_webView);
    m_spinner = new views::Spinner(views::Spinner::Style::Gray, view());
    connect(view(), &views::View::resized, this,
            [this] { views::setCenter(m_spinner, QRectF(view()->rect()).center()); });

    // The page controls, the share page's bridge and the login's answer; the application's own
    // schemes, on which the pages call it back, count without being named.
    m_webView->commandSchemes = {"tcwebviewkit", "openjsbridge", "auth"};
    m_webView->shouldStartLoad = [this](const RawUrl &url, auto,
                                        const views::NavigationSource &source) {
        return shouldStartLoad(url, source);
    };
    m_webView->didStartLoad = [this] { m_spinner->startAnimating(); };
    m_webView->didFinishLoad = [this] { didFinishLoad(); };
    m_webView->didFailLoad = [this](const platform::Error &error) { didFailLoad(error); };
    load();
}

void TCWebViewController::viewDidDisappear(bool) {
    doClose();
}

void TCWebViewController::load() {
    if (const RawUrl url(m_url); isLocalPage(url)) {
        m_webView->loadHtml(platform::resourceData("data/qq/local.html").value_or(QByteArray()),
                            platform::serviceAddress("qq/qzone_pages", "/") + '?' +
                                url.query().value_or(""));
        return;
    }
    m_webView->load({.url = m_url, .headers = {{"Cache-Control", "no-cache"}}});
    m_timeout.start(kTimeoutSeconds, [this] { giveUpIfNothingCame(); });
}

bool TCWebViewController::shouldStartLoad(const RawUrl &url,
                                          const views::NavigationSource &source) {
    const QPointer self(this);
    const bool allowed =
        ask(true, delegate, &Delegate::shouldStartLoad, url, views::mayCommandFor(source, m_site));
    if (self && allowed && url.scheme().startsWith("http"))
        m_url = url.text();
    return allowed;
}

void TCWebViewController::didFinishLoad() {
    m_timeout.stop();
    m_spinner->stopAnimating();
    if (hasContent(m_title))
        return;
    // The view's own title would be the address, with its tokens, for a page that has none.
    m_webView->evaluate("document.title", [this](const QVariant &title) {
        if (navigationBar()->titleLabel()->text().isEmpty())
            navigationBar()->setTitle(title.toString());
    });
}

void TCWebViewController::didFailLoad(platform::Error error) {
    m_timeout.stop();
    if (std::exchange(m_timedOut, false))
        error = platform::urlError(UrlError::TimedOut);
    QQApiLog("webView FailLoadWithError: " + error.description());
    if (platform::isUrlError(error, UrlError::Cancelled) && ++m_retryCount < kMaxCancelledLoads) {
        load();
        return;
    }
    m_spinner->stopAnimating();
    m_error = error;
    tell(delegate, &Delegate::didFailLoadWithError, error);
}

// A page that is there and only waits for a slow picture can be used, and has not timed out.
void TCWebViewController::giveUpIfNothingCame() {
    m_webView->evaluate("location.protocol", [this](const QVariant &protocol) {
        if (m_webView->isLoading() && !protocol.toString().startsWith("http")) {
            m_timedOut = true;
            stopLoad();
        }
    });
}

TCWebNavigationController::TCWebNavigationController(std::unique_ptr<views::ViewController> page)
    : m_page(addChild(std::move(page))) {}

void TCWebNavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    m_barSlide.stop();
    m_barSlide =
        views::animate(this, {animated ? kBarSlideSeconds : 0},
                       [this, from = m_barShown, to = hidden ? 0.0 : 1.0](double progress) {
                           m_barShown = views::interpolate(from, to, progress);
                           arrange();
                       });
}

void TCWebNavigationController::viewDidLoad() {
    views::NavigationBar *bar = m_page->navigationBar();
    if (const platform::Picture picture = navigationBarPicture(); !picture.isNull()) {
        bar->setColors(views::kTintColor, Qt::white);
        auto *background = views::add<views::ImageView>(bar, bar->rect(), picture);
        views::fillParent(background);
        background->lower();
    }
    bar->setParent(view());
    m_page->view()->setParent(view());
    m_page->view()->show();
    connect(view(), &views::View::resized, this, &TCWebNavigationController::arrange);
    arrange();
}

void TCWebNavigationController::arrange() {
    const QSize size = view()->size();
    views::NavigationBar *bar = m_page->navigationBar();
    const int top = qRound(bar->height() * m_barShown);
    bar->setGeometry(0, top - bar->height(), size.width(), bar->height());
    bar->setVisible(top > 0);
    m_page->view()->setGeometry(0, top, size.width(), size.height() - top);
}

} // namespace qq
