#include "app/screens/web_view_controller.h"

#include "platform/net/http.h"
#include "platform/settings.h"
#include "ui/hud/progress_hud.h"
#include "webimage/cache/image_cache.h"

namespace app {

using namespace views;
using ui::ProgressHUD;

/// Shrinks a page that was laid out for a wider screen, so that all of its width shows.
constexpr char kScalePageToFit[] = R"({
    const style = document.documentElement.style;
    const width = document.scrollingElement.scrollWidth;
    if (!style.zoom && innerWidth > 0 && width > innerWidth)
        style.zoom = innerWidth / width;
})";

WebViewController::WebViewController() : ModalScreen("交流论坛", Closing::Animated) {}

WebViewController::~WebViewController() {
    // With the view go its callbacks, its page and any load that is running.
    delete m_webView;
    WebView::removeAllCachedResponses();
    webimage::ImageCache::sharedImageCache().dropMemCache();
}

void WebViewController::backToPage() {
    if (m_webView)
        m_webView->goBack();
}

void WebViewController::viewForIPhone() {
    navigationBar()->setRightItem(NavigationBar::pictureItem(
        platform::Picture::named("上一页.png"), "上一页", this, [this] { backToPage(); }));

    const QRectF page = screenBounds().adjusted(0, kBarHeight, 0, 0);
    m_webView = add<WebView>(view(), page);
    // The engine shows no page of its own for a failed load, and a white screen would look like
    // a forum that is still coming.
    m_failureLabel =
        add<Label>(view(), page.adjusted(20, 0, -20, 0), QString("论坛打不开，请检查网络后再试"),
                   TextStyle{views::font(15), Qt::gray, Qt::AlignCenter, 0});
    // Over a page that stays after a later failure, it must not take the page's taps.
    m_failureLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failureLabel->hide();
    m_webView->didStartLoad = [this] {
        m_failureLabel->hide();
        ProgressHUD::showHUDAddedTo(view(), true)->setLabelText("Loading...");
        // A forum that never answers must not keep the user here.
        navigationBar()->raise();
    };
    m_webView->didFinishLoad = [this] {
        m_webView->evaluate(kScalePageToFit);
        ProgressHUD::hideHUDForView(view(), true);
    };
    m_webView->didFailLoad = [this](const platform::Error &error) {
        ProgressHUD::hideHUDForView(view(), true);
        // A load that the user or the next load stopped leaves its page as it was.
        if (!platform::isUrlError(error, platform::UrlError::Cancelled))
            m_failureLabel->show();
    };
    m_webView->load({.url = platform::serviceAddress("app/forum", "/forum.php/")});
}

} // namespace app
