#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wechat {

/// WeChat tells an absent value from an empty one, so nearly every field can be either.
using Text = std::optional<QString>;
using Bytes = std::optional<QByteArray>;

/// Whether the value is there and not empty.
template <typename T>
bool isFilled(const std::optional<T> &value) {
    return value && !value->isEmpty();
}

/// Whether the value is absent or has at most `limit` UTF-16 units or bytes.
template <typename T>
bool fits(const std::optional<T> &value, qsizetype limit) {
    return !value || value->size() <= limit;
}

/// Whether the value has from 1 to `limit` units.
inline bool isFilledUpTo(const Text &value, qsizetype limit) {
    return isFilled(value) && fits(value, limit);
}

inline QString orEmpty(const Text &value) {
    return value.value_or(QString());
}

} // namespace wechat
