#include "app/screens/web_view_controller.h"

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

void WebViewController::viewForIPhone() {
    navigationBar()->setRightItem(NavigationBar::pictureItem(
        platform::Picture::named("上一页.png"), "上一页", this, [this] { m_webView->goBack(); }));

    m_webView = add<WebView>(view(), screenBounds().adjusted(0, kBarHeight, 0, 0));
    m_webView->didStartLoad = [this] {
        ProgressHUD::showHUDAddedTo(view(), true)->setLabelText("Loading...");
        // A forum that never answers must not keep the user here.
        navigationBar()->raise();
    };
    m_webView->didFinishLoad = [this] {
        m_webView->evaluate(kScalePageToFit);
        ProgressHUD::hideHUDForView(view(), true);
    };
    m_webView->didFailLoad = [this](const platform::Error &) {
        ProgressHUD::hideHUDForView(view(), true);
    };
    m_webView->load({.url = platform::serviceAddress("app/forum", "/forum.php/")});
}

} // namespace app
