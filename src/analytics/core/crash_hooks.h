#pragma once

#include <QStringList>

#include <optional>

/// The process's hooks for uncaught exceptions and fatal signals. Either way the process then dies
/// as it would have without them.
namespace analytics {

/// Posted on the main thread for an uncaught exception, with a text under `kCrashReasonKey` and a
/// list of texts under `kCrashStackKey`.
inline const QString kCrashCatchNotification = QStringLiteral("AnalyticsCrashCatch");
inline const QString kCrashReasonKey = QStringLiteral("reason");
inline const QString kCrashStackKey = QStringLiteral("callStackSymbols");

/// The hooks stay for the life of the process. Main thread.
void installCrashHooks();

/// After a signal nothing can be trusted, not even the heap, so its hook only writes a trace to
/// `path`: the line `preamble`, which was made in better times, then the signal, the time and the
/// stack. An empty path switches that off. Main thread.
void setSignalTrace(const QString &path, const QByteArray &preamble);

struct SignalTrace {
    QByteArray preamble;
    /// Such as "SIGSEGV".
    QString signalName;
    /// In seconds since 1970.
    double time = 0;
    QStringList stack;
};

/// Nothing unless the bytes reach at least to the end of the time.
std::optional<SignalTrace> parseSignalTrace(const QByteArray &bytes);

} // namespace analytics
