#include "qq/screens/web_view_kit.h"

#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/main_thread.h"
#include "platform/views/navigation_bar.h"
#include "qq/core/delegate.h"
#include "qq/core/tc_api_tool.h"
#include "qq/core/url_text.h"

namespace qq {

TCWebViewKit::TCWebViewKit()
    : m_pageDelegate(std::make_shared<TCWebViewControllerDelegate>(TCWebViewControllerDelegate{
          .didCloseWithLastError = std::bind_front(&TCWebViewKit::pageDidClose, this),
          .didFailLoadWithError = std::bind_front(&TCWebViewKit::pageDidFail, this),
          .shouldStartLoad = std::bind_front(&TCWebViewKit::pageShouldLoad, this)})) {}

TCWebViewKit::TCWebViewKit(QString url, Text title, Delegate delegate) : TCWebViewKit() {
    m_requestUrl = std::move(url);
    m_webTitle = std::move(title);
    m_delegate = std::move(delegate);
}

void TCWebViewKit::openWithUrl(const QString &url, const Text &title, Delegate delegate) {
    m_requestUrl = url;
    m_webTitle = title;
    m_delegate = std::move(delegate);
    open();
}

void TCWebViewKit::open() {
    const QString url = m_requestUrl;
    auto navigation = std::make_unique<TCWebNavigationController>(
        getViewControllerWithUrl(url, m_webTitle, m_delegate));
    m_navigation = navigation.get();
    m_window = std::make_unique<ScreenWindow>(std::move(navigation), [this](auto orientation) {
        return ask(true, m_delegate, &TCWebViewKitDelegate::allowsOrientation, orientation);
    });
    views::NavigationBar *bar = m_page->navigationBar();
    bar->setLeftItem(bar->textItem("关闭", this, [this] { onClickClose(); }));
    setNavigationBarHidden(isLocalPage(platform::RawUrl(url)), false);
    m_window->slideIn();
}

void TCWebViewKit::loadReqURL(const QString &url, const Text &title, Delegate delegate) {
    if (!m_page || m_isClosing) {
        openWithUrl(url, title, std::move(delegate));
        return;
    }
    m_requestUrl = url;
    m_webTitle = title;
    m_delegate = std::move(delegate);
    m_page->delegate = m_pageDelegate;
    m_page->loadReqURL(url, title);
}

std::unique_ptr<TCWebViewController>
TCWebViewKit::getViewControllerWithUrl(const QString &url, const Text &title, Delegate delegate) {
    if (m_page)
        m_page->delegate.reset();
    dropPage();
    m_requestUrl = url;
    m_webTitle = title;
    m_delegate = std::move(delegate);
    auto page = std::make_unique<TCWebViewController>();
    page->delegate = m_pageDelegate;
    page->loadReqURL(url, title);
    m_page = page.get();
    return page;
}

void TCWebViewKit::doClose() {
    if (m_window && !std::exchange(m_isClosing, true))
        m_window->slideOut([this] { closeWindow(); });
}

void TCWebViewKit::doCloseWithNotAnimation() {
    if (!m_isClosing)
        closeWindow();
}

void TCWebViewKit::closeWindow() {
    if (!m_window)
        return;
    // The page outlives its window by a moment, and reports the close unless it has already.
    TCWebViewController *page = m_page;
    dropPage();
    m_outOfScreen.clear();
    page->doClose();
}

void TCWebViewKit::evaluateJavaScript(const QString &script) {
    if (TCWebViewController *page = m_page)
        platform::callLater(page, [page, script] { page->webView()->evaluate(script); });
}

void TCWebViewKit::setLeftNavigationBarButton(const QString &title, const QString &script) {
    if (m_page)
        m_page->navigationBar()->setLeftItem(scriptButton(title, script));
}

void TCWebViewKit::setRightNavigationBarButton(const QString &title, const QString &script) {
    if (m_page)
        m_page->navigationBar()->setRightItem(scriptButton(title, script));
}

void TCWebViewKit::setNavigationTitle(const QString &title) {
    if (m_page)
        m_page->navigationBar()->setTitle(title);
}

void TCWebViewKit::setNavigationBarHidden(bool hidden, bool animated) {
    if (m_navigation)
        m_navigation->setNavigationBarHidden(hidden, animated);
}

void TCWebViewKit::MoveOtherWindowOutOfFrame() {
    for (QWidget *layer : TcApiTool::windowsOutOfScreen()) {
        if (!m_outOfScreen.contains(layer))
            m_outOfScreen.append(layer);
    }
    TcApiTool::MoveAllWindowOutOfScreen(windowsArray(), true);
}

void TCWebViewKit::MoveOhterWindowIntoFrame(bool animated) {
    TcApiTool::MoveAllWindowIntoScreen(windowsArray(), animated);
    m_outOfScreen.clear();
}

QList<QWidget *> TCWebViewKit::windowsArray() const {
    QList<QWidget *> layers;
    if (m_window)
        layers.append(m_window->layer());
    for (QWidget *layer : m_outOfScreen) {
        if (layer)
            layers.append(layer);
    }
    return layers;
}

void TCWebViewKit::dropPage() {
    m_window.reset();
    m_page = nullptr;
    m_navigation = nullptr;
    m_isClosing = false;
}

void TCWebViewKit::onClickClose() {
    if (m_page)
        m_page->doClose();
}

void TCWebViewKit::pageDidClose(const std::optional<platform::Error> &error) {
    // First, so that a page which the delegate opens is not the one that closes.
    doClose();
    tell(m_delegate, &TCWebViewKitDelegate::didFinishedWithError, error);
}

void TCWebViewKit::pageDidFail(const platform::Error &error) {
    tell(m_delegate,
         platform::isUrlError(error, platform::UrlError::Cancelled)
             ? &TCWebViewKitDelegate::didLoadWithContentError
             : &TCWebViewKitDelegate::didLoadWithNetworkError,
         error);
}

bool TCWebViewKit::pageShouldLoad(const platform::RawUrl &url, bool mayCommand) {
    if (!sameIgnoringCase(url.scheme(), "TCWebViewKit"))
        return ask(true, m_delegate, &TCWebViewKitDelegate::shouldStartLoad, url, mayCommand);
    if (mayCommand)
        performPageCall(url.host().replace('-', ':'), pathComponents(url));
    return false;
}

void TCWebViewKit::performPageCall(const QString &operation, const QStringList &arguments) {
    const QString first = arguments.value(0);
    const QString second = arguments.value(1);
    const auto is = [&](const char *name) { return sameIgnoringCase(operation, name); };
    if (is("setLeftNavigationBarButton:bindingJS:"))
        setLeftNavigationBarButton(first, second);
    else if (is("setRightNavigationBarButton:bindingJS:"))
        setRightNavigationBarButton(first, second);
    else if (is("setNavigationTitle:"))
        setNavigationTitle(first);
    else if (is("setNavigationBarHidden:animated:"))
        setNavigationBarHidden(platform::boolOf(first), platform::boolOf(second));
    else if (is("doClose"))
        doClose();
    else if (is("doCloseWithNotAnimation"))
        doCloseWithNotAnimation();
    else if (is("closeWindow"))
        closeWindow();
    else if (is("onClickClose"))
        onClickClose();
}

QWidget *TCWebViewKit::scriptButton(const QString &title, const QString &script) {
    views::Button *button = m_page->navigationBar()->textItem(
        title, this, [this, script] { evaluateJavaScript(script); });
    if (title == "完成")
        button->setFont(views::boldFont(16));
    return button;
}

QRect TCWebViewKit::screenRectOrientationIndependent() {
    const QSize size = platform::screenSize();
    return {0, 0, std::min(size.width(), size.height()), std::max(size.width(), size.height())};
}

} // namespace qq
