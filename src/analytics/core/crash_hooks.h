#pragma once

#include <QMap>
#include <QStringList>
#include <QVariantMap>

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

/// What the hooks do with a crash, step by step. It keeps no state of its own.
class RudorUncaughtExceptionHandler {
public:
    /// The calling thread's stack, one symbol line a frame, innermost first. Any thread.
    static QStringList backtrace();
    /// The names of the fatal signals by their numbers, such as "SIGSEGV".
    static QMap<int, QString> signals();

    /// Puts back the process's own handling of a crash, so that a second one ends it, has the crash
    /// saved, and gives the other threads a second to finish what that asked of them. The caller
    /// then lets the process die. Main thread.
    void handleException(const QVariantMap &exception);
    /// Posts `kCrashCatchNotification` with the exception, whose observers save it before this
    /// returns. Main thread.
    void validateAndSaveCriticalApplicationData(const QVariantMap &exception);
};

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
