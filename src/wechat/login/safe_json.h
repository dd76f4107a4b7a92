#pragma once

#include "platform/data/text.h"
#include "wechat/text.h"

#include <QVariantList>
#include <QVariantMap>

/// Reading the service's answers, whose values may be of any type. Each gives nothing, or 0, for
/// a value of another type; a number may also come as a text that starts with one.
namespace wechat {

inline Text stringForKey(const QVariantMap &map, const QString &key) {
    return platform::valueAs<QString>(map.value(key));
}

inline std::optional<QVariantList> arrayForKey(const QVariantMap &map, const QString &key) {
    return platform::valueAs<QVariantList>(map.value(key));
}

inline std::optional<QVariantMap> dictionaryForKey(const QVariantMap &map, const QString &key) {
    return platform::valueAs<QVariantMap>(map.value(key));
}

inline qint64 integerForKey(const QVariantMap &map, const QString &key) {
    return platform::integerOf(map.value(key));
}

inline float floatForKey(const QVariantMap &map, const QString &key) {
    return float(platform::doubleOf(map.value(key)));
}

inline double doubleForKey(const QVariantMap &map, const QString &key) {
    return platform::doubleOf(map.value(key));
}

} // namespace wechat
