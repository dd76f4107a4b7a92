#pragma once

#include "analytics/thrift/coding.h"
#include "platform/storage/keyed_archive.h"

/// Any record to and from a keyed archive, in which each field that is set stands under its name.
namespace analytics::wire {

template <typename T>
QVariant encode(const T &value) {
    if constexpr (kTypeOf<T> == Type::Struct) {
        platform::ArchivedObject object{{T::kNames.className}};
        T::fields(value,
                  [&]<typename F>(qint16, const char *name, Presence, const Field<F> &field) {
                      if (field.isSet()) {
                          (Field<F>::kIsNumber ? object.scalars : object.fields)
                              .insert(name, field.get() ? encode(*field.get()) : QVariant());
                      }
                  });
        return QVariant::fromValue(object);
    } else if constexpr (kTypeOf<T> == Type::List) {
        QVariantList elements;
        for (const auto &element : value)
            elements << encode(element);
        return elements;
    } else if constexpr (kTypeOf<T> == Type::Map) {
        QVariantMap entries;
        for (auto entry = value.begin(); entry != value.end(); ++entry)
            entries.insert(entry.key(), encode(entry.value()));
        return entries;
    } else {
        return value;
    }
}

template <typename T>
T decode(const QVariant &archived) {
    T value{};
    if constexpr (kTypeOf<T> == Type::Struct) {
        const auto object = archived.value<platform::ArchivedObject>();
        T::fields(value, [&]<typename F>(qint16, const char *name, Presence, Field<F> &field) {
            if (const QVariant member = object.value(name); member.isValid())
                field = decode<F>(member);
            else if (object.fields.contains(name))
                field = typename Field<F>::Slot();
            else
                field.unset();
        });
    } else if constexpr (kTypeOf<T> == Type::List) {
        for (const QVariant &element : archived.toList())
            value << decode<typename T::value_type>(element);
    } else if constexpr (kTypeOf<T> == Type::Map) {
        const QVariantMap entries = archived.toMap();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            value.insert(entry.key(), decode<typename T::mapped_type>(entry.value()));
    } else {
        value = archived.value<T>();
    }
    return value;
}

/// The classes that an archive of a `T` can hold.
template <typename T>
QStringList classNames() {
    QStringList names;
    if constexpr (kTypeOf<T> == Type::Struct) {
        names << T::kNames.className;
        const T record;
        T::fields(record, [&]<typename F>(qint16, const char *, Presence, const Field<F> &) {
            names << classNames<F>();
        });
    } else if constexpr (kTypeOf<T> == Type::List) {
        names = classNames<typename T::value_type>();
    } else if constexpr (kTypeOf<T> == Type::Map) {
        names = classNames<typename T::mapped_type>();
    }
    return names;
}

template <Record T>
std::optional<QByteArray> archive(const T &record) {
    return platform::archive(encode(record));
}

/// Nothing for an archive that is damaged or holds something else.
template <Record T>
std::optional<T> unarchive(const QByteArray &bytes) {
    const QVariant root = platform::unarchive(bytes, classNames<T>()).value_or(QVariant());
    if (root.value<platform::ArchivedObject>().className() != T::kNames.className)
        return std::nullopt;
    return decode<T>(root);
}

} // namespace analytics::wire
