#include "platform/storage/property_list.h"

#include "platform/data/text.h"
#include "platform/storage/property_list_bounds.h"
#include "platform/storage/property_list_bulk.h"

#include <QDateTime>
#include <QScopeGuard>

#include <plist/plist.h>

#include <cerrno>
#include <limits>
#include <memory>

namespace platform {
namespace {

using Node = std::unique_ptr<void, decltype([](plist_t node) { plist_free(node); })>;

// Property lists count from the start of 2001.
constexpr qint64 kEpochMilliseconds = 978'307'200'000;

std::optional<QVariant> toVariant(plist_t node, int depth);

std::optional<QVariant> toList(plist_t node, int depth) {
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    const auto release = qScopeGuard([&] { free(iterator); });
    QVariantList list;
    while (true) {
        plist_t child = nullptr;
        plist_array_next_item(node, iterator, &child);
        if (!child)
            return list;
        auto value = toVariant(child, depth + 1);
        if (!value)
            return std::nullopt;
        list.append(std::move(*value));
    }
}

std::optional<QVariant> toMap(plist_t node, int depth) {
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const auto release = qScopeGuard([&] { free(iterator); });
    QVariantMap map;
    while (true) {
        char *rawKey = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &child);
        const QString key = QString::fromUtf8(rawKey);
        free(rawKey);
        if (!child)
            return map;
        const auto value = toVariant(child, depth + 1);
        if (!value)
            return std::nullopt;
        map.insert(key, *value);
    }
}

template <typename T>
T scalar(plist_t node, void (*getter)(plist_t, T *)) {
    T value = {};
    getter(node, &value);
    return value;
}

QDateTime toDate(plist_t node) {
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // The fraction comes without its sign.
    const qint64 fraction = qRound(microseconds / 1000.0) * (seconds < 0 ? -1 : 1);
    return QDateTime::fromMSecsSinceEpoch(kEpochMilliseconds + seconds * 1000LL + fraction);
}

std::optional<QVariant> toVariant(plist_t node, int depth) {
    if (!node || depth > kMaxPropertyListDepth)
        return std::nullopt;
    uint64_t length = 0;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
        return bool(scalar(node, plist_get_bool_val));
    case PLIST_UINT:
        return qint64(scalar(node, plist_get_uint_val));
    case PLIST_REAL:
        return scalar(node, plist_get_real_val);
    case PLIST_UID:
        return QVariant::fromValue(Uid{scalar(node, plist_get_uid_val)});
    case PLIST_DATE:
        return toDate(node);
    case PLIST_STRING:
        return QString::fromUtf8(plist_get_string_ptr(node, &length));
    case PLIST_DATA: {
        const char *bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_ARRAY:
        return toList(node, depth);
    case PLIST_DICT:
        return toMap(node, depth);
    default:
        return std::nullopt;
    }
}

Node toNode(const QVariant &value, int depth, BulkData *bulk);

Node arrayNode(const QVariantList &list, int depth, BulkData *bulk) {
    Node array(plist_new_array());
    for (const QVariant &item : list) {
        Node child = toNode(item, depth + 1, bulk);
        if (!child)
            return nullptr;
        plist_array_append_item(array.get(), child.release());
    }
    return array;
}

Node dictionaryNode(const QVariantMap &map, int depth, BulkData *bulk) {
    Node dictionary(plist_new_dict());
    for (const auto &[key, item] : map.asKeyValueRange()) {
        Node child = toNode(item, depth + 1, bulk);
        if (!child)
            return nullptr;
        plist_dict_set_item(dictionary.get(), key.toUtf8().constData(), child.release());
    }
    return dictionary;
}

Node dateNode(const QDateTime &date) {
    using Limits = std::numeric_limits<int32_t>;
    const qint64 milliseconds = date.toMSecsSinceEpoch() - kEpochMilliseconds;
    const qint64 seconds = std::clamp<qint64>(milliseconds / 1000, Limits::min(), Limits::max());
    return Node(plist_new_date(int32_t(seconds), int32_t(milliseconds % 1000 * 1000)));
}

Node toNode(const QVariant &value, int depth, BulkData *bulk) {
    if (depth > kMaxPropertyListDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool()));
    case QMetaType::Float:
    case QMetaType::Double:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return Node(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = bulk ? bulk->standIn(value.toByteArray()) : value.toByteArray();
        return Node(plist_new_data(bytes.constData(), bytes.size()));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return arrayNode(value.toList(), depth, bulk);
    case QMetaType::QVariantMap:
        return dictionaryNode(value.toMap(), depth, bulk);
    default:
        if (const auto uid = valueAs<Uid>(value))
            return Node(plist_new_uid(uid->index));
        return isNumber(value) ? Node(plist_new_uint(uint64_t(value.toLongLong()))) : nullptr;
    }
}

std::optional<QByteArrayList> serializeInChunks(const QVariant &value, PropertyListFormat format) {
    BulkData bulk;
    const Node root = toNode(value, 0, format == PropertyListFormat::Binary ? &bulk : nullptr);
    if (!root)
        return std::nullopt;
    char *bytes = nullptr;
    uint32_t length = 0;
    (format == PropertyListFormat::Binary ? plist_to_bin : plist_to_xml)(root.get(), &bytes,
                                                                         &length);
    if (!bytes)
        return std::nullopt;
    const auto release = qScopeGuard([&] { free(bytes); });
    return bulk.restore(QByteArray(bytes, length));
}

} // namespace

std::optional<QVariant> parsePropertyList(const QByteArray &bytes) {
    plist_t root = nullptr;
    if (bytes.startsWith("bplist00")) {
        if (isBoundedBinaryPropertyList(bytes))
            plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    } else if (bytes.contains("</plist>") && isBoundedXmlPropertyList(bytes)) {
        // Without the closing tag libplist would return as much of a cut file as it could read.
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    }
    return toVariant(Node(root).get(), 0);
}

std::optional<QByteArray> serializePropertyList(const QVariant &value, PropertyListFormat format) {
    const auto chunks = serializeInChunks(value, format);
    return chunks ? std::optional(BulkData::join(*chunks)) : std::nullopt;
}

std::optional<QVariant> readPropertyList(const QString &path, QMetaType::Type root) {
    const Result<QByteArray> bytes = readFile(path);
    if (!bytes && bytes.error().code == ENOENT)
        return std::nullopt;
    auto value = bytes ? parsePropertyList(*bytes) : std::nullopt;
    if (value && value->typeId() == root)
        return value;
    moveAside(path);
    return std::nullopt;
}

Result<void> writePropertyList(const QString &path, const QVariant &value,
                               PropertyListFormat format, Durability durability) {
    const auto chunks = serializeInChunks(value, format);
    if (!chunks)
        return failure(kFileErrorDomain, EINVAL, path + ": the value is not a property list");
    return writeFileInChunks(path, *chunks, durability);
}

} // namespace platform
