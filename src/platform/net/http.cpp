#include "platform/net/http.h"

#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/net/cookie_store.h"
#include "platform/settings.h"
#include "platform/storage/files.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>

namespace platform {
namespace {

UrlError transportError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return UrlError::CannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return UrlError::ConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return UrlError::CannotFindHost;
    case QNetworkReply::TimeoutError:
        return UrlError::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return UrlError::SecureConnectionFailed;
    case QNetworkReply::TooManyRedirectsError:
        return UrlError::TooManyRedirects;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return UrlError::NotConnectedToInternet;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
        return UrlError::BadServerResponse;
    default:
        return UrlError::Unknown;
    }
}

// Qt reports a status of 400 and above as an error of its own.
bool isOnlyTheStatus(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure &&
           error != QNetworkReply::ProtocolUnknownError;
}

std::optional<UrlError> refusal(const QUrl &url) {
    if (!url.isValid() || url.scheme().isEmpty())
        return UrlError::BadUrl;
    if (url.scheme() != "http" && url.scheme() != "https")
        return UrlError::UnsupportedUrl;
    if (url.host().isEmpty())
        return UrlError::BadUrl;
    if (setting("device/network") == "none")
        return UrlError::NotConnectedToInternet;
    if (isPlaceholderHost(url.host()))
        return UrlError::CannotFindHost;
    return std::nullopt;
}

QAbstractNetworkCache *makeResponseCache(bool unverified) {
    const QString folder =
        cachesDirectory() + (unverified ? "/responses-unverified" : "/responses");
    // Without the folder nothing is cached, which no request minds.
    std::ignore = makeDirectory(folder);
    auto *cache = new QNetworkDiskCache;
    cache->setCacheDirectory(folder);
    return cache;
}

/// Requests that waive the certificate check have a manager of their own, or a later request could
/// take over their unverified connection. So do those that use the cache, since Qt adds headers to
/// a request that passes its manager's cache by.
QNetworkAccessManager &manager(bool allowsInvalidCertificates, bool usesCache) {
    static QPointer<QNetworkAccessManager> managers[2][2];
    QPointer<QNetworkAccessManager> &manager = managers[allowsInvalidCertificates][usesCache];
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setCookieJar(&CookieStore::shared());
        CookieStore::shared().setParent(nullptr);
        if (usesCache)
            manager->setCache(makeResponseCache(allowsInvalidCertificates));
    }
    return *manager;
}

QNetworkRequest toNetworkRequest(const HttpRequest &request, const QUrl &url) {
    QNetworkRequest result(url);
    for (const auto &[name, value] : request.headers)
        result.setRawHeader(name, value);
    if (!request.body.isEmpty() && !request.headers.value("Content-Type"))
        result.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    if (!request.handlesCookies) {
        result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    // Keeps one request's credentials from being sent with another.
    if (!request.credentials)
        result.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Qt would otherwise offer plain servers an upgrade in headers that nobody asked for.
    result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return result;
}

} // namespace

/// One request in flight. Its reply's connections keep it alive.
struct HttpTask::State : std::enable_shared_from_this<State> {
    HttpRequest request;
    HttpCompletion done;
    HttpProgress progress;
    bool hasContext = false;
    QPointer<QObject> context;

    QPointer<QNetworkReply> reply;
    HttpResponse response;
    Timer idleTimer;
    bool ended = false;
    bool certificateRefused = false;

    void start() {
        if (ended || (hasContext && !context))
            return;
        const QUrl url(request.url);
        if (const auto error = refusal(url))
            return fail(*error);

        QNetworkAccessManager &network =
            manager(request.allowsInvalidCertificates, request.usesCache);
        const QNetworkRequest prepared = toNetworkRequest(request, url);
        // Only the standard verbs follow redirects by the usual rules.
        if (request.method == "GET" && request.body.isEmpty())
            reply = network.get(prepared);
        else if (request.method == "HEAD")
            reply = network.head(prepared);
        else if (request.method == "POST")
            reply = network.post(prepared, request.body);
        else
            reply = network.sendCustomRequest(prepared, request.method, request.body);
        connectTo(network);
        restartIdleTimer();
    }

    void connectTo(QNetworkAccessManager &network) {
        const auto self = shared_from_this();
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [self] { self->read(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [self] { self->finish(); });
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [self](qint64 sent, qint64 total) { self->didSend(sent, total); });
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [self] {
            self->certificateRefused = !self->request.allowsInvalidCertificates;
            if (!self->certificateRefused)
                self->reply->ignoreSslErrors();
        });
        if (context)
            QObject::connect(context, &QObject::destroyed, reply, [self] { self->end(); });
        if (request.credentials) {
            QObject::connect(&network, &QNetworkAccessManager::authenticationRequired, reply,
                             [self](QNetworkReply *asking, QAuthenticator *authenticator) {
                                 if (asking == self->reply)
                                     self->authenticate(*authenticator);
                             });
        }
    }

    void authenticate(QAuthenticator &authenticator) {
        if (const auto credentials = std::exchange(request.credentials, std::nullopt)) {
            authenticator.setUser(credentials->user);
            authenticator.setPassword(credentials->password);
        }
    }

    void restartIdleTimer() {
        idleTimer.start(request.timeout, [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->fail(UrlError::TimedOut);
        });
    }

    void didSend(qint64 sent, qint64 total) {
        if (ended || total <= 0)
            return;
        restartIdleTimer();
        if (progress.sent)
            progress.sent(sent, total);
    }

    void readHead() {
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.url = reply->url().toString(QUrl::FullyEncoded);
        response.isFromCache =
            reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        for (auto [name, value] : reply->rawHeaderPairs())
            response.headers.set(name, value.replace('\n', ", "));
        if (progress.responded && response.status != 0)
            progress.responded(response);
    }

    void read() {
        if (!ended && response.status == 0)
            readHead();
        if (ended || reply->bytesAvailable() == 0)
            return;
        if (response.body.size() + reply->bytesAvailable() > request.maxReplyBytes)
            return fail(UrlError::ReplyTooLarge);
        restartIdleTimer();
        response.body += reply->readAll();
        if (progress.received)
            progress.received(response.body);
    }

    void finish() {
        if (ended)
            return;
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError && !isOnlyTheStatus(error))
            return fail(certificateRefused ? UrlError::CertificateUntrusted
                                           : transportError(error));
        read();
        if (response.status == 0)
            return fail(UrlError::BadServerResponse);
        complete(std::move(response));
    }

    void fail(UrlError error) { complete(failure(urlError(error))); }

    void complete(Result<HttpResponse> result) {
        if (ended)
            return;
        const HttpCompletion completion = std::move(done);
        end();
        if (completion && (!hasContext || context))
            completion(std::move(result));
    }

    void end() {
        if (std::exchange(ended, true))
            return;
        idleTimer.stop();
        done = nullptr;
        if (!reply)
            return;
        // Not at once: this may be running inside one of the reply's own signals.
        callLater(reply, [reply = reply.data()] {
            reply->abort();
            reply->deleteLater();
        });
    }
};

void HttpTask::cancel() const {
    callOnMainThread([weak = m_state] {
        const auto state = weak.lock();
        if (!state || state->ended)
            return;
        const HttpCompletion completion = std::move(state->done);
        state->end();
        callLater([state, completion] {
            if (completion && (!state->hasContext || state->context))
                completion(failure(urlError(UrlError::Cancelled)));
        });
    });
}

void HttpTask::abandon() const {
    if (const auto state = m_state.lock())
        state->end();
}

bool HttpTask::isRunning() const {
    const auto state = m_state.lock();
    return state && !state->ended;
}

HttpTask sendHttp(HttpRequest request, QObject *context, HttpCompletion done,
                  HttpProgress progress) {
    auto state = std::make_shared<HttpTask::State>();
    state->request = std::move(request);
    state->done = std::move(done);
    state->progress = std::move(progress);
    state->hasContext = context != nullptr;
    state->context = context;
    callLater([state] { state->start(); });
    return HttpTask(state);
}

void removeAllCachedResponses() {
    for (const bool unverified : {false, true})
        manager(unverified, true).cache()->clear();
}

} // namespace platform
