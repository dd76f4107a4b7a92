#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <optional>

namespace analytics::wire {

/// A field of a record. Giving it a value sets it; a field that is not a number may be set and yet
/// absent, and is then not written.
template <typename T>
class Field {
public:
    static constexpr bool kIsNumber = std::is_arithmetic_v<T>;
    using Slot = std::conditional_t<kIsNumber, T, std::optional<T>>;

    Field() = default;
    template <typename Value>
    requires(!std::same_as<std::remove_cvref_t<Value>, Field> && std::convertible_to<Value, Slot>)
        Field(Value &&value)
        : m_slot(std::forward<Value>(value)), m_set(true) {}

    bool isSet() const { return m_set; }
    /// A number keeps its value.
    void unset() {
        m_set = false;
        if constexpr (!kIsNumber)
            m_slot.reset();
    }

    /// Whether it is set or not.
    const Slot &value() const { return m_slot; }

    /// What goes on the wire; null if nothing does.
    const T *get() const {
        if constexpr (kIsNumber)
            return m_set ? &m_slot : nullptr;
        else
            return m_slot ? &*m_slot : nullptr;
    }

    /// The value, to be changed in place; an empty one is made if there is none.
    T &edit() requires(!kIsNumber) {
        m_set = true;
        if (!m_slot)
            m_slot = T();
        return *m_slot;
    }

private:
    Slot m_slot{};
    bool m_set = false;
};

template <typename T>
using ListField = Field<QList<T>>;
template <typename T>
using MapField = Field<QMap<QString, T>>;

enum class Presence { Required, Optional };

struct Names {
    /// In an archive.
    const char *className;
    /// In a description.
    const char *structure;
};

/// A record has `kNames` and a table: `fields(record, visit)` calls `visit(id, name, presence,
/// field)` for each field, in the order of the ids. Everything else is done over that table.
template <typename T>
concept Record = std::same_as<decltype(T::kNames), const Names>;

} // namespace analytics::wire
