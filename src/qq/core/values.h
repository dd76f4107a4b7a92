#pragma once

#include "platform/data/raw_url.h"

#include <QVariant>

#include <optional>

/// Values that may be absent. The peers tell an absent value from an empty one, and so do we.
namespace qq {

using Text = std::optional<QString>;
using Bytes = std::optional<QByteArray>;
using Url = std::optional<platform::RawUrl>;

/// Whether the value is there and not empty.
template <typename T>
bool hasContent(const std::optional<T> &value) {
    return value && !value->isEmpty();
}

/// UTF-16 units of a text, or bytes; 0 when absent.
template <typename T>
qsizetype lengthOf(const std::optional<T> &value) {
    return value ? value->size() : 0;
}

/// Invalid when absent.
template <typename T>
QVariant toVariant(const std::optional<T> &value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <typename T>
QVariant toVariant(const std::optional<QList<T>> &values) {
    return values ? QVariantList(values->begin(), values->end()) : QVariant();
}

/// The elements that are exactly a `T`; nothing when the value is not a list.
template <typename T>
std::optional<QList<T>> listOf(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<T> elements;
    for (const QVariant &element : value.toList()) {
        if (element.metaType() == QMetaType::fromType<T>())
            elements.append(element.value<T>());
    }
    return elements;
}

} // namespace qq
