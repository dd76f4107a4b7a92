#include "platform/net/url_opening.h"

#include "platform/application/bundle.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/modules/desktop.h"
#include "platform/net/scheme_handlers.h"

#include <QFile>

namespace platform {
namespace {

/// The desktop's own records answer which application a scheme has, and that entry is launched
/// through GIO, loaded then, because it passes a URL on as it is, which `QDesktopServices` cannot.
/// Asking GIO for the scheme's application instead could start another one, or one where the
/// answer was none.
class Desktop : public UrlLauncher {
public:
    bool handles(const QString &scheme) override { return m_handlers.handler(scheme).has_value(); }

    bool launch(const RawUrl &url) override {
        const std::optional<SchemeHandlers::Application> application =
            m_handlers.application(url.scheme());
        if (!application) {
            log("quorbela: no application opens " + url.scheme() + ": addresses");
            return false;
        }
        const desktop::LaunchEntry launchEntry = desktopLaunchEntry();
        if (!launchEntry)
            return false;
        switch (launchEntry(QFile::encodeName(application->path).constData(),
                            url.text().toUtf8().constData(),
                            SchemeHandlers::searchPath().join(':').constData())) {
        case desktop::Launch::Started:
            return true;
        case desktop::Launch::NotAnApplication:
            log("quorbela: " + application->path + " is no application that can be started");
            return false;
        case desktop::Launch::Failed:
            return false;
        }
        return false;
    }

private:
    SchemeHandlers m_handlers;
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
