#include "analytics/core/record_cache.h"

#include "analytics/config.h"
#include "analytics/util.h"
#include "platform/data/text.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/property_list.h"

namespace analytics {
namespace {

using platform::ArchivedObject;

/// Where the records of one kind stand in the file.
struct Kind {
    const char *entry;
    const char *className;
};

constexpr Kind kTerminates{"terminate", "TerminateRecord"};
constexpr Kind kEvents{"event", "EventRecord"};
constexpr Kind kKeyedEvents{"ekv", "EkvRecord"};
constexpr Kind kErrors{"error", "ErrorRecord"};

QString textIn(const ArchivedObject &object, const char *key) {
    return platform::valueAs<QString>(object.value(key)).value_or(QString());
}

double numberIn(const ArchivedObject &object, const char *key) {
    return platform::doubleOf(object.value(key));
}

qint32 int32In(const ArchivedObject &object, const char *key) {
    return qint32(platform::integerOf(object.value(key)));
}

QVariant unlessEmpty(const QString &text) {
    return text.isEmpty() ? QVariant() : text;
}

void encode(const EventRecord &record, ArchivedObject &object) {
    object.fields.insert({{"self.event_id", record.event_id},
                          {"self.label", unlessEmpty(record.label)},
                          {"self.values", QVariant()}});
    object.scalars.insert({{"self.acc", qint32(record.acc)}, {"self.du", qint32(record.du)}});
}

void decode(const ArchivedObject &object, EventRecord &record) {
    record.event_id = textIn(object, "self.event_id");
    record.label = textIn(object, "self.label");
    record.acc = int32In(object, "self.acc");
    record.du = int32In(object, "self.du");
}

void encode(const EkvRecord &record, ArchivedObject &object) {
    QVariantMap values = record.values;
    // One attribute of a type that no archive holds must not cost all the other records.
    values.removeIf([](QVariantMap::iterator entry) {
        return !platform::textOf(*entry) && !platform::archive(*entry);
    });
    object.fields.insert(
        {{"self.id", record.id}, {"self.key", unlessEmpty(record.key)}, {"self.values", values}});
    object.scalars.insert("self.du", record.du);
    if (record.isGame)
        object.fields.insert("self.type", "gkv");
}

void decode(const ArchivedObject &object, EkvRecord &record) {
    record.id = textIn(object, "self.id");
    record.key = textIn(object, "self.key");
    record.values = object.value("self.values").toMap();
    record.du = int32In(object, "self.du");
    record.isGame = textIn(object, "self.type") != kKeyedEvents.entry;
}

void encode(const ErrorRecord &record, ArchivedObject &object) {
    object.fields.insert("self.context", record.context);
}

void decode(const ArchivedObject &object, ErrorRecord &record) {
    record.context = textIn(object, "self.context");
}

void encode(const TerminateRecord &record, ArchivedObject &object) {
    QVariantList pages;
    for (const PageView &page : record.pageViews)
        pages << QVariant(QVariantList{page.name, page.seconds});
    object.fields.insert("self.pageViews", pages);
    object.scalars.insert({{"self.duration", record.duration},
                           {"self.latitude", record.location.latitude},
                           {"self.longitude", record.location.longitude},
                           {"self.gps_time", record.location.gps_time}});
}

void decode(const ArchivedObject &object, TerminateRecord &record) {
    for (const QVariant &item : object.value("self.pageViews").toList()) {
        if (const QVariantList page = item.toList(); page.size() >= 2)
            record.pageViews << PageView{page[0].toString(), qint32(platform::integerOf(page[1]))};
        else
            logException("A page view lacks its name or its duration");
    }
    record.duration = numberIn(object, "self.duration");
    record.location = {numberIn(object, "self.latitude"), numberIn(object, "self.longitude"),
                       platform::integerOf(object.value("self.gps_time"))};
}

ArchivedObject encodeBase(const BaseRecord &record, Kind kind) {
    // The date and the time follow from `ts`, so the caller that records an event is spared them.
    const QDateTime made = QDateTime::fromSecsSinceEpoch(truncated<quint32>(record.ts));
    return {.classes = {kind.className, "BaseRecord"},
            .fields = {{"self.type", kind.entry},
                       {"self.date", made.toString("yyyy-MM-dd")},
                       {"self.time", made.toString("HH:mm:ss")},
                       {"self.session_id", record.session_id}},
            .scalars = {{"self.sendingFlag", false}, {"self.ts", record.ts}}};
}

template <typename Record>
void store(const QList<Record> &records, Kind kind, QVariantMap &body) {
    if (records.isEmpty())
        return;
    QVariantList objects;
    for (const Record &record : records) {
        ArchivedObject object = encodeBase(record, kind);
        encode(record, object);
        objects << QVariant::fromValue(object);
    }
    platform::insertIfPresent(body, kind.entry, platform::archive(objects));
}

template <typename Record>
QList<Record> restore(const QVariantMap &body, Kind kind) {
    if (!body.contains(kind.entry))
        return {};
    const auto objects = platform::unarchive(body[kind.entry].toByteArray(), {kind.className});
    QList<Record> records;
    for (const QVariant &value : objects.value_or(QVariant()).toList()) {
        const auto object = platform::valueAs<ArchivedObject>(value);
        if (!object)
            continue;
        Record &record = records.emplaceBack();
        record.ts = numberIn(*object, "self.ts");
        record.session_id = textIn(*object, "self.session_id");
        decode(*object, record);
    }
    return records;
}

} // namespace

Records readRecordCache(const QString &path) {
    const auto file = platform::readPropertyList(path, QMetaType::QVariantMap);
    const QVariantMap body = file.value_or(QVariant()).toMap().value("body").toMap();
    return {.terminates = restore<TerminateRecord>(body, kTerminates),
            .events = restore<EventRecord>(body, kEvents),
            .ekv = restore<EkvRecord>(body, kKeyedEvents),
            .errors = restore<ErrorRecord>(body, kErrors)};
}

platform::Result<void> writeRecordCache(const QString &path, const Records &records) {
    QVariantMap body;
    store(records.terminates, kTerminates, body);
    store(records.events, kEvents, body);
    store(records.ekv, kKeyedEvents, body);
    store(records.errors, kErrors, body);
    return platform::writePropertyList(path, QVariantMap{{"body", body}},
                                       platform::PropertyListFormat::Xml);
}

} // namespace analytics
