#include "analytics/core/session.h"

#include "analytics/app.h"
#include "analytics/config.h"
#include "analytics/core/crash_capture.h"
#include "analytics/core/internal.h"
#include "analytics/util.h"
#include "platform/application/lifecycle.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"

namespace analytics {
namespace {

constexpr qsizetype kMaxPuidLength = 64;
constexpr qsizetype kMaxProviderLength = 32;

// A longer session was most likely left running, and the service wants it counted as one hour.
constexpr double kMaxSessionSeconds = 7200;
constexpr double kOverlongSessionSeconds = 3600;

} // namespace

AnalyticsSession::AnalyticsSession() : m_sessionId(AnalyticsUtil::sessionId()) {}

AnalyticsSession &AnalyticsSession::sharedInstance() {
    static auto &session = *new AnalyticsSession;
    return session;
}

void AnalyticsSession::profileSignInPUID(const QString &puid, const QString &provider) {
    signInPUID(puid, AnalyticsUtil::isEmptyString(provider) ? "_adhoc" : provider);
}

void AnalyticsSession::signInPUID(const QString &puid, const QString &provider) {
    if (AnalyticsUtil::isEmptyString(puid))
        analyticsLog("ERROR, invalid puid.");
    else if (puid.size() > kMaxPuidLength)
        analyticsLog("ERROR, puid's max length is 64 byte.");
    else if (provider.size() > kMaxProviderLength)
        analyticsLog("ERROR, provider's max length is 32 byte.");
    else
        WorkDispatch::sendEvent(work::SignIn{puid, provider});
}

void AnalyticsSession::profileSignOff() {
    WorkDispatch::sendEvent(work::SignOff{});
}

double AnalyticsSession::reportedLength(double seconds) {
    return seconds > kMaxSessionSeconds ? kOverlongSessionSeconds : seconds;
}

void AnalyticsSession::followApplication() {
    if (!std::exchange(m_observerRegistered, true)) {
        platform::observe(platform::kDidBecomeActive, &m_observer,
                          [this](const auto &) { appActivate(); });
        platform::observe(platform::kWillResignActive, &m_observer,
                          [this](const auto &) { appInactivate(Cause::Resigning); });
        platform::observe(platform::kWillTerminate, &m_observer,
                          [this](const auto &) { appInactivate(Cause::Terminating); });
        AnalyticsApp &app = AnalyticsApp::sharedInstance();
        app.setCrashReportEnabled(app.crashReportEnabled());
    }
    platform::callLater([this] { ensureSessionLaunch(); });
}

void AnalyticsSession::ensureSessionLaunch() {
    if (m_status == SessionStatus::NoneYet)
        appActivate();
}

void AnalyticsSession::appActivate() {
    m_inBackground = false;
    if (m_status == SessionStatus::Running)
        analyticsLog("WARNING app has already activate.");
    beginSessionTime();
    WorkDispatch::sendEvent(work::SessionBegin{});
}

void AnalyticsSession::appInactivate(Cause cause) {
    const bool processEnds = cause != Cause::Resigning;
    m_terminating |= cause == Cause::Terminating;
    if (processEnds)
        WorkDispatch::drain();

    m_inBackground = true;
    const bool wasRunning = std::exchange(m_status, SessionStatus::Ended) == SessionStatus::Running;
    const work::SessionEnd end{m_sessionId, endSessionTime()};
    CrashCapture::sharedInstance().refreshSignalRecord();

    if (!processEnds && AnalyticsApp::sharedInstance().backgroundTaskEnabled) {
        if (wasRunning)
            WorkDispatch::sendEvent(end);
        return;
    }
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    if (wasRunning)
        core.stopSession(end);
    // No session will come for what was recorded in the background.
    if (processEnds)
        core.loadCacheFromTempContainer();
    core.saveAndCleanCache();
}

void AnalyticsSession::beginSessionTime() {
    if (std::exchange(m_status, SessionStatus::Running) != SessionStatus::NoneYet)
        m_sessionId = AnalyticsUtil::sessionId();
    m_lastLaunchTime = platform::now();
    CrashCapture::sharedInstance().refreshSignalRecord();
}

double AnalyticsSession::endSessionTime() const {
    return reportedLength(platform::now() - m_lastLaunchTime);
}

QString AnalyticsSession::description() const {
    return QString::asprintf("<AnalyticsSession:   observerRegistered=%d, sessionStatus=%d>",
                             m_observerRegistered, int(m_status));
}

} // namespace analytics
