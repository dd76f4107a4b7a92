#pragma once

#include "platform/data/raw_url.h"
#include "platform/net/http.h"
#include "platform/views/view.h"
#include "platform/web/engine.h"

namespace views {

using web::NavigationSource;
/// Before a page's command is obeyed, it must be asked of the navigation's source.
using web::mayCommandFor;

/// A web page. The engine is loaded with the first page that needs it, and shares its cookies with
/// `platform::CookieStore`. Any callback may load another page or destroy the view.
class WebView : public View {
    Q_OBJECT

public:
    using NavigationType = web::NavigationType;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    /// Asked before each navigation of any frame, redirects and `load` included. The engine folds
    /// the case of the scheme and the host, so compare them without it. A URL that is not the web's
    /// never leaves the view, whatever the answer: pass it to `platform::openUrl` to let it out.
    /// Before a page's command is obeyed, `mayCommandFor` must be asked of `source`.
    std::function<bool(const platform::RawUrl &url, NavigationType type,
                       const NavigationSource &source)>
        shouldStartLoad;
    /// Each start is followed by one finish or one failure. A load that runs into a refused
    /// navigation finishes, and a stopped one fails with `UrlError::Cancelled`.
    std::function<void()> didStartLoad;
    std::function<void()> didFinishLoad;
    std::function<void(const platform::Error &error)> didFailLoad;

    /// Added to every request that the page makes.
    platform::HttpHeaders extraHeaders;
    /// The schemes of the addresses that the page commands through, besides the application's own.
    /// Only of a navigation to the web or to one of these does the engine say who started it, so
    /// nothing else can command. Set before the load.
    QStringList commandSchemes;

    /// Takes the request's URL, its headers and its body, which makes it a POST. Starts later.
    void load(const platform::HttpRequest &request);
    void loadHtml(const QString &html, const QString &baseUrl = {});
    void reload();
    void stopLoading();
    bool isLoading() const { return m_loading; }
    bool canGoBack() const;
    void goBack();

    /// Of the page that is shown; empty before the first.
    platform::RawUrl url() const;
    QString title() const;

    /// Runs `script` in the page, and calls `done` later with its value unless the view is gone.
    void evaluate(const QString &script, std::function<void(const QVariant &)> done = {});

    /// Lets what is behind the view show where the page has no colour.
    void setTransparent();

    static void removeAllCachedResponses();

private:
    void startLater(std::function<void()> start);
    void startRequest(const platform::HttpRequest &request);
    /// Makes the page if there is none, and tells it the schemes; false if there is no engine.
    bool createPage();
    void setUpPage(web::Page *page);
    bool allows(const platform::RawUrl &url, NavigationType type, const NavigationSource &source);
    void begin();
    void loadEnded(web::LoadEnd end, platform::UrlError error);
    void end(std::optional<platform::UrlError> error);
    void drag();

    web::Page *m_page = nullptr;
    class PanRecognizer *m_pan;
    QPointF m_dragStart;
    /// Counts the calls that start or stop a load, so that only the last one takes effect.
    int m_generation = 0;
    bool m_loading = false;
    bool m_superseded = false;
    bool m_transparent = false;
};

} // namespace views
