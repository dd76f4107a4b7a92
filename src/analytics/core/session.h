#pragma once

#include "platform/clock.h"

#include <QObject>

namespace analytics {

enum class SessionStatus { NoneYet = 0, Running = 1, Ended = 2 };

/// A session lasts from the application becoming active until it resigns; none is ever resumed.
/// Main thread, but for the profile calls.
class AnalyticsSession {
public:
    enum class Cause { Resigning, Terminating, Crash };

    static AnalyticsSession &sharedInstance();

    /// Signs the user in under the provider, "_adhoc" if that is empty.
    static void profileSignInPUID(const QString &puid, const QString &provider = {});
    /// The same with the provider as given, empty or not. What is too long is refused, and logged.
    static void signInPUID(const QString &puid, const QString &provider);
    static void profileSignOff();

    /// The length that is reported for a session of so many seconds.
    static double reportedLength(double seconds);

    /// Follows the life cycle from now on, and queues the first session in case the application is
    /// active already.
    void followApplication();

    void appActivate();
    /// Begins the first session, unless one has begun already.
    void ensureSessionLaunch();
    void appInactivate(Cause cause);

    /// Starts the clock of a new session, under a new id unless it is the first.
    void beginSessionTime();
    /// The length of the session so far, in seconds.
    double endSessionTime() const;

    const QString &sessionID() const { return m_sessionId; }
    SessionStatus sessionStatus() const { return m_status; }
    double lastLaunchTime() const { return m_lastLaunchTime; }
    bool appInBackGround() const { return m_inBackground; }
    bool appBeKilling() const { return m_terminating; }

    QString description() const;

private:
    AnalyticsSession();

    QObject m_observer;
    QString m_sessionId;
    SessionStatus m_status = SessionStatus::NoneYet;
    double m_lastLaunchTime = platform::now();
    bool m_observerRegistered = false;
    bool m_inBackground = false;
    bool m_terminating = false;
};

} // namespace analytics
