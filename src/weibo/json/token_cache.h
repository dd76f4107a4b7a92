#pragma once

#include "weibo/json/value.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace weibo {

/// The kinds of value that the cache tells apart; their codes are part of each value's hash.
enum class WBJsonValueType : uchar { String = 5, LongLong = 7, UnsignedLongLong = 11, Double = 13 };

/// Shares the strings and numbers that recur within and across the documents of one decoder, above
/// all the keys, and keeps each key's hash for the dictionaries so that it is computed once for
/// each distinct key. One thread at a time.
class WBJsonTokenCache {
public:
    static constexpr size_t kSlotCount = 1024;

    struct Item {
        /// Null while the slot is empty: null itself is never cached.
        WBJsonValue object;
        quint64 hash = 0;
        /// `WBJsonDictionary::keyHash` of a string, 0 until a dictionary first asks for it.
        size_t keyHash = 0;
        /// What the value was made from: the UTF-8 text, or a number's eight bytes.
        std::string bytes;
        WBJsonValueType type{};
    };

    WBJsonTokenCache();

    /// Each byte is folded into `hash`, whose start depends on the kind of value.
    static quint64 fold(quint64 hash, std::string_view bytes) {
        for (const uchar byte : bytes)
            hash = ((hash * 33 + byte) - 29) ^ (hash >> 19);
        return hash;
    }
    static quint64 stringHash(std::string_view text) { return fold(kHashStart, text); }
    template <typename Number>
    static quint64 numberHash(Number number, WBJsonValueType type) {
        quint64 start = kHashStart + quint64(type);
        if constexpr (std::is_integral_v<Number>)
            start += quint64(number);
        return fold(start, bytesOf(number));
    }
    template <typename Number>
    static std::string_view bytesOf(const Number &number) {
        return {reinterpret_cast<const char *>(&number), sizeof number};
    }

    /// The slot that holds the value, after filling it with `make()` if none did. The slot is
    /// valid until the next lookup.
    template <typename Make>
    Item &lookup(quint64 hash, std::string_view bytes, WBJsonValueType type, Make make) {
        Item *target = nullptr;
        size_t slot = hash & (kSlotCount - 1);
        for (size_t probe = 0; probe < 4; ++probe) {
            Item &item = m_slots[slot];
            if (item.object.isNull()) {
                target = &item;
                break;
            }
            if (item.hash == hash && item.type == type && item.bytes == bytes)
                return item;
            if (!target)
                target = &item;
            slot = (hash + (bytes.size() + size_t(type) + 3) * (probe + 1)) & (kSlotCount - 1);
        }
        // The newer value takes the place of the older one.
        target->object = make();
        target->hash = hash;
        target->keyHash = 0;
        target->bytes.assign(bytes);
        target->type = type;
        m_ages[target - m_slots.get()] = 0;
        return *target;
    }

    /// Empties every slot.
    void clear();

    /// Never 0 in a sound cache.
    quint32 prngLfsr() const { return m_prngLfsr; }

private:
    static constexpr quint64 kHashStart = 1402737925;

    std::unique_ptr<Item[]> m_slots;
    quint32 m_prngLfsr = 1;
    std::array<uchar, kSlotCount> m_ages{};
};

} // namespace weibo
