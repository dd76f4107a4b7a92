#pragma once

#include "platform/net/http.h"
#include "qq/core/url_text.h"

namespace qq {

class TencentRequest;

/// The domain of the errors that a server states in its answer.
inline const QString kTencentErrorDomain = QStringLiteral("tencentErrDomain");

struct TencentRequestDelegate {
    std::function<void(TencentRequest &)> requestLoading;
    std::function<void(TencentRequest &, const platform::HttpResponse &head)> didReceiveResponse;
    /// The whole body, before it is decoded.
    std::function<void(TencentRequest &, const QByteArray &body)> didLoadRawResponse;
    /// `result` is a dictionary, a list, or invalid for a body that is not JSON.
    std::function<void(TencentRequest &, const QVariant &result, const QByteArray &body)> didLoad;
    std::function<void(TencentRequest &, const platform::Error &)> didFailWithError;
    /// The bytes of this step, so far, and in all; the last is -1 when unknown.
    std::function<void(TencentRequest &, qint64 bytes, qint64 total, qint64 expected)>
        didSendBodyData, didWriteData;
};

/// A server's text: UTF-8, or failing that GB 18030.
Text serverText(const QByteArray &bytes);

/// One HTTP exchange with a QQ server. Destroying it ends the exchange. Main thread.
class TencentRequest : public std::enable_shared_from_this<TencentRequest> {
public:
    /// A parameter is a text, a number, a `QImage` or a `QByteArray`. Nothing is sent yet.
    static std::shared_ptr<TencentRequest>
    getRequestWithParams(QVariantMap params, const QString &httpMethod,
                         std::weak_ptr<TencentRequestDelegate> delegate, const QString &url);
    /// Sends a request that nobody holds, and drops its answer.
    static void sendAndForget(QVariantMap params, const QString &httpMethod, const QString &url);

    /// `url` with the parameters as its query. Pictures and bytes are left out.
    static QString serializeURL(const QString &url, const QVariantMap &params,
                                const QString &httpMethod = "GET");
    /// The result that a body stands for, or the error that it states.
    static platform::Result<QVariant> parseJsonResponse(const QByteArray &body);

    TencentRequest() = default;
    ~TencentRequest();
    Q_DISABLE_COPY_MOVE(TencentRequest)

    /// Sends the request; a second call replaces the first exchange.
    void connect();
    /// Sends `request` as it is, in place of one built from the fields.
    void connectWithRequest(platform::HttpRequest request);
    /// Ends the exchange and forgets the delegate. The request still counts as loading.
    void cancel();
    bool loading() const { return m_connection.has_value(); }

    std::weak_ptr<TencentRequestDelegate> delegate;
    /// Without the parameters of a "GET".
    QString url;
    QString httpMethod;
    QVariantMap params;
    /// They replace the request's own headers of the same name.
    Query httpHeaders;

private:
    platform::HttpRequest build() const;
    platform::HttpProgress progressRelay();
    void start(platform::HttpRequest request);
    void finish(const platform::Result<platform::HttpResponse> &response);

    std::optional<platform::HttpTask> m_connection;
};

} // namespace qq
