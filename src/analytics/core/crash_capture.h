#pragma once

#include "analytics/core/image_facts.h"
#include "analytics/core/records.h"

namespace analytics {

/// What an earlier launch left when a signal killed it: the error, and the session if one was open.
struct SignalCrash {
    QString appVersion;
    Records records;
};

/// Turns crashes into error records, which go out with the next launch's envelope. Main thread.
class CrashCapture {
public:
    static CrashCapture &sharedInstance();

    /// Switching on installs the hooks for good; switching off only stops the recording.
    void setRecording(bool recording);

    /// Call when the session or the application's version has changed: a signal's hook can only
    /// write what was prepared for it.
    void refreshSignalRecord();

    /// Reads the traces of earlier launches, oldest first, and deletes them.
    static QList<SignalCrash> takeSignalCrashes();

    /// Ends the session with an error record of the exception's reason and stack and of the
    /// executable's facts: what the crash notification carries.
    void saveCrashInfo(const QVariantMap &exception);
    /// Ends the session for a crash, and first, while recording, adds an error record of
    /// `text` and the executable's facts. Without those facts it does neither.
    void error(const QString &text);

private:
    CrashCapture() = default;

    QObject m_observer;
    bool m_recording = false;
};

} // namespace analytics
