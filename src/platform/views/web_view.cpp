#include "platform/views/web_view.h"

#include "platform/application/bundle.h"
#include "platform/main_thread.h"
#include "platform/modules/web.h"
#include "platform/net/cookie_store.h"
#include "platform/settings.h"
#include "platform/storage/files.h"
#include "platform/views/gesture.h"
#include "platform/views/window.h"

#include <QScopedValueRollback>

namespace views {
namespace {

using platform::CookieStore;
using platform::RawUrl;
using platform::UrlError;

web::Engine *g_engine = nullptr;

web::Engine *loadEngine() {
    const web::EngineFactory create = platform::webEngineFactory();
    if (!create)
        return nullptr;

    // What came from the engine is not sent back to it.
    static bool fromEngine = false;
    CookieStore &store = CookieStore::shared();
    web::Engine *engine = create({
        .storagePath = platform::dataDirectory() + "/WebStorage",
        .cachePath = platform::cachesDirectory() + "/WebCache",
        .cookieAdded =
            [&store](const QNetworkCookie &cookie) {
                const QScopedValueRollback marked(fromEngine, true);
                store.insertCookie(cookie);
            },
        .cookieRemoved =
            [&store](const QNetworkCookie &cookie) {
                const QScopedValueRollback marked(fromEngine, true);
                store.deleteCookie(cookie);
            },
    });
    for (const QNetworkCookie &cookie : store.allCookies())
        engine->setCookie(cookie);
    QObject::connect(&store, &CookieStore::inserted, [engine](const QNetworkCookie &cookie) {
        if (!fromEngine)
            engine->setCookie(cookie);
    });
    QObject::connect(&store, &CookieStore::deleted, [engine](const QNetworkCookie &cookie) {
        if (!fromEngine)
            engine->deleteCookie(cookie);
    });
    return engine;
}

bool isWebScheme(const QString &scheme) {
    static const QStringList kSchemes = {"http", "https", "about", "data", "blob"};
    return kSchemes.contains(scheme, Qt::CaseInsensitive);
}

std::optional<UrlError> refusal(const QUrl &url) {
    if (!url.isValid())
        return UrlError::BadUrl;
    if (!url.host().isEmpty() && platform::setting("device/network") == "none")
        return UrlError::NotConnectedToInternet;
    if (platform::isPlaceholderHost(url.host()))
        return UrlError::CannotFindHost;
    return std::nullopt;
}

} // namespace

WebView::WebView(QWidget *parent)
    : View({Qt::white}, parent), m_pan(new PanRecognizer(this, [this] { drag(); })) {}

WebView::~WebView() {
    if (!m_page)
        return;
    // The engine may be inside one of its callbacks, so its widget has to outlive this call.
    m_page->setCallbacks({});
    m_page->widget()->hide();
    m_page->widget()->setParent(&Window::shared());
    m_page->widget()->deleteLater();
}

void WebView::load(const platform::HttpRequest &request) {
    startLater([this, request] { startRequest(request); });
}

void WebView::loadHtml(const QString &html, const QString &baseUrl) {
    startLater([this, html, baseUrl] {
        if (createPage())
            m_page->loadHtml(html, QUrl(baseUrl));
    });
}

void WebView::reload() {
    startLater([this] {
        if (m_page)
            m_page->reload();
    });
}

void WebView::stopLoading() {
    startLater([this] {
        if (m_page && m_loading)
            m_page->stop();
        end(UrlError::Cancelled);
    });
}

bool WebView::canGoBack() const {
    return m_page && m_page->canGoBack();
}

void WebView::goBack() {
    if (canGoBack())
        startLater([this] { m_page->goBack(); });
}

RawUrl WebView::url() const {
    return m_page ? RawUrl(m_page->url().toString(QUrl::FullyEncoded)) : RawUrl();
}

QString WebView::title() const {
    return m_page ? m_page->title() : QString();
}

void WebView::evaluate(const QString &script, std::function<void(const QVariant &)> done) {
    // Queued, because the engine also answers while it is being destroyed.
    const auto answer = [self = QPointer(this), done](const QVariant &value) {
        if (self && done)
            platform::callLater(self, [done, value] { done(value); });
    };
    if (m_page)
        m_page->evaluate(script, answer);
    else
        answer({});
}

void WebView::setTransparent() {
    m_transparent = true;
    setBackgroundColor(Qt::transparent);
    if (m_page)
        m_page->setTransparent();
}

void WebView::removeAllCachedResponses() {
    platform::removeAllCachedResponses();
    if (g_engine)
        g_engine->clearCache();
}

void WebView::startLater(std::function<void()> start) {
    // The engine cannot take a new navigation while it is asking about one.
    platform::callLater(this, [this, start, generation = ++m_generation] {
        if (generation == m_generation)
            start();
    });
}

void WebView::startRequest(const platform::HttpRequest &request) {
    const QUrl url(request.url);
    const std::optional<UrlError> error = refusal(url);
    if (!error && isWebScheme(url.scheme()) && createPage())
        return m_page->load(url, {request.headers.begin(), request.headers.end()}, request.body);

    // The engine is not troubled with a load that cannot succeed.
    const QPointer self = this;
    if (allows(RawUrl(request.url), NavigationType::Other, {.program = true, .mainFrame = true}) &&
        self) {
        m_superseded = false;
        end(error.value_or(UrlError::Unknown));
    }
}

bool WebView::createPage() {
    if (!g_engine)
        g_engine = loadEngine();
    if (!m_page && g_engine)
        setUpPage(g_engine->createPage(this));
    if (m_page)
        m_page->takeCommandsThrough(commandSchemes + platform::mainBundle().urlSchemes());
    return m_page != nullptr;
}

void WebView::setUpPage(web::Page *page) {
    m_page = page;
    m_page->setCallbacks({
        .shouldNavigate =
            [this](const QString &url, NavigationType type, const NavigationSource &source) {
                return allows(RawUrl(url), type, source);
            },
        .loadEnded = [this](web::LoadEnd end, UrlError error) { loadEnded(end, error); },
        .intercept = [this](const QUrl &url) -> std::optional<web::Headers> {
            if (isWebScheme(url.scheme()) && refusal(url))
                return std::nullopt;
            return web::Headers(extraHeaders.begin(), extraHeaders.end());
        },
    });
    if (m_transparent)
        m_page->setTransparent();
    fillParent(m_page->widget());
    m_page->widget()->lower();
    m_page->widget()->show();
}

bool WebView::allows(const RawUrl &url, NavigationType type, const NavigationSource &source) {
    const QPointer self = this;
    const auto ask = shouldStartLoad;
    const bool allowed = (!ask || ask(url, type, source)) && isWebScheme(url.scheme());
    if (!self || !source.mainFrame)
        return allowed && self;
    // An HTTP redirect goes on with the same load, and no stop is reported for it.
    m_superseded = allowed && m_loading && type != NavigationType::Redirect;
    if (allowed)
        begin();
    return allowed && self;
}

void WebView::begin() {
    if (std::exchange(m_loading, true))
        return;
    if (const auto started = didStartLoad)
        started();
}

void WebView::loadEnded(web::LoadEnd how, UrlError error) {
    if (std::exchange(m_superseded, false) && how == web::LoadEnd::Stopped)
        return;
    end(how == web::LoadEnd::Failed ? std::optional(error) : std::nullopt);
}

void WebView::end(std::optional<UrlError> error) {
    if (!std::exchange(m_loading, false))
        return;
    if (const auto failed = didFailLoad; error && failed)
        failed(platform::urlError(*error));
    else if (const auto finished = didFinishLoad; !error && finished)
        finished();
}

void WebView::drag() {
    if (!m_page)
        return;
    if (m_pan->state() == GestureState::Began) {
        m_dragStart = m_page->scrollPosition();
        // The engine took the start of the drag for a selection.
        evaluate("getSelection().removeAllRanges()");
    }
    m_page->scrollTo(m_dragStart - m_pan->translation());
}

} // namespace views
