#include "analytics/core/event.h"

#include "analytics/core/work_dispatch.h"
#include "analytics/util.h"
#include "platform/log.h"

namespace analytics {
namespace {

constexpr qsizetype kMaxIdBytes = 128;
constexpr qsizetype kMaxNameBytes = 128;
constexpr qsizetype kMaxValueBytes = 256;
constexpr qsizetype kMaxAttributes = 10;

enum class Kind { Keyed, Game };

/// The first ten, and for a keyed event the counter besides.
QVariantMap limited(const QVariantMap &attributes, Kind kind) {
    if (attributes.size() <= kMaxAttributes)
        return attributes;
    QVariantMap kept;
    qsizetype counted = 0;
    for (auto entry = attributes.begin(); entry != attributes.end(); ++entry) {
        if ((kind == Kind::Keyed && entry.key() == kCounterAttribute) || counted++ < kMaxAttributes)
            kept.insert(entry.key(), entry.value());
    }
    return kept;
}

} // namespace

QVariantMap EkvRecord::processDictionary(const QVariantMap &attributes, bool isGame) {
    const Kind kind = isGame ? Kind::Game : Kind::Keyed;
    QVariantMap kept;
    for (auto entry = attributes.begin(); entry != attributes.end(); ++entry) {
        const QString name = AnalyticsUtil::getString(entry.key(), kMaxNameBytes);
        if (kind == Kind::Game && entry->isValid()) {
            kept.insert(name, *entry);
        } else if (entry->typeId() == QMetaType::QString) {
            kept.insert(name, AnalyticsUtil::getString(entry->toString(), kMaxValueBytes));
        } else {
            platform::log(QString("RDLOG: (ERROR) Rudor event's keys and values must be string "
                                  ",key's max length %1 and value's max length 256")
                              .arg(kind == Kind::Game ? 64 : 128));
        }
    }
    return kept;
}

namespace {

bool usesReservedName(const QVariantMap &attributes) {
    static const QStringList reserved{"id", "ts", "du"};
    if (std::none_of(reserved.begin(), reserved.end(),
                     [&](const QString &name) { return attributes.contains(name); })) {
        return false;
    }
    platform::log("RDLOG: (ERROR) 关键字id, ts, du是Rudor SDK保留字段，不能作为key使用。");
    return true;
}

void sendWithAttributes(const QString &id, const QVariantMap &attributes, qint32 durations,
                        Kind kind) {
    if (!AnalyticsEvent::validEventID(id) || attributes.isEmpty())
        return;
    const QVariantMap kept = limited(attributes, kind);
    if (usesReservedName(kept))
        return;
    WorkDispatch::sendEvent(
        EkvRecord{.id = id,
                  .values = EkvRecord::processDictionary(kept, kind == Kind::Game),
                  .du = std::max(durations, 0),
                  .isGame = kind == Kind::Game});
}

EventRecord timedEvent(const QString &id, const QString &label) {
    return {.event_id = id, .label = AnalyticsUtil::isEmptyString(label) ? QString() : label};
}

} // namespace

bool AnalyticsEvent::validEventID(const QString &id) {
    if (AnalyticsUtil::isEmptyString(id))
        return false;
    if (AnalyticsUtil::getString(id, kMaxIdBytes).size() == id.size())
        return true;
    platform::log(QString("RDLOG: (Warning) event_id (%1) max bytes length > %2")
                      .arg(id, QString::number(kMaxIdBytes)));
    return false;
}

void AnalyticsEvent::eventJob(const QString &id, const QString &label, qint64 acc, qint64 du) {
    if (validEventID(id) && du < kMaxEventMilliseconds)
        WorkDispatch::sendEvent(EventRecord{.event_id = id, .label = label, .acc = acc, .du = du});
}

void AnalyticsEvent::beginEvent(const QString &id, const QString &label) {
    if (validEventID(id))
        WorkDispatch::sendEvent(work::Begin<EventRecord>{timedEvent(id, label)});
}

void AnalyticsEvent::endEvent(const QString &id, const QString &label) {
    if (validEventID(id))
        WorkDispatch::sendEvent(work::End<EventRecord>{timedEvent(id, label)});
}

void AnalyticsEvent::event(const QString &id, const QVariantMap &attributes, qint32 durations) {
    sendWithAttributes(id, attributes, durations, Kind::Keyed);
}

void AnalyticsEvent::gameEvent(const QString &id, const QVariantMap &attributes, qint32 durations) {
    sendWithAttributes(id, attributes, durations, Kind::Game);
}

void AnalyticsEvent::beginEvent(const QString &id, const QString &primarykey,
                                const QVariantMap &attributes) {
    if (!validEventID(id) || AnalyticsUtil::isEmptyString(primarykey) || attributes.isEmpty() ||
        usesReservedName(attributes)) {
        return;
    }
    const QVariantMap values = EkvRecord::processDictionary(limited(attributes, Kind::Keyed));
    WorkDispatch::sendEvent(
        work::Begin<EkvRecord>{{.id = id, .key = primarykey, .values = values}});
}

void AnalyticsEvent::endEventWithPrimarykey(const QString &id, const QString &primarykey) {
    if (validEventID(id))
        WorkDispatch::sendEvent(work::End<EkvRecord>{{.id = id, .key = primarykey}});
}

void AnalyticsEvent::logPageView(const QString &name, int seconds) {
    if (seconds >= 1 && !AnalyticsUtil::isEmptyString(name))
        WorkDispatch::sendEvent(PageView{name, seconds});
}

void AnalyticsEvent::beginLogPageView(const QString &name) {
    if (!AnalyticsUtil::isEmptyString(name))
        WorkDispatch::sendEvent(work::PageBegin{name});
}

void AnalyticsEvent::endLogPageView(const QString &name) {
    WorkDispatch::sendEvent(work::PageEnd{name});
}

} // namespace analytics
