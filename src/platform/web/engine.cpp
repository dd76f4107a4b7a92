#include "platform/web/engine.h"

#include <QLoggingCategory>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

namespace web {
namespace {

using platform::UrlError;

QString textOf(const QUrl &url) {
    if (url.isValid())
        return url.toString(QUrl::FullyEncoded);
    // Of a URL that QUrl rejects, only the error message still has the text.
    const QString mark = "source was \"";
    const QString message = url.errorString();
    const qsizetype start = message.indexOf(mark);
    return start < 0 ? QString() : message.mid(start + mark.size()).section('"', 0, 0);
}

NavigationType typeOf(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return NavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return NavigationType::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return NavigationType::Redirect;
    default:
        return NavigationType::Other;
    }
}

/// Empty for an address that has no origin of its own, such as a "data:" one.
QString originOf(const QUrl &url) {
    const QString scheme = url.scheme();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty())
        return {};
    return scheme + "://" + url.host() + ':' +
           QString::number(url.port(scheme == "http" ? 80 : 443));
}

UrlError errorOf(const QWebEngineLoadingInfo &info) {
    // The engine's own codes for a time-out, an unknown name and a machine that is offline.
    if (info.errorCode() == -7 || info.errorCode() == -118)
        return UrlError::TimedOut;
    if (info.errorCode() == -105 || info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain)
        return UrlError::CannotFindHost;
    if (info.errorCode() == -106)
        return UrlError::NotConnectedToInternet;
    if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
        return UrlError::CertificateUntrusted;
    if (info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain)
        return UrlError::CannotConnectToHost;
    return UrlError::Unknown;
}

class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {
        setUrlRequestInterceptor(new Interceptor(this));
        connect(this, &QWebEnginePage::loadingChanged, this, &FilteredPage::reportEnd);
        // There is only one window, so a link to a new one is followed in place.
        // The engine does not say which frame asked for the window, so the load is nobody's.
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](auto &request) {
            if (request.requestedUrl().scheme().startsWith("http")) {
                m_expected = Expected{.url = request.requestedUrl()};
                load(request.requestedUrl());
            }
        });
        connect(this, &QWebEnginePage::urlChanged, this, [this] { m_arriving.clear(); });
    }

    PageCallbacks callbacks;

    /// The next navigation of the main frame is the program's if it is this load.
    void loadOwn(const QWebEngineHttpRequest &request) {
        m_expected = Expected{.url = request.url(), .program = true};
        load(request);
    }
    void setOwnHtml(const QString &html, const QUrl &baseUrl) {
        m_expected = Expected{.program = true, .html = true};
        setHtml(html, baseUrl);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool mainFrame) override {
        const auto shouldNavigate = callbacks.shouldNavigate;
        const bool allowed = shouldNavigate && shouldNavigate(textOf(url), typeOf(type),
                                                              sourceOf(url, type, mainFrame));
        if (allowed && mainFrame)
            m_navigating = m_arriving = url;
        return allowed;
    }

    // A page's messages can quote its address, with the tokens in it.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override {}

private:
    NavigationSource sourceOf(const QUrl &url, NavigationType type, bool mainFrame) {
        // The engine does not say which origin a frame inside the page shows, and such a frame can
        // be anybody's.
        if (!mainFrame)
            return {};
        // Only the latest load is expected: it ends every earlier one, and so does its record, so
        // that a load the engine was never asked about cannot later lend its standing to another
        // navigation. A page's own navigation is never typed; a redirect is typed only when it
        // answers a load, and then the load has taken its record already.
        if (m_expected && type == NavigationTypeTyped &&
            (m_expected->html ? url.scheme() == "data" : m_expected->url == url)) {
            // Nor does the engine say which frame asked for a new window.
            return {.program = std::exchange(m_expected, std::nullopt)->program, .mainFrame = true};
        }
        // A server's redirect keeps the type of the navigation that it answers, which is typed
        // only for a load that the page did not start; it speaks for the address that redirects.
        if (type == NavigationTypeTyped)
            return {.mainFrame = true, .origin = originOf(m_navigating)};
        // While the page's own navigation is on its way, the engine does not say whether the next
        // one is the redirect of a server that the page sent the frame to or a new one of the page
        // itself. Either may speak only when both are of one origin.
        const QString shown = originOf(this->url());
        if (!m_arriving.isEmpty() && originOf(m_arriving) != shown)
            return {.mainFrame = true};
        return {.mainFrame = true, .origin = shown};
    }

    class Interceptor : public QWebEngineUrlRequestInterceptor {
    public:
        explicit Interceptor(FilteredPage *page)
            : QWebEngineUrlRequestInterceptor(page), m_page(page) {}

        void interceptRequest(QWebEngineUrlRequestInfo &request) override {
            const auto &intercept = m_page->callbacks.intercept;
            const auto headers = intercept ? intercept(request.requestUrl()) : std::nullopt;
            if (!headers)
                return request.block(true);
            for (const auto &[name, value] : *headers)
                request.setHttpHeader(name, value);
        }

    private:
        FilteredPage *m_page;
    };

    void reportEnd(const QWebEngineLoadingInfo &info) {
        constexpr int kAborted = -3;
        const auto loadEnded = callbacks.loadEnded;
        if (!loadEnded || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        // A page that came with a status of 404 has loaded all the same.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus || info.errorCode() > 0)
            loadEnded(LoadEnd::Finished, {});
        else if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
                 info.errorCode() == kAborted)
            loadEnded(LoadEnd::Stopped, UrlError::Cancelled);
        else
            loadEnded(LoadEnd::Failed, errorOf(info));
    }

    /// A load that the page did not ask for: the program's own, or one for a new window.
    struct Expected {
        QUrl url;
        bool program = false;
        /// Loaded as text, so the engine navigates to an address of its own making.
        bool html = false;
    };
    std::optional<Expected> m_expected;
    /// The address of the main frame's latest navigation, which a redirect comes from.
    QUrl m_navigating;
    /// The same, until the frame shows a page.
    QUrl m_arriving;
};

class ViewPage : public QWebEngineView, public Page {
public:
    ViewPage(QWebEngineProfile *profile, QWidget *parent)
        : QWebEngineView(parent), m_page(new FilteredPage(profile, this)) {
        setPage(m_page);
        setContextMenuPolicy(Qt::NoContextMenu);
    }

    QWidget *widget() override { return this; }
    void setCallbacks(PageCallbacks callbacks) override {
        m_page->callbacks = std::move(callbacks);
    }

    void load(const QUrl &url, const Headers &headers, const QByteArray &body) override {
        QWebEngineHttpRequest request(url, body.isEmpty() ? QWebEngineHttpRequest::Get
                                                          : QWebEngineHttpRequest::Post);
        if (!body.isEmpty()) {
            request.setPostData(body);
            request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        }
        for (const auto &[name, value] : headers)
            request.setHeader(name, value);
        m_page->loadOwn(request);
    }

    void loadHtml(const QString &html, const QUrl &baseUrl) override {
        m_page->setOwnHtml(html, baseUrl);
    }
    void reload() override { m_page->triggerAction(QWebEnginePage::Reload); }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    void goBack() override { m_page->history()->back(); }
    QUrl url() const override { return m_page->url(); }
    QString title() const override { return m_page->title(); }

    void evaluate(const QString &script, std::function<void(const QVariant &)> done) override {
        m_page->runJavaScript(script, done);
    }

    void scrollTo(const QPointF &position) override {
        m_page->runJavaScript(QString("scrollTo(%1, %2)").arg(position.x()).arg(position.y()), 1);
    }

    QPointF scrollPosition() const override { return m_page->scrollPosition(); }
    void setTransparent() override { m_page->setBackgroundColor(Qt::transparent); }

private:
    FilteredPage *m_page;
};

class ProfileEngine : public Engine {
public:
    explicit ProfileEngine(const EngineOptions &options) : m_profile("quorbela") {
        m_profile.setPersistentStoragePath(options.storagePath);
        m_profile.setCachePath(options.cachePath);
        // On the disk the cache would keep addresses that carry tokens; cookies are the caller's.
        m_profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_profile.setHttpUserAgent(m_profile.httpUserAgent() + " Mobile");

        QWebEngineSettings &settings = *m_profile.settings();
        settings.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        settings.setAttribute(QWebEngineSettings::ShowScrollBars, false);
        // Only so does a script's navigation reach the filter, which never lets it out by itself.
        settings.setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);

        QWebEngineCookieStore *cookies = m_profile.cookieStore();
        QObject::connect(cookies, &QWebEngineCookieStore::cookieAdded, options.cookieAdded);
        QObject::connect(cookies, &QWebEngineCookieStore::cookieRemoved, options.cookieRemoved);
    }

    Page *createPage(QWidget *parent) override { return new ViewPage(&m_profile, parent); }

    void setCookie(const QNetworkCookie &cookie) override {
        m_profile.cookieStore()->setCookie(forEngine(cookie), originOf(cookie));
    }

    void deleteCookie(const QNetworkCookie &cookie) override {
        m_profile.cookieStore()->deleteCookie(cookie, originOf(cookie));
    }

    void clearCache() override { m_profile.clearHttpCache(); }

private:
    static QUrl originOf(const QNetworkCookie &cookie) {
        const QString host = cookie.domain().mid(cookie.domain().startsWith('.') ? 1 : 0);
        return QUrl((cookie.isSecure() ? "https://" : "http://") + host + cookie.path());
    }

    /// A cookie that names its domain is also sent to the subdomains, which one for a host must
    /// not.
    static QNetworkCookie forEngine(QNetworkCookie cookie) {
        if (!cookie.domain().startsWith('.'))
            cookie.setDomain({});
        return cookie;
    }

    QWebEngineProfile m_profile;
};

} // namespace
} // namespace web

extern "C" web::Engine *createWebEngine(const web::EngineOptions &options) {
    // The engine refuses to start as root with its sandbox on. For everyone else it stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Phone-sized pages need no graphics card.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                              " --disable-gpu --disable-background-networking");
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
    return new web::ProfileEngine(options);
}
