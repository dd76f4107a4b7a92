#include "qq/login/page_token.h"

#include "platform/settings.h"
#include "platform/views/web_view.h"
#include "platform/views/window.h"
#include "qq/core/url_text.h"

namespace qq {
namespace {

std::unique_ptr<TCWebViewLoadJs> &shared() {
    static auto *instance = new std::unique_ptr<TCWebViewLoadJs>;
    return *instance;
}

} // namespace

TCWebViewLoadJs &TCWebViewLoadJs::getInstance() {
    if (!shared())
        shared() = std::make_unique<TCWebViewLoadJs>();
    return *shared();
}

void TCWebViewLoadJs::clear() {
    shared().reset();
}

TCWebViewLoadJs::~TCWebViewLoadJs() {
    discardWebView();
}

void TCWebViewLoadJs::loadJS(const Text &appId, const Text &openId, const Text &key) {
    if (!appId || !openId || !key)
        return;
    m_appId = appId;
    m_openId = openId;
    m_key = key;
    const QString address = platform::serviceAddress("qq/qzone_pages", "/");
    const QString host = platform::RawUrl(address).host();
    const QString script = QString("if(!!window.localStorage){try{document.domain = %1;"
                                   "localStorage[%2] = encodeURIComponent(%3);}catch(e){}}")
                               .arg(scriptLiteral(host), scriptLiteral(*m_openId + '_' + *m_appId),
                                    scriptLiteral(*m_key));

    discardWebView();
    views::WebView *view = m_webView = new views::WebView(&views::Window::shared());
    view->hide();
    // Before the load has finished there is no document whose storage could be written.
    view->didFinishLoad = [this, view, host, script] {
        if (sameIgnoringCase(view->url().host(), host))
            view->evaluate(script, [this](const QVariant &) { discardWebView(); });
        else
            discardWebView();
    };
    view->didFailLoad = [this](const platform::Error &) { discardWebView(); };
    view->load({.url = address});
}

void TCWebViewLoadJs::discardWebView() {
    delete m_webView;
}

} // namespace qq
