#include "analytics/config.h"

#include "analytics/util.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage/user_defaults.h"

#include <atomic>

namespace analytics {
namespace {

std::atomic<bool> logSwitch = false;
int openBatches = 0;

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

} // namespace

AnalyticsConfig::Batch::Batch() {
    ++openBatches;
}

AnalyticsConfig::Batch::~Batch() {
    if (--openBatches == 0)
        defaults().synchronize();
}

QVariant AnalyticsConfig::configureWithKey(const QString &key) {
    return defaults().value(key);
}

bool AnalyticsConfig::contains(const QString &key) {
    return defaults().contains(key);
}

std::optional<QString> AnalyticsConfig::text(const QString &key) {
    return defaults().text(key);
}

qint32 AnalyticsConfig::integer(const QString &key) {
    return truncated<qint32>(number(key));
}

double AnalyticsConfig::number(const QString &key) {
    return defaults().number(key);
}

void AnalyticsConfig::setConfigure(const QVariant &value, const QString &key) {
    if (!value.isValid() || AnalyticsUtil::isEmptyString(key) || defaults().value(key) == value)
        return;
    const Batch batch;
    defaults().set(key, value);
}

void AnalyticsConfig::removeConfigureWithKey(const QString &key) {
    if (!contains(key))
        return;
    const Batch batch;
    defaults().remove(key);
}

void AnalyticsConfig::accumulateCount(qint64 count, const QString &key) {
    setConfigure(integer(key) + count, key);
}

void AnalyticsConfig::incrementRequest(bool success, qint64 usedMilliseconds) {
    const Batch batch;
    if (usedMilliseconds >= 1)
        setConfigure(usedMilliseconds, key::kLastRequestTime);
    accumulateCount(1, success ? key::kSuccessfulRequests : key::kFailedRequests);
}

void AnalyticsConfig::setLastPostDate() {
    const Batch batch;
    setConfigure(AnalyticsUtil::dateString(), key::kLastPostDate);
    setConfigure(platform::now(), key::kLastPostTime);
}

bool logEnabled() {
    return logSwitch;
}

void setLogEnabled(bool enabled) {
    logSwitch = enabled;
}

void analyticsLog(const QString &message) {
    if (logEnabled())
        platform::log("RDLOG: " + message);
}

void logException(const QString &reason) {
    platform::log(QString("Exception occurred: %1, (null)").arg(reason));
}

} // namespace analytics
