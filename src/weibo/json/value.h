#pragma once

#include "weibo/json/items.h"
#include "weibo/json/shared.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

/// The trees that the JSON codec reads and writes.
///
/// An array or a dictionary is a handle: copying one in C++ shares its contents, so a mutable tree
/// can be edited at any depth. Every handle, and so every value, is a single pointer beside the
/// value's kind, so that a parsed tree takes little room and little time to make and to destroy.
/// Immutable ones may be read from several threads. Changing an immutable container, or any
/// container during a loop over it, throws `std::logic_error`, and so does any use of a handle that
/// was moved from, until it is assigned again; an index beyond the end throws `std::out_of_range`.
namespace weibo {

class WBJsonValue;
struct WBJsonMember;
class WBJsonDictionaryEnumerator;

enum class Mutability { Immutable, Mutable };

/// Walks a container in order, and notices a change to it.
template <typename Item>
class WBJsonIterator {
public:
    WBJsonIterator(const WBJsonItems<Item> &items, const quint64 &mutations)
        : m_items(&items), m_mutations(&mutations), m_expected(mutations) {}

    const Item &operator*() const {
        if (m_index >= m_items->size())
            throw std::out_of_range("The collection was mutated while being enumerated.");
        return (*m_items)[m_index];
    }
    WBJsonIterator &operator++() {
        if (*m_mutations != m_expected)
            throw std::logic_error("The collection was mutated while being enumerated.");
        ++m_index;
        return *this;
    }
    bool operator==(std::default_sentinel_t) const { return m_index >= m_items->size(); }

private:
    const WBJsonItems<Item> *m_items;
    const quint64 *m_mutations;
    quint64 m_expected;
    size_t m_index = 0;
};

class WBJsonArray {
public:
    /// Empty and mutable.
    WBJsonArray();
    explicit WBJsonArray(std::vector<WBJsonValue> objects,
                         Mutability mutability = Mutability::Mutable);
    /// Takes the objects, leaving each as moved from: for a maker that gathers them elsewhere.
    static WBJsonArray takeObjects(std::span<WBJsonValue> objects, Mutability mutability);
    /// Takes the objects over as they lie, which the maker then forgets without destroying them.
    static WBJsonArray adoptObjects(std::span<WBJsonValue> objects, Mutability mutability);

    size_t count() const;
    bool isMutable() const;
    /// Like the reference from `objectAtIndex`, the range is valid until the next change.
    std::span<const WBJsonValue> getObjects(size_t location, size_t length) const;
    const WBJsonValue &objectAtIndex(size_t index) const;
    WBJsonIterator<WBJsonValue> begin() const;
    std::default_sentinel_t end() const { return {}; }

    void addObject(WBJsonValue object);
    void insertObject(WBJsonValue object, size_t index);
    void removeObjectAtIndex(size_t index);
    void replaceObjectAtIndex(size_t index, WBJsonValue object);

    /// Both are shallow. `copy` is immutable, and is this very array if that already is.
    WBJsonArray copy() const;
    WBJsonArray mutableCopy() const;

    bool operator==(const WBJsonArray &other) const;

private:
    struct Contents;
    // Defined where the contents are known.
    friend void retainShared(Contents *contents) noexcept;
    friend void releaseShared(Contents *contents) noexcept;
    explicit WBJsonArray(WBJsonShared<Contents> contents);
    /// Throws `std::logic_error` for a handle that was moved from.
    Contents &contents() const;
    WBJsonShared<Contents> m_contents;
};

/// Keeps its keys in the order in which they first came.
class WBJsonDictionary {
public:
    /// Empty and mutable.
    WBJsonDictionary();
    /// Of members with the same key, the last one's value holds.
    explicit WBJsonDictionary(std::vector<WBJsonMember> members,
                              Mutability mutability = Mutability::Mutable);
    /// Takes the members over as they lie, for a maker that gathers them elsewhere, forgets them
    /// afterwards without destroying them, and kept each key's `keyHash`, one for each member in
    /// order.
    static WBJsonDictionary adoptMembers(std::span<WBJsonMember> members,
                                         std::span<const size_t> keyHashes, Mutability mutability);

    /// What the dictionary files a key under. With the process's seed, so that a sender cannot
    /// choose keys that all collide.
    static size_t keyHash(std::string_view key);

    size_t count() const;
    bool isMutable() const;
    /// Null for a missing key; valid until the next change.
    const WBJsonValue *objectForKey(const QString &key) const;
    QStringList allKeys() const;
    /// Fills either list, or both, with the values and the keys in order.
    void getObjects(std::vector<WBJsonValue> *objects, QStringList *keys) const;
    WBJsonDictionaryEnumerator keyEnumerator() const;
    WBJsonIterator<WBJsonMember> begin() const;
    std::default_sentinel_t end() const { return {}; }

    void setObject(WBJsonValue object, const QString &key);
    void removeObjectForKey(const QString &key);

    /// Both are shallow. `copy` is immutable, and is this very dictionary if that already is.
    WBJsonDictionary copy() const;
    WBJsonDictionary mutableCopy() const;

    /// Whatever the order of the keys.
    bool operator==(const WBJsonDictionary &other) const;

private:
    struct Contents;
    // Defined where the contents are known.
    friend void retainShared(Contents *contents) noexcept;
    friend void releaseShared(Contents *contents) noexcept;
    explicit WBJsonDictionary(WBJsonShared<Contents> contents);
    /// Throws `std::logic_error` for a handle that was moved from.
    Contents &contents() const;
    WBJsonShared<Contents> m_contents;
    friend class WBJsonDictionaryEnumerator;
};

/// Gives the keys of a dictionary one at a time, in order, and keeps the dictionary alive. Unlike
/// a loop over it, it allows changes between the steps.
class WBJsonDictionaryEnumerator {
public:
    explicit WBJsonDictionaryEnumerator(WBJsonDictionary dictionary)
        : m_dictionary(std::move(dictionary)) {}

    /// Nothing once every key was given.
    std::optional<QString> nextObject();
    /// The keys not yet given; it is exhausted afterwards.
    QStringList allObjects();

private:
    WBJsonDictionary m_dictionary;
    size_t m_index = 0;
};

/// A value that JSON has no form for, such as a date: the encoder asks its formatter about it.
/// Kept behind a pointer, since a variant is twice the size of every other kind of value.
class WBJsonUnsupported {
public:
    explicit WBJsonUnsupported(QVariant variant);
    // Copying shares the block, and cannot fail; it also serves for moving, so that nothing is
    // ever left without its variant.
    WBJsonUnsupported(const WBJsonUnsupported &other) noexcept = default;
    WBJsonUnsupported &operator=(const WBJsonUnsupported &other) noexcept = default;

    const QVariant &variant() const { return m_block->variant; }

    bool operator==(const WBJsonUnsupported &other) const {
        return m_block == other.m_block || variant() == other.variant();
    }

private:
    struct Block {
        std::atomic<size_t> references{1};
        QVariant variant;

        static void destroy(Block *block) { delete block; }
    };
    friend void retainShared(Block *block) noexcept { retainCount(block); }
    friend void releaseShared(Block *block) noexcept { releaseCount(block); }

    WBJsonShared<Block> m_block;
};

class WBJsonValue {
public:
    /// `quint64` is only for what `qint64` cannot hold.
    using Storage = std::variant<std::nullptr_t, bool, qint64, quint64, double, WBJsonString,
                                 WBJsonArray, WBJsonDictionary, WBJsonUnsupported>;

    /// JSON's null.
    WBJsonValue() = default;
    WBJsonValue(std::nullptr_t) {}
    template <std::integral Integer>
    WBJsonValue(Integer number) {
        if constexpr (std::same_as<Integer, bool>)
            m_storage.emplace<bool>(number);
        else if (std::is_unsigned_v<Integer> && qint64(number) < 0)
            m_storage.emplace<quint64>(number);
        else
            m_storage.emplace<qint64>(number);
    }
    WBJsonValue(double number) : m_storage(std::in_place_type<double>, number) {}
    /// Text with half a surrogate pair has no UTF-8 form: it is kept as it is, and encoding it
    /// fails.
    WBJsonValue(const QString &text);
    WBJsonValue(const char *utf8) : WBJsonValue(std::string_view(utf8)) {}
    explicit WBJsonValue(std::string_view utf8)
        : m_storage(std::in_place_type<WBJsonString>, utf8) {}
    WBJsonValue(WBJsonString utf8) : m_storage(std::move(utf8)) {}
    WBJsonValue(WBJsonArray array) : m_storage(std::move(array)) {}
    WBJsonValue(WBJsonDictionary dictionary) : m_storage(std::move(dictionary)) {}

    /// Maps and hashes become dictionaries with sorted keys, lists become arrays, both mutable; an
    /// invalid variant is null. What JSON has no form for is kept as it is.
    static WBJsonValue fromVariant(const QVariant &variant);
    /// `QVariantMap`, `QVariantList`, `QString`, `bool`, `qint64`, `quint64` or `double`; null is a
    /// variant that holds `nullptr`.
    QVariant toVariant() const;

    /// Null unless the value is exactly a `T`, one of the types of `Storage`, or a `QVariant` for
    /// an unsupported value.
    template <typename T>
    const T *as() const {
        if constexpr (std::same_as<T, QVariant>) {
            const auto *unsupported = std::get_if<WBJsonUnsupported>(&m_storage);
            return unsupported ? &unsupported->variant() : nullptr;
        } else {
            return std::get_if<T>(&m_storage);
        }
    }
    bool isNull() const { return as<std::nullptr_t>(); }
    /// Each is nothing for a value of another kind.
    std::optional<QString> string() const;
    std::optional<WBJsonArray> array() const;
    std::optional<WBJsonDictionary> dictionary() const;

    const Storage &storage() const { return m_storage; }

    bool operator==(const WBJsonValue &) const = default;

private:
    Storage m_storage;
};

struct WBJsonMember {
    WBJsonString key;
    WBJsonValue value;
};

static_assert(sizeof(WBJsonValue) == 16 && sizeof(WBJsonMember) == 24);
static_assert(std::is_nothrow_move_constructible_v<WBJsonValue>,
              "else a growing stack of values would copy them");

} // namespace weibo
