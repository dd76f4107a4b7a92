#include "analytics/core/crash_capture.h"

#include "analytics/config.h"
#include "analytics/core/crash_hooks.h"
#include "analytics/core/internal.h"
#include "analytics/core/session.h"
#include "analytics/upload/utility.h"
#include "analytics/util.h"
#include "platform/data/json.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"

#include <QFile>

namespace analytics {
namespace {

const QString kTraceSuffix = QStringLiteral("_crash.trace");
constexpr qint64 kMaxTraceBytes = 128 * 1024;

QString crashText(const QString &reason, const QStringList &stack) {
    QString lines;
    for (const QString &line : stack)
        lines += "\n\t" + line;
    return QString("%1\n%2\n((%3\n)").arg(reason, kAbsentText, lines);
}

QString imageText(const ImageFacts &facts) {
    return QString("\n\ndSYM UUID: %1\nCPU Type: %2\nSlide Address: %3\nBinary Image: %4\n"
                   "Base Address: %5\n")
        .arg(facts.binary_uuid.value_or(kAbsentText), facts.cpu_arch, facts.slide_address,
             facts.image_name, facts.image_base_address);
}

std::optional<SignalCrash> crashOf(const QByteArray &bytes) {
    const auto trace = parseSignalTrace(bytes);
    if (!trace)
        return std::nullopt;
    const QVariantMap state = platform::parseJson(trace->preamble).value_or(QVariant()).toMap();
    if (state.isEmpty())
        return std::nullopt;

    const BaseRecord base{trace->time, state["session"].toString()};
    const QString reason = "Application received signal " + trace->signalName;
    SignalCrash crash{state["version"].toString()};
    crash.records.add(
        ErrorRecord{base, crashText(reason, trace->stack) + state["image"].toString()});
    if (state.contains("launch")) {
        const double seconds = std::max(trace->time - state["launch"].toDouble(), 0.0);
        crash.records.terminates << TerminateRecord{base,
                                                    AnalyticsSession::reportedLength(seconds)};
    }
    return crash;
}

} // namespace

CrashCapture &CrashCapture::sharedInstance() {
    static auto &capture = *new CrashCapture;
    return capture;
}

void CrashCapture::setRecording(bool recording) {
    if (std::exchange(m_recording, recording) == recording)
        return;
    if (!recording) {
        platform::stopObserving(&m_observer);
        setSignalTrace({}, {});
        return;
    }
    installCrashHooks();
    AnalyticsInternal::setErrorSupportInfo(readImageFacts());
    platform::observe(
        kCrashCatchNotification, &m_observer,
        [this](const platform::Notification &crash) { saveCrashInfo(crash.userInfo); });
    refreshSignalRecord();
}

void CrashCapture::refreshSignalRecord() {
    const auto &facts = AnalyticsInternal::sharedInstance().errorSupportInfo();
    if (!m_recording || !facts)
        return;
    const AnalyticsSession &session = AnalyticsSession::sharedInstance();
    QVariantMap state{{"version", AnalyticsUtil::appVersionString()},
                      {"image", imageText(*facts)},
                      {"session", session.sessionID()}};
    if (session.sessionStatus() == SessionStatus::Running)
        state.insert("launch", session.lastLaunchTime());
    setSignalTrace(AnalyticsUtility::rudorDirectory() + '/' + session.sessionID() + kTraceSuffix,
                   platform::toJson(state));
}

QList<SignalCrash> CrashCapture::takeSignalCrashes() {
    QList<SignalCrash> crashes;
    for (const QFileInfo &file : AnalyticsUtility::filesEndingWith(kTraceSuffix)) {
        const auto bytes = platform::readFile(file.filePath(), kMaxTraceBytes);
        if (const auto crash = crashOf(bytes.value_or(QByteArray())))
            crashes << *crash;
        QFile::remove(file.filePath());
    }
    return crashes;
}

void CrashCapture::saveCrashInfo(const QVariantMap &exception) {
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    WorkDispatch::drain();
    // Earlier errors are judged by their own version before this one replaces it.
    const bool versionChanges =
        AnalyticsConfig::text(key::kCrashedVersion) != AnalyticsUtil::appVersionString();
    if (versionChanges)
        core.loadCache();
    AnalyticsConfig::setConfigure(AnalyticsUtil::appVersionString(), key::kCrashedVersion);
    // Without the executable's facts no session ends, and only a session's end writes back what
    // was taken in.
    if (versionChanges && m_recording && !core.errorSupportInfo())
        core.saveAndCleanCache();
    error(
        crashText(exception[kCrashReasonKey].toString(), exception[kCrashStackKey].toStringList()));
}

void CrashCapture::error(const QString &text) {
    AnalyticsInternal &core = AnalyticsInternal::sharedInstance();
    if (m_recording) {
        const auto facts = core.errorSupportInfo();
        if (!facts) {
            analyticsLog("Read binary image info failed!");
            return;
        }
        core.addCrash({.context = text + imageText(*facts)});
    }
    AnalyticsSession::sharedInstance().appInactivate(AnalyticsSession::Cause::Crash);
}

} // namespace analytics
