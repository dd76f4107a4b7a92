#include "platform/net/url_opening.h"

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/main_thread.h"

#include <gio/gio.h>

#include <memory>

namespace platform {
namespace {

/// GIO is used because it passes a URL on as it is, which `QDesktopServices` cannot.
class Desktop : public UrlLauncher {
public:
    bool handles(const QString &scheme) override { return handler(scheme) != nullptr; }

    bool launch(const RawUrl &url) override {
        const Handler application = handler(url.scheme());
        if (!application) {
            log("quorbela: no application opens " + url.scheme() + ": addresses");
            return false;
        }
        QByteArray text = url.text().toUtf8();
        GList urls = {.data = text.data()};
        return g_app_info_launch_uris(application.get(), &urls, nullptr, nullptr);
    }

private:
    using Handler = std::unique_ptr<GAppInfo, decltype(&g_object_unref)>;

    static Handler handler(const QString &scheme) {
        return {g_app_info_get_default_for_uri_scheme(qUtf8Printable(scheme)), g_object_unref};
    }
};

UrlLauncher *g_launcher = nullptr;
IncomingUrlHandler g_incomingHandler;

UrlLauncher &launcher() {
    static Desktop desktop;
    return g_launcher ? *g_launcher : desktop;
}

bool isOwn(const RawUrl &url) {
    return mainBundle().urlSchemes().contains(url.scheme(), Qt::CaseInsensitive);
}

} // namespace

bool canOpenUrl(const RawUrl &url) {
    return !url.scheme().isEmpty() && (isOwn(url) || launcher().handles(url.scheme()));
}

bool openUrl(const RawUrl &url) {
    if (url.scheme().isEmpty())
        return false;
    if (!isOwn(url))
        return launcher().launch(url);
    callLater([url] { deliverUrl(url, mainBundle().identifier); });
    return true;
}

void setIncomingUrlHandler(IncomingUrlHandler handler) {
    g_incomingHandler = std::move(handler);
}

bool deliverUrl(const RawUrl &url, const QString &source) {
    // A copy, as the handler may replace itself.
    const IncomingUrlHandler handler = g_incomingHandler;
    return handler && handler(url, source);
}

void setUrlLauncher(UrlLauncher *launcher) {
    g_launcher = launcher;
}

} // namespace platform
