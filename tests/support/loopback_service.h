#pragma once

#include "platform/net/http.h"

#include <QMap>

#include <functional>
#include <memory>

namespace support {

/// A real HTTP or HTTPS server on 127.0.0.1 that records what it is sent. A path without an answer
/// gets 404. It runs on threads of its own.
class LoopbackService {
public:
    struct Request {
        QByteArray method;
        /// The path and the query as they were sent, and the path alone.
        QString target;
        QString path;
        /// Decoded by the server, not by the code under test.
        QMap<QString, QString> query;
        platform::HttpHeaders headers;
        /// As sent; a multipart or compressed one too.
        QByteArray body;

        /// The fields of a URL-encoded body.
        QMap<QString, QString> form() const;
    };

    enum class Fault {
        None,
        /// Answers only after `release()`.
        Stall,
        /// Sends the first half of the body, and the rest only after `release()`.
        StallHalfway,
        /// Announces the whole body, sends half of it and hangs up.
        Truncate
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        platform::HttpHeaders headers;
        Fault fault = Fault::None;
    };

    enum class Security {
        Plain,
        /// HTTPS with a certificate that this process is made to trust.
        Trusted,
        /// HTTPS with a certificate that nobody trusts.
        Untrusted
    };

    explicit LoopbackService(Security security = Security::Plain);
    ~LoopbackService();
    Q_DISABLE_COPY_MOVE(LoopbackService)

    /// "http://127.0.0.1:PORT" followed by `path`.
    QString url(const QString &path = {}) const;
    /// An address on which nothing listens.
    static QString deadUrl();

    /// Sets the answer for a path, or with "*" for all that have none.
    void answer(const QString &path, const Reply &reply);
    /// `handler` runs on one of the server's threads.
    void handle(const QString &path, std::function<Reply(const Request &)> handler);
    /// Lets the stalled replies, and all later ones, go on.
    void release();

    /// What has arrived for `path`, or for any, oldest first.
    QList<Request> requests(const QString &path = {}) const;
    /// Runs the event loop until `count` requests have arrived for `path`, or for any.
    [[nodiscard]] bool waitForRequests(int count, const QString &path = {}) const;
    /// Drops what has arrived, for a service that is kept through a great many exchanges.
    void forgetRequests();

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

} // namespace support
