#pragma once

#include "wechat/text.h"

#include <QStringList>

#include <functional>

/// The service can ask how long it takes to connect to some hosts. Main thread.
namespace wechat::metrics {

/// The outcome for one host.
struct WXMetricsTestSpeed {
    struct Connection {
        QString rip;
        /// When the test began, in seconds since 1970.
        qint64 ts = 0;
        /// How long the look-up and the connection took, in hundredths of a second.
        qint64 tm = 0;
    };

    QString dm;
    int pt = 0;
    /// Nothing if any step failed.
    std::optional<Connection> connection;

    QString toJsonString() const;
    QString description() const;
};

/// The URLs in "host,port;host,port".
QStringList splitSpeedString(const QString &targets);

/// Looks the URL's host up, for at most ten seconds, and connects to its first IPv4 address.
/// Nothing is sent. Calls `done` once, later.
void taSocket(const QString &url, std::function<void(const WXMetricsTestSpeed &)> done);

/// Tests one target after the other, and leaves the results in the configuration.
void speedTest(const QString &targets, std::function<void()> done);

} // namespace wechat::metrics
