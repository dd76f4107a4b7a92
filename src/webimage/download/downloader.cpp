#include "webimage/download/downloader.h"

#include "platform/notifications.h"

namespace webimage {

using platform::RawUrl;

/// Who waits for each URL that is loading. The downloads share it, as they may outlive their
/// downloader by a callback.
class WebImageDownloader::Audiences : public std::enable_shared_from_this<Audiences> {
public:
    using Listener = URLCallback;

    /// For the first listener of a URL, the callbacks that its download is to be given.
    std::optional<WebImageDownloaderOperation::Callbacks> join(const QString &url,
                                                               Listener listener) {
        const std::unique_lock lock(m_mutex);
        std::shared_ptr<Audience> &audience = m_byUrl[url];
        const bool isFirst = !audience;
        if (isFirst)
            audience = std::make_shared<Audience>(Audience{url});
        audience->listeners.append(std::move(listener));
        if (!isFirst)
            return std::nullopt;
        const auto self = shared_from_this();
        return {{.progress = std::bind_front(&Audiences::tellProgress, self, audience),
                 .completed = std::bind_front(&Audiences::tellResult, self, audience),
                 .cancelled = [self, audience] { self->dismiss(*audience); }}};
    }

    QHash<QString, QList<Listener>> listeners() const {
        const std::shared_lock lock(m_mutex);
        QHash<QString, QList<Listener>> byUrl;
        for (const auto &[url, audience] : m_byUrl.asKeyValueRange())
            byUrl.insert(url, audience->listeners);
        return byUrl;
    }

    std::shared_mutex &mutex() { return m_mutex; }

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
        const std::shared_lock lock(m_mutex);
        return audience.listeners;
    }

    QList<Listener> dismiss(Audience &audience) {
        const std::unique_lock lock(m_mutex);
        if (m_byUrl.value(audience.url).get() == &audience)
            m_byUrl.remove(audience.url);
        return std::exchange(audience.listeners, {});
    }

    // Progress is read by many downloads at once; joining, finishing and cancelling change the
    // listeners, and wait for the readers.
    mutable std::shared_mutex m_mutex;
    QHash<QString, std::shared_ptr<Audience>> m_byUrl;
};

WebImageDownloader &WebImageDownloader::sharedDownloader() {
    static auto *downloader = new WebImageDownloader;
    return *downloader;
}

WebImageDownloader::WebImageDownloader() : m_audiences(std::make_shared<Audiences>()) {}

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
    const auto callbacks =
        m_audiences->join(url.text(), {std::move(progress), std::move(completed)});
    if (callbacks && createCallback)
        createCallback(*callbacks);
}

QHash<QString, QList<WebImageDownloader::URLCallback>> WebImageDownloader::URLCallbacks() const {
    return m_audiences->listeners();
}

std::shared_mutex &WebImageDownloader::barrierQueue() const {
    return m_audiences->mutex();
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
