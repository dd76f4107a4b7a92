#pragma once

#include "platform/error.h"
#include "platform/url_error.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

/// The domain of transport errors. Their texts never quote a URL's query.
inline const QString kUrlErrorDomain = QStringLiteral("NSURLErrorDomain");

Error urlError(UrlError code);
bool isUrlError(const Error &error, UrlError code);

/// Header fields in order. Names are compared without regard to case.
class HttpHeaders {
public:
    using Field = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    std::optional<QByteArray> value(const QByteArray &name) const;
    /// Replaces a field of that name. Line breaks are dropped, so that no value can add a field.
    void set(const QByteArray &name, const QByteArray &value);
    void remove(const QByteArray &name);

    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }

    bool operator==(const HttpHeaders &) const = default;

private:
    QList<Field> m_fields;
};

struct HttpCredentials {
    QString user;
    QString password;
};

struct HttpRequest {
    QByteArray method = "GET";
    /// Already escaped; "http" or "https".
    QString url;
    HttpHeaders headers;
    QByteArray body;
    /// The seconds that may pass without a byte moving.
    double timeout = 60;
    /// Whether the shared cookie store is read and written.
    bool handlesCookies = true;
    bool allowsInvalidCertificates = false;
    /// Tried once when the server asks; after that its 401 is the response.
    std::optional<HttpCredentials> credentials;
    qint64 maxReplyBytes = 32 << 20;
    /// Whether the shared response cache is read and written, as the server's headers allow.
    bool usesCache = false;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    /// Where the redirects ended.
    QString url;
    /// The body is the response cache's, because it was fresh or the server confirmed it.
    bool isFromCache = false;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

/// For callers that follow a transfer as it goes. All are optional, and each may cancel the task.
struct HttpProgress {
    /// Bytes of the request's body sent so far, and in all.
    std::function<void(qint64 sent, qint64 total)> sent;
    /// Once, when the status and the headers are known.
    std::function<void(const HttpResponse &head)> responded;
    /// After each piece of the body, with all of it that has come so far.
    std::function<void(const QByteArray &body)> received;
};

/// Any status is a response, 4xx and 5xx too. Only the transport fails.
using HttpCompletion = std::function<void(Result<HttpResponse>)>;

/// Names a request in flight. Dropping it does not end the request.
class HttpTask {
public:
    struct State;

    HttpTask() = default;
    explicit HttpTask(std::weak_ptr<State> state) : m_state(std::move(state)) {}

    /// Ends the request; its completion gets `UrlError::Cancelled`, later. Any thread.
    void cancel() const;
    /// Ends the request without calling its completion. Main thread.
    void abandon() const;
    /// Main thread.
    bool isRunning() const;

private:
    std::weak_ptr<State> m_state;
};

/// Sends the request, following redirects and verifying certificates. A host under ".invalid" fails
/// without a look-up. Any thread.
///
/// Calls `done` once, later, on the main thread. If `context`, an object of the main thread, goes
/// away first, the request ends and nothing is called; null is a context that never does.
HttpTask sendHttp(HttpRequest request, QObject *context, HttpCompletion done,
                  HttpProgress progress = {});

/// Empties the response cache. Main thread.
void removeAllCachedResponses();

/// Whether `host` lies under ".invalid", where the addresses that nobody has set point.
bool isPlaceholderHost(const QString &host);

} // namespace platform
