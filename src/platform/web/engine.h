#pragma once

#include "platform/url_error.h"
#include "platform/web/navigation.h"

#include <QNetworkCookie>
#include <QWidget>

/// What the web module offers. Screens use `views::WebView` instead. The module links none of our
/// libraries, so only Qt's types and plain data cross this line.
namespace web {

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Redirect, Other };
enum class LoadEnd { Finished, Stopped, Failed };

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct PageCallbacks {
    std::function<bool(const QString &url, NavigationType type, const NavigationSource &source)>
        shouldNavigate;
    std::function<void(LoadEnd end, platform::UrlError error)> loadEnded;
    /// Asked for every request of the page: the headers to add, or nothing to block it.
    std::function<std::optional<Headers>(const QUrl &url)> intercept;
};

/// Owned by its widget.
class Page {
public:
    virtual ~Page() = default;

    virtual QWidget *widget() = 0;
    virtual void setCallbacks(PageCallbacks callbacks) = 0;
    /// The schemes of the addresses that a page commands through. The engine says who started a
    /// navigation only to an address of the web or of one of these.
    virtual void takeCommandsThrough(const QStringList &schemes) = 0;

    /// A body makes it a POST.
    virtual void load(const QUrl &url, const Headers &headers, const QByteArray &body) = 0;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;

    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual void evaluate(const QString &script, std::function<void(const QVariant &)> done) = 0;
    virtual void scrollTo(const QPointF &position) = 0;
    virtual QPointF scrollPosition() const = 0;
    virtual void setTransparent() = 0;
};

struct EngineOptions {
    QString storagePath;
    QString cachePath;
    std::function<void(const QNetworkCookie &)> cookieAdded;
    std::function<void(const QNetworkCookie &)> cookieRemoved;
};

class Engine {
public:
    virtual ~Engine() = default;

    virtual Page *createPage(QWidget *parent) = 0;
    virtual void setCookie(const QNetworkCookie &cookie) = 0;
    virtual void deleteCookie(const QNetworkCookie &cookie) = 0;
    virtual void clearCache() = 0;
};

constexpr char kModuleName[] = "web_module";
constexpr char kEntryName[] = "createWebEngine";
using EngineFactory = Engine *(*)(const EngineOptions &);

} // namespace web
