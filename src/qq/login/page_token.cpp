#include "qq/login/page_token.h"

#include "platform/settings.h"
#include "platform/views/web_view.h"
#include "platform/views/window.h"
#include "qq/core/url_text.h"

namespace qq {

TCWebViewLoadJs &TCWebViewLoadJs::getInstance() {
    static auto *instance = new TCWebViewLoadJs;
    return *instance;
}

// Whoever holds the instance keeps it: it is emptied, not destroyed.
void TCWebViewLoadJs::clear() {
    TCWebViewLoadJs &shared = getInstance();
    shared.discardWebView();
    shared.m_appId.reset();
    shared.m_openId.reset();
    shared.m_key.reset();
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
