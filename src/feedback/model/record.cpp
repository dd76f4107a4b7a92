#include "feedback/model/record.h"

#include "platform/data/text.h"

namespace feedback {
namespace {

// JSON may nest far more deeply than a property list that is still read.
constexpr int kMaxDepth = 32;

QVariant storableValue(const QVariant &value, int depth) {
    if (depth > kMaxDepth)
        return {};
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &entry : map)
            entry = storableValue(entry, depth + 1);
        map.removeIf([](QVariantMap::iterator entry) { return !entry->isValid(); });
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &entry : list)
            entry = storableValue(entry, depth + 1);
        list.removeAll(QVariant());
        return list;
    }
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return value;
    default:
        return platform::isNumber(value) ? value : QVariant();
    }
}

} // namespace

QString textAt(const QVariantMap &map, const QString &key) {
    return platform::textOf(map.value(key)).value_or(QString());
}

std::optional<QString> recordingPath(const Record &record) {
    if (textAt(record, kType) == kDevReply)
        return std::nullopt;
    return platform::valueAs<QString>(record.value(kAudio));
}

QVariantMap storable(const QVariantMap &map) {
    return storableValue(map, 0).toMap();
}

Records toRecords(const QVariant &list) {
    Records records;
    for (const QVariant &entry : list.toList()) {
        if (const auto record = platform::valueAs<Record>(entry))
            records.append(*record);
    }
    return records;
}

QVariantList toList(const Records &records) {
    return {records.begin(), records.end()};
}

} // namespace feedback
