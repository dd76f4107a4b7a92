#pragma once

#include "analytics/config.h"
#include "analytics/thrift/field.h"
#include "analytics/thrift/protocol.h"
#include "platform/error.h"

/// Any record to and from the binary protocol.
namespace analytics::wire {

template <typename T>
inline constexpr Type kTypeOf = Type::Struct;
template <>
inline constexpr Type kTypeOf<qint32> = Type::I32;
template <>
inline constexpr Type kTypeOf<qint64> = Type::I64;
template <>
inline constexpr Type kTypeOf<double> = Type::Double;
template <>
inline constexpr Type kTypeOf<QString> = Type::String;
template <>
inline constexpr Type kTypeOf<QByteArray> = Type::String;
template <typename T>
inline constexpr Type kTypeOf<QList<T>> = Type::List;
template <typename T>
inline constexpr Type kTypeOf<QMap<QString, T>> = Type::Map;

/// Writes the fields that are set and present. It does not validate.
template <typename T>
void write(Writer &writer, const T &value) {
    if constexpr (kTypeOf<T> == Type::Struct) {
        T::fields(value, [&]<typename F>(qint16 id, const char *, Presence, const Field<F> &field) {
            if (const F *content = field.get()) {
                writer.writeFieldBegin(kTypeOf<F>, id);
                write(writer, *content);
            }
        });
        writer.writeFieldStop();
    } else if constexpr (kTypeOf<T> == Type::List) {
        writer.writeListBegin(kTypeOf<typename T::value_type>, value.size());
        for (const auto &element : value)
            write(writer, element);
    } else if constexpr (kTypeOf<T> == Type::Map) {
        writer.writeMapBegin(kTypeOf<typename T::mapped_type>, value.size());
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            writer.write(entry.key());
            write(writer, entry.value());
        }
    } else {
        writer.write(value);
    }
}

template <Record T>
void read(Reader &reader, T &record);

template <typename T>
T readValue(Reader &reader) {
    T value{};
    if constexpr (kTypeOf<T> == Type::Struct) {
        read(reader, value);
    } else if constexpr (kTypeOf<T> == Type::List) {
        for (quint32 left = reader.readListBegin(); left > 0; --left)
            value << readValue<typename T::value_type>(reader);
    } else if constexpr (kTypeOf<T> == Type::Map) {
        for (quint32 left = reader.readMapBegin(); left > 0; --left) {
            const QString key = reader.readMapKey();
            value.insert(key, readValue<typename T::mapped_type>(reader));
        }
    } else {
        reader.read(value);
    }
    return value;
}

/// Skips unknown and mistyped fields; of a repeated one the last counts. When the reader throws,
/// the record keeps the fields that had been read whole.
template <Record T>
void read(Reader &reader, T &record) {
    for (auto header = reader.readFieldBegin(); header.type != Type::Stop;
         header = reader.readFieldBegin()) {
        bool known = false;
        T::fields(record, [&]<typename F>(qint16 id, const char *, Presence, Field<F> &field) {
            if (id != header.id || kTypeOf<F> != header.type)
                return;
            known = true;
            if constexpr (std::same_as<F, QString>)
                field = reader.readText();
            else
                field = readValue<F>(reader);
        });
        if (!known)
            reader.skip(header.type);
    }
}

template <Record T>
QByteArray toBytes(const T &record) {
    Writer writer;
    write(writer, record);
    return writer.bytes().toByteArray();
}

/// A fault is logged, and what came before it is returned.
template <Record T>
T fromBytes(const QByteArray &bytes) {
    T record;
    try {
        Reader reader(bytes);
        read(reader, record);
    } catch (const std::exception &exception) {
        logException(exception.what());
    }
    return record;
}

/// Fails at the first required field that is not set. It does not look into nested records.
template <Record T>
platform::Result<void> validate(const T &record) {
    platform::Result<void> result;
    T::fields(record, [&](qint16, const char *name, Presence presence, const auto &field) {
        if (result && presence == Presence::Required && !field.isSet()) {
            result = platform::failure("TProtocolException", 0,
                                       QString("Required field '%1' is not set.").arg(name));
        }
    });
    return result;
}

} // namespace analytics::wire
