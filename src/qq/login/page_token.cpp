#include "qq/login/page_token.h"

#include "platform/settings.h"
#include "platform/views/web_view.h"
#include "platform/views/window.h"
#include "qq/core/url_text.h"

namespace qq::TCWebViewLoadJs {
namespace {

QPointer<views::WebView> &webView() {
    static QPointer<views::WebView> view;
    return view;
}

} // namespace

void loadJS(const Text &appId, const Text &openId, const Text &key) {
    if (!appId || !openId || !key)
        return;
    const QString address = platform::serviceAddress("qq/qzone_pages", "/");
    const QString host = platform::RawUrl(address).host();
    const QString script =
        QString("if(!!window.localStorage){try{document.domain = %1;"
                "localStorage[%2] = encodeURIComponent(%3);}catch(e){}}")
            .arg(scriptLiteral(host), scriptLiteral(*openId + '_' + *appId), scriptLiteral(*key));

    clear();
    views::WebView *view = webView() = new views::WebView(&views::Window::shared());
    view->hide();
    // Before the load has finished there is no document whose storage could be written.
    view->didFinishLoad = [view, host, script] {
        if (sameIgnoringCase(view->url().host(), host))
            view->evaluate(script, [](const QVariant &) { clear(); });
        else
            clear();
    };
    view->didFailLoad = [](const platform::Error &) { clear(); };
    view->load({.url = address});
}

bool isLoading() {
    return !webView().isNull();
}

void clear() {
    delete webView();
}

} // namespace qq::TCWebViewLoadJs
