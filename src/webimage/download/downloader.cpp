#include "webimage/download/downloader.h"

#include "platform/notifications.h"

#include <QScopeGuard>

#include <shared_mutex>

namespace webimage {

using platform::RawUrl;

/// Who waits for each URL that is loading. The downloads share it, as they may outlive their
/// downloader by a callback.
class WebImageDownloader::Audiences : public std::enable_shared_from_this<Audiences> {
public:
    using Listener = URLCallback;

    struct Admission {
        bool admitted = false;
        /// For the first listener of a URL: the callbacks that its download is to be given.
        std::optional<WebImageDownloaderOperation::Callbacks> callbacks;
    };

    /// Takes the listener, unless it would be the first of its URL and `mayStart` is false.
    Admission join(const QString &url, Listener &listener, bool mayStart) {
        const auto lock = exclusively();
        std::shared_ptr<Audience> &audience = m_byUrl[url];
        if (!audience && !mayStart) {
            m_byUrl.remove(url);
            return {};
        }
        const bool isFirst = !audience;
        if (isFirst)
            audience = std::make_shared<Audience>(Audience{url});
        audience->listeners.append(std::move(listener));
        if (!isFirst)
            return {.admitted = true};
        const auto self = shared_from_this();
        return {
            .admitted = true,
            .callbacks = {{.progress = std::bind_front(&Audiences::tellProgress, self, audience),
                           .completed = std::bind_front(&Audiences::tellResult, self, audience),
                           .cancelled = [self, audience] { self->dismiss(*audience); }}}};
    }

    QHash<QString, QList<Listener>> listeners() const {
        const auto lock = sharedly();
        QHash<QString, QList<Listener>> byUrl;
        for (const auto &[url, audience] : m_byUrl.asKeyValueRange())
            byUrl.insert(url, audience->listeners);
        return byUrl;
    }

    void hold(const std::function<void()> &work) {
        if (isHeldHere())
            return work();
        const std::unique_lock lock(m_mutex);
        const Audiences *outer = std::exchange(t_held, this);
        const auto restore = qScopeGuard([outer] { t_held = outer; });
        work();
    }

private:
    /// A download speaks to its own audience, never to that of a later one for the same URL.
    struct Audience {
        QString url;
        QList<Listener> listeners;
    };

    void tellProgress(const std::shared_ptr<Audience> &audience, qint64 received, qint64 expected) {
        for (const Listener &listener : listenersOf(*audience)) {
            if (listener.progress)
                listener.progress(received, expected);
        }
    }

    void tellResult(const std::shared_ptr<Audience> &audience, const DownloadResult &result) {
        const auto listeners = result.finished ? dismiss(*audience) : listenersOf(*audience);
        for (const Listener &listener : listeners) {
            if (listener.completed)
                listener.completed(result);
        }
    }

    QList<Listener> listenersOf(const Audience &audience) {
        const auto lock = sharedly();
        return audience.listeners;
    }

    QList<Listener> dismiss(Audience &audience) {
        const auto lock = exclusively();
        if (m_byUrl.value(audience.url).get() == &audience)
            m_byUrl.remove(audience.url);
        return std::exchange(audience.listeners, {});
    }

    // A thread inside `hold` has the listeners to itself already, and takes no lock again.
    bool isHeldHere() const { return t_held == this; }
    std::unique_lock<std::shared_mutex> exclusively() const {
        return isHeldHere() ? std::unique_lock<std::shared_mutex>() : std::unique_lock(m_mutex);
    }
    std::shared_lock<std::shared_mutex> sharedly() const {
        return isHeldHere() ? std::shared_lock<std::shared_mutex>() : std::shared_lock(m_mutex);
    }

    static thread_local const Audiences *t_held;

    // Progress is read by many downloads at once; joining, finishing and cancelling change the
    // listeners, and wait for the readers.
    mutable std::shared_mutex m_mutex;
    QHash<QString, std::shared_ptr<Audience>> m_byUrl;
};

thread_local const WebImageDownloader::Audiences *WebImageDownloader::Audiences::t_held = nullptr;

void WebImageDownloader::BarrierQueue::sync(const std::function<void()> &work) const {
    m_audiences->hold(work);
}

WebImageDownloader &WebImageDownloader::sharedDownloader() {
    static auto *downloader = new WebImageDownloader;
    return *downloader;
}

WebImageDownloader::WebImageDownloader()
    : m_audiences(std::make_shared<Audiences>()), m_barrierQueue(m_audiences) {}

WebImageDownloader::~WebImageDownloader() {
    m_queue->cancelAll();
}

DownloadQueue::Operation WebImageDownloader::downloadImageWithURL(const RawUrl &url,
                                                                  DownloadOptions options,
                                                                  ProgressCallback progress,
                                                                  DownloadCompletion completed) {
    DownloadQueue::Operation operation;
    addProgressCallback(std::move(progress), std::move(completed), url,
                        [&](const WebImageDownloaderOperation::Callbacks &callbacks) {
                            const Settings current = settings();
                            const platform::HttpRequest request = requestFor(url, current);
                            operation = current.operationClass
                                            ? current.operationClass(request, options, callbacks)
                                            : std::make_shared<WebImageDownloaderOperation>(
                                                  request, options, callbacks);
                            operation->shouldDecompressImages = current.shouldDecompressImages;
                            m_queue->add(operation, current.executionOrder);
                        });
    return operation;
}

void WebImageDownloader::addProgressCallback(
    ProgressCallback progress, DownloadCompletion completed, const RawUrl &url,
    const std::function<void(WebImageDownloaderOperation::Callbacks)> &createCallback) {
    if (url.isEmpty()) {
        if (completed)
            completed({.finished = false});
        return;
    }
    // The download is made after the lock is let go, so that one that reports at once does not
    // wait for itself. Nothing is lost meanwhile: no report can come before the download is made,
    // and a caller who joins in between rides on it all the same.
    URLCallback listener{std::move(progress), std::move(completed)};
    const auto admission = m_audiences->join(url.text(), listener, bool(createCallback));
    if (!admission.admitted) {
        if (listener.completed)
            listener.completed({.finished = false});
    } else if (admission.callbacks) {
        createCallback(*admission.callbacks);
    }
}

QHash<QString, QList<WebImageDownloader::URLCallback>> WebImageDownloader::URLCallbacks() const {
    return m_audiences->listeners();
}

platform::HttpRequest WebImageDownloader::requestFor(const RawUrl &url,
                                                     const Settings &settings) const {
    std::unique_lock lock(m_mutex);
    platform::HttpRequest request = {.url = url.text(), .headers = m_headers};
    lock.unlock();
    request.timeout =
        settings.downloadTimeout == 0 ? Settings().downloadTimeout : settings.downloadTimeout;
    if (settings.headersFilter)
        request.headers = settings.headersFilter(url, request.headers);
    if (settings.username && settings.password)
        request.credentials = {*settings.username, *settings.password};
    return request;
}

WebImageDownloader::Settings WebImageDownloader::settings() const {
    const std::lock_guard lock(m_mutex);
    return m_settings;
}

void WebImageDownloader::setSettings(Settings settings) {
    const std::lock_guard lock(m_mutex);
    m_settings = std::move(settings);
}

void WebImageDownloader::setOperationClass(decltype(Settings::operationClass) operationClass) {
    const std::lock_guard lock(m_mutex);
    m_settings.operationClass = std::move(operationClass);
}

platform::HttpHeaders WebImageDownloader::HTTPHeaders() const {
    const std::lock_guard lock(m_mutex);
    return m_headers;
}

std::optional<QByteArray>
WebImageDownloader::valueForHTTPHeaderField(const QByteArray &field) const {
    const std::lock_guard lock(m_mutex);
    return m_headers.value(field);
}

void WebImageDownloader::setValue(const std::optional<QByteArray> &value, const QByteArray &field) {
    const std::lock_guard lock(m_mutex);
    if (value)
        m_headers.set(field, *value);
    else
        m_headers.remove(field);
}

void WebImageDownloader::connectActivityIndicator(QObject *indicator,
                                                  std::function<void()> startActivity,
                                                  std::function<void()> stopActivity) {
    const auto connect = [indicator](const QString &name, const std::function<void()> &action) {
        platform::stopObserving(indicator, name);
        platform::observe(name, indicator, [action](const platform::Notification &) { action(); });
    };
    connect(kDownloadStartNotification, startActivity);
    connect(kDownloadStopNotification, stopActivity);
}

} // namespace webimage
