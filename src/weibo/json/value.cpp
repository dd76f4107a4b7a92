#include "weibo/json/value.h"

#include "weibo/json/syntax.h"

#include <algorithm>

namespace weibo {
namespace {

template <typename List>
WBJsonArray arrayFrom(const List &list) {
    std::vector<WBJsonValue> objects;
    objects.reserve(list.size());
    for (const auto &element : list)
        objects.push_back(WBJsonValue::fromVariant(element));
    return WBJsonArray(std::move(objects));
}

/// Nothing if a key has no UTF-8 form.
std::optional<WBJsonDictionary> dictionaryFrom(const QVariantMap &map) {
    if (std::ranges::any_of(map.keys(), hasLoneSurrogate))
        return std::nullopt;
    std::vector<WBJsonMember> members;
    members.reserve(map.size());
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        members.push_back(
            {WBJsonString(entry.key().toStdString()), WBJsonValue::fromVariant(entry.value())});
    return WBJsonDictionary(std::move(members));
}

struct VariantMaker {
    QVariant operator()(const auto &scalar) const { return QVariant::fromValue(scalar); }
    QVariant operator()(const WBJsonString &text) const { return stringFromUtf8(text); }
    QVariant operator()(const WBJsonUnsupported &unsupported) const {
        return unsupported.variant();
    }
    QVariant operator()(const WBJsonArray &array) const {
        QVariantList list;
        list.reserve(array.count());
        for (const WBJsonValue &object : array)
            list.append(object.toVariant());
        return list;
    }
    QVariant operator()(const WBJsonDictionary &dictionary) const {
        QVariantMap map;
        for (const auto &[key, value] : dictionary)
            map.insert(stringFromUtf8(key), value.toVariant());
        return map;
    }
};

template <typename T>
std::optional<T> optionalOf(const T *value) {
    return value ? std::optional(*value) : std::nullopt;
}

} // namespace

WBJsonUnsupported::WBJsonUnsupported(QVariant variant)
    : m_block(new Block{.variant = std::move(variant)}) {}

WBJsonValue::WBJsonValue(const QString &text) {
    if (hasLoneSurrogate(text))
        m_storage.emplace<WBJsonUnsupported>(text);
    else
        m_storage.emplace<WBJsonString>(text.toStdString());
}

WBJsonValue WBJsonValue::fromVariant(const QVariant &variant) {
    switch (variant.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return variant.toBool();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return variant.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return variant.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return variant.toDouble();
    case QMetaType::QString:
        return variant.toString();
    case QMetaType::QStringList:
        return arrayFrom(variant.toStringList());
    case QMetaType::QVariantList:
        return arrayFrom(variant.toList());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        if (auto dictionary = dictionaryFrom(variant.toMap()))
            return *std::move(dictionary);
        // Kept as it is, like text with no UTF-8 form, so that encoding it fails.
        [[fallthrough]];
    default:
        WBJsonValue unsupported;
        unsupported.m_storage.emplace<WBJsonUnsupported>(variant);
        return unsupported;
    }
}

QVariant WBJsonValue::toVariant() const {
    return std::visit(VariantMaker(), m_storage);
}

std::optional<QString> WBJsonValue::string() const {
    const auto *text = as<WBJsonString>();
    return text ? std::optional(stringFromUtf8(*text)) : std::nullopt;
}

std::optional<WBJsonArray> WBJsonValue::array() const {
    return optionalOf(as<WBJsonArray>());
}

std::optional<WBJsonDictionary> WBJsonValue::dictionary() const {
    return optionalOf(as<WBJsonDictionary>());
}

} // namespace weibo
