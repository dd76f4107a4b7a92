#include "platform/web/engine.h"

#include "platform/quiet_warnings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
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

/// Where a navigation of the main frame that the page may not make is sent instead. Its handler
/// ends it there, so that the page stays as it was.
constexpr char kRefusedScheme[] = "quorbela-refused";

/// Loads nothing. The engine says who started a request only to a scheme that has a handler, so
/// the schemes that pages command through get this one.
class CommandSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override {
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
    }

    void handle(QWebEngineProfile &profile, const QString &scheme) {
        const QByteArray name = scheme.toLower().toUtf8();
        if (name.isEmpty() || name.startsWith("http") || profile.urlSchemeHandler(name))
            return;
        // Schemes can be registered only before the engine starts, and these come later; the
        // engine warns of that, and handles them all the same.
        const platform::QuietWarnings quiet;
        profile.installUrlSchemeHandler(name, this);
    }
};

bool isHttp(const QUrl &url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

/// The script that says which windows the main frame's document asks for, with "%1" where its
/// secret goes.
QString windowWatcher() {
    QFile file(":/web/window_watcher.js");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the web module lacks its window watcher");
    return QString::fromUtf8(file.readAll());
}

/// A window that the main frame's document asked for.
struct Announced {
    QUrl url;
    /// "scheme://host:port" of that document, empty where it has no origin of its own.
    QString origin;
    QDeadlineTimer expires;
};

class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(QWebEngineProfile *profile, CommandSchemeHandler *handler, QObject *parent)
        : QWebEnginePage(profile, parent), m_handler(handler) {
        setUrlRequestInterceptor(new Interceptor(this));
        connect(this, &QWebEnginePage::loadingChanged, this, &FilteredPage::reportEnd);
        watchWindows();
        connect(this, &QWebEnginePage::newWindowRequested, this, &FilteredPage::openInPlace);
        // A navigation that has shown a page, or has come to nothing, is no longer what a
        // server's redirect answers.
        connect(this, &QWebEnginePage::urlChanged, this, [this] { m_navigating.reset(); });
    }

    PageCallbacks callbacks;

    void takeCommandsThrough(const QStringList &schemes) {
        for (const QString &scheme : schemes)
            m_handler->handle(*profile(), scheme);
    }

    /// The next navigation of the main frame is the program's if it is this load.
    void loadOwn(const QWebEngineHttpRequest &request) {
        m_expected = Expected{.url = request.url()};
        load(request);
    }
    void setOwnHtml(const QString &html, const QUrl &baseUrl) {
        m_expected = Expected{.html = true};
        setHtml(html, baseUrl);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool mainFrame) override {
        // The engine does not say which origin a frame inside the page shows, and such a frame can
        // be anybody's.
        if (!mainFrame)
            return ask(url, type, {});
        // Only once the request is made does the engine say who started it, and the question waits
        // until then.
        if (url.scheme() == kRefusedScheme)
            return true;
        if (isHttp(url) || profile()->urlSchemeHandler(url.scheme().toUtf8())) {
            m_asking = Asking{.url = url, .type = type};
            return true;
        }
        // Of any other address nothing says who started it, so it commands nothing; only the
        // program's own text is the program's.
        const bool own =
            m_expected && m_expected->html && type == NavigationTypeTyped && url.scheme() == "data";
        if (own)
            m_expected.reset();
        // Whatever the main frame was on its way to, it goes no further.
        m_navigating.reset();
        return ask(url, type, {.program = own, .mainFrame = true});
    }

    // A page's messages can quote its address, with the tokens in it, so they are not shown.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override {
        if (!message.startsWith(m_secret))
            return;
        const QStringList words = message.mid(m_secret.size()).split(' ');
        if (words.size() != 2)
            return;
        // The engine asks for the window at once, and only a word said just before speaks for it.
        // The gap lies between two of the engine's own events, which come in the machine's time
        // whatever a test does to the program's clock, so the machine's clock measures it.
        constexpr int kMilliseconds = 2000;
        m_announced.removeIf([](const Announced &window) { return window.expires.hasExpired(); });
        m_announced.append({.url = QUrl(words[1]),
                            .origin = originOf(QUrl(words[0])),
                            .expires = QDeadlineTimer(kMilliseconds)});
    }

private:
    void watchWindows() {
        m_secret = QString::number(QRandomGenerator::system()->generate64(), 36) +
                   QString::number(QRandomGenerator::system()->generate64(), 36) + ' ';
        QWebEngineScript watcher;
        watcher.setName("windows");
        watcher.setSourceCode(windowWatcher().arg(m_secret.trimmed()));
        watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watcher.setWorldId(QWebEngineScript::MainWorld);
        watcher.setRunsOnSubFrames(false);
        scripts().insert(watcher);
    }

    /// There is only one window, so a window that the main frame's document asks for on a user's
    /// gesture opens in place, as that document's own navigation; any other opens nothing, lest a
    /// frame of anybody's put a page of its own in the place of this one.
    void openInPlace(QWebEngineNewWindowRequest &request) {
        const QUrl url = request.requestedUrl();
        // Each word is for the next window only.
        const QList<Announced> announced = std::exchange(m_announced, {});
        const auto word =
            std::find_if(announced.begin(), announced.end(), [&url](const Announced &window) {
                return window.url == url && !window.expires.hasExpired();
            });
        if (word == announced.end())
            return;
        // In place, a script's address would run in whatever the page shows, and the engine keeps
        // a page from showing a "data:" address that another page sends it to.
        static const QStringList kNotInPlace = {"javascript", "about", "data"};
        if (!request.isUserInitiated() || kNotInPlace.contains(url.scheme()))
            return;
        m_expected = Expected{.url = url, .openedBy = word->origin};
        load(url);
    }

    bool ask(const QUrl &url, NavigationType type, const NavigationSource &source) const {
        const auto shouldNavigate = callbacks.shouldNavigate;
        return shouldNavigate && shouldNavigate(textOf(url), typeOf(type), source);
    }

    /// Asked as the request of a navigation of the main frame is made: false to refuse it.
    bool askForMainFrame(const QWebEngineUrlRequestInfo &request) {
        const QUrl url = request.requestUrl();
        // A request numbers its types as a navigation does, but keeps the first one's through a
        // server's redirect.
        const NavigationType type = m_asking && m_asking->url == url
                                        ? m_asking->type
                                        : NavigationType(request.navigationType());
        m_asking.reset();
        const NavigationSource source = sourceOf(request, type);
        const bool allowed = ask(url, type, source);
        // A refused request ends its navigation, and so does one of a command scheme, whose
        // handler loads nothing: neither is in flight for a redirect to go on with.
        if (allowed && isHttp(url))
            m_navigating = Navigating{.url = url,
                                      .initiator = request.initiator(),
                                      .type = request.navigationType(),
                                      .source = source};
        else
            m_navigating.reset();
        return allowed;
    }

    /// Who started the navigation that this request is part of: settled at its first request, and
    /// carried through every redirect of it.
    NavigationSource sourceOf(const QWebEngineUrlRequestInfo &request, NavigationType type) {
        // Only a redirect on the way of a navigation that has shown nothing yet is a server's, and
        // its request keeps the initiator and the type of the navigation's first one. The engine
        // calls a script's navigation as its document loads a redirect too, and it is a
        // navigation of its own: its request has the type of a redirect, which no server's
        // redirect of the program's load, a link, a form or a window opened in place has; and a
        // document without an origin names no initiator, as the program does not either.
        if (type == NavigationTypeRedirect && m_navigating &&
            m_navigating->initiator == request.initiator() &&
            m_navigating->type == request.navigationType())
            return redirected(m_navigating->source, m_navigating->url);
        const QUrl url = request.requestUrl();
        const bool named = request.initiator().isValid() && !request.initiator().isEmpty();
        // Only the latest load is expected: it ends every earlier one, and so does its record, so
        // that a load the engine was never asked about cannot later lend its standing to another
        // navigation.
        if (!named && m_expected && !m_expected->html && type == NavigationTypeTyped &&
            m_expected->url == url) {
            const std::optional<QString> openedBy =
                std::exchange(m_expected, std::nullopt)->openedBy;
            if (openedBy)
                return {.mainFrame = true, .origin = *openedBy};
            return startedBy(true, {});
        }
        return startedBy(false, request.initiator());
    }

    class Interceptor : public QWebEngineUrlRequestInterceptor {
    public:
        explicit Interceptor(FilteredPage *page)
            : QWebEngineUrlRequestInterceptor(page), m_page(page) {}

        void interceptRequest(QWebEngineUrlRequestInfo &request) override {
            const QUrl url = request.requestUrl();
            if (request.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
                if (url.scheme() == kRefusedScheme || url.scheme() == "data")
                    return;
                // The handler of a command scheme loads nothing, whatever the answer.
                if (!m_page->askForMainFrame(request) && isHttp(url))
                    return request.redirect(QUrl(QString(kRefusedScheme) + ":"));
            }
            const auto &intercept = m_page->callbacks.intercept;
            const auto headers = intercept ? intercept(url) : std::nullopt;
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
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && m_navigating &&
            info.url() == m_navigating->url)
            m_navigating.reset();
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

    /// The program's own load, which the page did not ask for, or a window opened in place.
    struct Expected {
        QUrl url;
        /// Loaded as text, so the engine navigates to an address of its own making.
        bool html = false;
        /// Of a window opened in place: the origin of the document that asked for it, whose
        /// navigation the load then is.
        std::optional<QString> openedBy;
    };
    std::optional<Expected> m_expected;
    /// A navigation of the main frame that waits for its request to be made.
    struct Asking {
        QUrl url;
        NavigationType type;
    };
    std::optional<Asking> m_asking;
    /// The main frame's latest navigation, which a server's redirect comes from, until it shows a
    /// page or comes to nothing.
    struct Navigating {
        QUrl url;
        /// As the engine named them at the navigation's first request.
        QUrl initiator;
        QWebEngineUrlRequestInfo::NavigationType type;
        NavigationSource source;
    };
    std::optional<Navigating> m_navigating;
    /// Begins each word of the script that watches for windows.
    QString m_secret;
    QList<Announced> m_announced;
    CommandSchemeHandler *m_handler;
};

class ViewPage : public QWebEngineView, public Page {
public:
    ViewPage(QWebEngineProfile *profile, CommandSchemeHandler *handler, QWidget *parent)
        : QWebEngineView(parent), m_page(new FilteredPage(profile, handler, this)) {
        setPage(m_page);
        setContextMenuPolicy(Qt::NoContextMenu);
    }

    QWidget *widget() override { return this; }
    void setCallbacks(PageCallbacks callbacks) override {
        m_page->callbacks = std::move(callbacks);
    }
    void takeCommandsThrough(const QStringList &schemes) override {
        m_page->takeCommandsThrough(schemes);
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

        m_commandSchemes.handle(m_profile, kRefusedScheme);

        QWebEngineCookieStore *cookies = m_profile.cookieStore();
        QObject::connect(cookies, &QWebEngineCookieStore::cookieAdded, options.cookieAdded);
        QObject::connect(cookies, &QWebEngineCookieStore::cookieRemoved, options.cookieRemoved);
    }

    Page *createPage(QWidget *parent) override {
        return new ViewPage(&m_profile, &m_commandSchemes, parent);
    }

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
    CommandSchemeHandler m_commandSchemes;
};

} // namespace
} // namespace web

extern "C" Q_DECL_EXPORT web::Engine *createWebEngine(const web::EngineOptions &options) {
    // The engine refuses to start as root with its sandbox on. For everyone else it stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Phone-sized pages need no graphics card.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                              " --disable-gpu --disable-background-networking");
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
    return new web::ProfileEngine(options);
}
