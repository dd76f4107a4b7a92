#include "analytics/analytics.h"

#include "analytics/config.h"
#include "analytics/core/crash_capture.h"
#include "analytics/core/event.h"
#include "analytics/core/location.h"
#include "analytics/core/session.h"
#include "analytics/upload/job.h"
#include "analytics/util.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace analytics {
namespace {

AnalyticsApp &app() {
    return AnalyticsApp::sharedInstance();
}

bool isPlausible(Analytics::Duration duration) {
    return duration.count() >= 1 && duration.count() < kMaxEventMilliseconds;
}

} // namespace

void Analytics::startWithAppkey(const QString &appKey, ReportPolicy reportPolicy,
                                const QString &channelId) {
    analyticsLog(QString("analytics sdk version %1 , app version %2")
                     .arg(AnalyticsUtil::sdkVersionString(), AnalyticsUtil::appVersionString()));
    if (AnalyticsUtil::isEmptyString(appKey)) {
        AnalyticsApp::sharedInstance().noAppKeyException();
        return;
    }
    if (AnalyticsConfig::text(key::kAppKey).value_or(appKey) != appKey)
        platform::log("WARNING: Appkey is different from the past.");

    const AnalyticsConfig::Batch batch;
    AnalyticsConfig::setConfigure(appKey, key::kAppKey);
    AnalyticsConfig::setConfigure(qint64(quint32(reportPolicy)), key::kClientPolicy);
    app().appid = appKey;
    if (!AnalyticsConfig::contains(key::kPeriodStart))
        AnalyticsConfig::setConfigure(platform::now(), key::kPeriodStart);
    platform::postNotification(kGotAppkeyNotification);

    if (!AnalyticsUtil::isEmptyString(channelId))
        app().channel = channelId;
    AnalyticsSession::sharedInstance().followApplication();
}

void Analytics::startSession() {
    AnalyticsSession::sharedInstance().appActivate();
}

void Analytics::setAppVersion(const QString &version) {
    if (AnalyticsUtil::isEmptyString(version))
        return;
    app().appVersion = version;
    CrashCapture::sharedInstance().refreshSignalRecord();
}

void Analytics::setWrapperType(const QString &type, const QString &wrapperVersion) {
    if (!type.isEmpty())
        app().wrapperType = type;
    setWrapperVersion(wrapperVersion);
}

void Analytics::setWrapperVersion(const QString &version) {
    if (!version.isEmpty())
        app().wrapperVersion = version;
}

void Analytics::setCrashReportEnabled(bool enabled) {
    app().setCrashReportEnabled(enabled);
}

void Analytics::setLogEnabled(bool enabled) {
    analytics::setLogEnabled(enabled);
}

void Analytics::setBackgroundTaskEnabled(bool enabled) {
    app().backgroundTaskEnabled = enabled;
}

void Analytics::setEncryptEnabled(bool enabled) {
    app().encryptEnabled = enabled;
}

void Analytics::setLogSendInterval(double seconds) {
    if (seconds >= AnalyticsApp::kMinReportInterval) {
        AnalyticsConfig::setConfigure(seconds, key::kClientInterval);
        app().logSendInterval = AnalyticsApp::minReportInterval();
    } else {
        platform::log("ERROR: can't less 90s for log send interval.");
    }
}

void Analytics::setLatency(int seconds) {
    AnalyticsJob::sharedInstance().setLatencyCeiling(seconds);
}

void Analytics::event(const QString &id, const QString &label, qint64 acc) {
    AnalyticsEvent::eventJob(id, label, acc, 0);
}

void Analytics::event(const QString &id, qint64 acc) {
    AnalyticsEvent::eventJob(id, {}, acc, 0);
}

void Analytics::event(const QString &id, Duration durations) {
    AnalyticsEvent::eventJob(id, {}, 1, durations.count());
}

void Analytics::event(const QString &id, const QString &label, Duration durations) {
    if (isPlausible(durations))
        AnalyticsEvent::eventJob(id, label, 1, durations.count());
}

void Analytics::event(const QString &id, const QVariantMap &attributes) {
    AnalyticsEvent::event(id, attributes);
}

void Analytics::event(const QString &id, const QVariantMap &attributes, int counter) {
    QVariantMap counted = attributes;
    counted.insert(kCounterAttribute, QString::number(counter));
    AnalyticsEvent::event(id, counted);
}

void Analytics::event(const QString &id, const QVariantMap &attributes, Duration durations) {
    if (isPlausible(durations))
        AnalyticsEvent::event(id, attributes, qint32(durations.count()));
}

void Analytics::beginEvent(const QString &id, const QString &label) {
    AnalyticsEvent::beginEvent(id, label);
}

void Analytics::endEvent(const QString &id, const QString &label) {
    AnalyticsEvent::endEvent(id, label);
}

void Analytics::beginEvent(const QString &id, const QString &primarykey,
                           const QVariantMap &attributes) {
    AnalyticsEvent::beginEvent(id, primarykey, attributes);
}

void Analytics::endEventWithPrimarykey(const QString &id, const QString &primarykey) {
    AnalyticsEvent::endEventWithPrimarykey(id, primarykey);
}

void Analytics::logPageView(const QString &name, int seconds) {
    AnalyticsEvent::logPageView(name, seconds);
}

void Analytics::beginLogPageView(const QString &name) {
    AnalyticsEvent::beginLogPageView(name);
}

void Analytics::endLogPageView(const QString &name) {
    AnalyticsEvent::endLogPageView(name);
}

void Analytics::setLatitude(double latitude, double longitude) {
    AnalyticsLocation::sharedInstance().setLatitude(latitude, longitude);
}

void Analytics::setLocation(const Coordinate &location) {
    setLatitude(location.latitude, location.longitude);
}

void Analytics::profileSignInWithPUID(const QString &puid, const QString &provider) {
    AnalyticsSession::profileSignInPUID(puid, provider);
}

void Analytics::profileSignOff() {
    AnalyticsSession::profileSignOff();
}

} // namespace analytics
