#include "analytics/core/records.h"

#include "analytics/config.h"
#include "analytics/util.h"

namespace analytics {

qint32 BaseRecord::age() const {
    return truncated<qint32>((platform::now() - ts) * 1000);
}

size_t qHash(const BaseRecord &record) {
    return truncated<size_t>(record.ts);
}

void EventRecord::outputRDLog() const {
    if (!logEnabled())
        return;
    QString line = QString("event: session_id=%1, event=%2").arg(session_id, event_id);
    if (!label.isEmpty())
        line += ", label=" + label;
    if (du >= 1)
        line += ", du=" + QString::number(du);
    analyticsLog(line);
}

void EkvRecord::outputRDLog() const {
    if (!logEnabled())
        return;
    QString line = QString("%1: session_id=%2, id=%3").arg(isGame ? "gkv" : "ekv", session_id, id);
    if (du >= 1)
        line += ", duration=" + QString::number(du);
    if (!key.isEmpty())
        line += ",key=" + key;
    if (!values.isEmpty())
        line += ",values=" + AnalyticsUtils::describe(values);
    analyticsLog(line);
}

void ErrorRecord::outputRDLog() const {
    analyticsLog(QString("error: session_id=%1, context=%2").arg(session_id, context));
}

bool TerminateRecord::hasGPSInfo() const {
    return location.latitude != 0 && location.longitude != 0 && location.gps_time > 0;
}

void TerminateRecord::outputRDLog() const {
    QString line = QString("session: session_id=%1, duration=%2")
                       .arg(session_id, QString::number(duration, 'f', 6));
    if (!pageViews.isEmpty())
        line += ",pageViews=" + describeArray(pageViews);
    analyticsLog(line);
}

bool Records::isEmpty() const {
    return terminates.isEmpty() && events.isEmpty() && ekv.isEmpty() && errors.isEmpty();
}

void Records::add(const Records &others) {
    terminates << others.terminates;
    events << others.events;
    ekv << others.ekv;
    errors << others.errors;
}

} // namespace analytics
