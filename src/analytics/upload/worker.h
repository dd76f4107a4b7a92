#pragma once

#include "platform/net/http.h"

#include <QStringList>

namespace analytics {

constexpr qint64 kMaxEnvelopeBytes = 256 * 1024 - 1;

/// Posts envelope files to the log service, one after the other, each first to the primary and then
/// to the secondary address. A file is deleted once the service has answered for it; at the first
/// that neither takes, the rest wait for the next run. Main thread.
class AnalyticsWorker {
public:
    /// Oldest first. Not while it is running.
    void start(const QStringList &envelopeFilePaths);
    bool isRunning() const { return !m_paths.isEmpty(); }

private:
    enum class Host { Primary, Secondary };

    void post(Host host);
    void finishFile();
    void handleFailure(Host host);

    QObject m_context;
    QStringList m_paths;
};

} // namespace analytics
