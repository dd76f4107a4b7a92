#pragma once

#include "analytics/thrift/coding.h"
#include "analytics/util.h"

namespace analytics::wire {

/// For a log: a record reads "Latent(latency:3,interval:60)", with every field, set or not.
template <typename T>
QString description(const T &value) {
    QStringList parts;
    if constexpr (kTypeOf<T> == Type::Struct) {
        T::fields(value, [&]<typename F>(qint16, const char *name, Presence,
                                         const Field<F> &field) {
            QString text;
            if constexpr (Field<F>::kIsNumber)
                text = description(field.value());
            else
                text = field.value() ? description(*field.value()) : kAbsentText;
            parts << QString(kTypeOf<F> == Type::String ? "%1:\"%2\"" : "%1:%2").arg(name, text);
        });
        return QString("%1(%2)").arg(T::kNames.structure, parts.join(','));
    } else if constexpr (kTypeOf<T> == Type::List) {
        return describeArray(value);
    } else if constexpr (kTypeOf<T> == Type::Map) {
        for (auto entry = value.begin(); entry != value.end(); ++entry)
            parts << QString("%1 = %2;").arg(entry.key(), description(entry.value()));
        return '{' + parts.join(' ') + '}';
    } else if constexpr (std::same_as<T, QByteArray>) {
        return '<' + QString::fromLatin1(value.toHex()) + '>';
    } else if constexpr (std::same_as<T, QString>) {
        return value;
    } else if constexpr (std::same_as<T, double>) {
        return QString::number(value, 'f', 6);
    } else {
        return QString::number(value);
    }
}

} // namespace analytics::wire
