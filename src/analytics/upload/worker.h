#pragma once

#include "platform/net/http.h"

#include <QStringList>

#include <functional>

namespace analytics {

constexpr qint64 kMaxEnvelopeBytes = 256 * 1024 - 1;

/// Posts envelope files to the log service, one after the other, each first to the primary and then
/// to the secondary address. A file is deleted once the service has answered for it; at the first
/// that neither takes, the rest wait for the next run. Main thread.
class AnalyticsWorker {
public:
    /// Gets whether the service answered for the file.
    using Done = std::function<void(bool)>;

    /// Oldest first. Not while it is running.
    void start(const QStringList &envelopeFilePaths);
    bool isRunning() const { return !m_paths.isEmpty(); }

    /// Posts the file to the primary address and, if that does not answer, to the secondary.
    /// While the service backs off, a failure deletes every file of the list instead.
    void postDataWithFile(const QString &path, Done done);
    /// Posts the file to `address`. Once the service has answered, or if no service would take
    /// the file, it is deleted and leaves the list.
    void postDataToServer(const QString &address, const QString &path, Done done);
    /// A request to `address` with the headers by which the service knows this client; no body.
    static platform::HttpRequest setupRequest(const QString &address);

private:
    void postNext();

    QObject m_context;
    QStringList m_paths;
};

} // namespace analytics
