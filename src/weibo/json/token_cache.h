#pragma once

#include "weibo/json/value.h"

#include <QtEndian>

#include <array>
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
        /// Null while the slot is empty: null itself is never cached. A string's object is also
        /// the slot's copy of its bytes, and the trees that hold the string share that copy.
        WBJsonValue object;
        quint64 hash = 0;
        // A slot holds a string or a number, so these share their place: the slots are looked at
        // for every key and value, and the fewer cache lines they take, the fewer are missed.
        union {
            /// `WBJsonDictionary::keyHash` of a string, 0 until a dictionary first asks for it.
            size_t keyHash = 0;
            /// A number's eight bytes, in memory order.
            quint64 number;
        };
        /// Of the bytes that the value was made from, to 32 bits.
        quint32 size = 0;
        WBJsonValueType type{};
    };
    static_assert(sizeof(Item) == 40);

    WBJsonTokenCache();

    /// Each byte is folded into `hash`, whose start depends on the kind of value.
    static quint64 fold(quint64 hash, std::string_view bytes) {
        // Byte by byte from memory: each byte is then one load beside the chain, where taking it
        // out of a word would cost two more instructions for each.
        const auto *at = reinterpret_cast<const uchar *>(bytes.data());
        const uchar *const end = at + bytes.size();
        for (; end - at >= 4; at += 4) {
            hash = foldByte(hash, at[0]);
            hash = foldByte(hash, at[1]);
            hash = foldByte(hash, at[2]);
            hash = foldByte(hash, at[3]);
        }
        for (; at != end; ++at)
            hash = foldByte(hash, *at);
        return hash;
    }
    static quint64 stringHash(std::string_view text) { return fold(kHashStart, text); }
    static constexpr quint64 kHashStart = 1402737925;

    /// The slot that holds the string, after filling it with `make()` if none did. `hash` is
    /// `stringHash(text)`. The slot is valid until the next lookup.
    template <typename Make>
    Item &lookup(quint64 hash, std::string_view text, WBJsonValueType type, Make make) {
        // The slot keeps the low 32 bits of the size; the string itself keeps all of them.
        const auto same = [text](const Item &item) {
            const WBJsonString &string = *item.object.as<WBJsonString>();
            return string.size() == text.size() &&
                   sameBytes(string.data(), text.data(), text.size());
        };
        const auto [item, found] = find(hash, text.size(), type, same);
        if (!found)
            fill(*item, make(), hash, text.size(), type);
        return *item;
    }

    /// The same for a number, whose hash is worked out here from its value.
    template <typename Number, typename Make>
    Item &lookupNumber(Number number, WBJsonValueType type, Make make) {
        static_assert(sizeof number == sizeof(quint64));
        const quint64 bytes = qFromLittleEndian<quint64>(&number);
        quint64 start = kHashStart + quint64(type);
        if constexpr (std::is_integral_v<Number>)
            start += quint64(number);
        const quint64 hash = foldWord(start, bytes);
        const auto [item, found] = find(hash, sizeof number, type,
                                        [bytes](const Item &item) { return item.number == bytes; });
        if (!found) {
            fill(*item, make(), hash, sizeof number, type);
            item->number = bytes;
        }
        return *item;
    }

    /// Empties every slot.
    void clear();

    /// Never 0 in a sound cache.
    quint32 prngLfsr() const { return m_prngLfsr; }

private:
    /// Most keys are short, and a call to `memcmp` costs more than comparing them here: as two
    /// words that may overlap.
    static bool sameBytes(const char *one, const char *other, size_t size) {
        if (size >= 8 && size <= 16)
            return sameEnds<quint64>(one, other, size);
        if (size >= 4 && size < 8)
            return sameEnds<quint32>(one, other, size);
        return std::memcmp(one, other, size) == 0;
    }
    template <typename Word>
    static bool sameEnds(const char *one, const char *other, size_t size) {
        const size_t last = size - sizeof(Word);
        return ((qFromUnaligned<Word>(one) ^ qFromUnaligned<Word>(other)) |
                (qFromUnaligned<Word>(one + last) ^ qFromUnaligned<Word>(other + last))) == 0;
    }

    /// ((hash * 33 + byte) - 29) ^ (hash >> 19). The bytes of a value are folded one after the
    /// other, so this is written for the shortest chain from one hash to the next: a shift, an
    /// add and an exclusive or, with the rest worked out beside them.
    static quint64 foldByte(quint64 hash, uchar byte) {
        quint64 adjusted = quint64(byte) - 29;
#ifdef __GNUC__
        // Kept apart from the hash: else the compiler adds it with one address computation of
        // three terms, which takes two cycles where two additions beside the shift take one. The
        // empty statement changes no value, and other compilers do without it.
        asm("" : "+r"(adjusted));
#endif
        const quint64 rest = hash + adjusted;
        return ((hash << 5) + rest) ^ (hash >> 19);
    }
    /// Eight bytes, the first in the lowest place.
    static quint64 foldWord(quint64 hash, quint64 word) {
        for (int byte = 0; byte < 8; ++byte)
            hash = foldByte(hash, uchar(word >> 8 * byte));
        return hash;
    }

    /// The slot that matches, and true; or else the one to fill, and false. Bytes are compared, by
    /// `same`, only where the hash, the size and the kind agree.
    template <typename Same>
    std::pair<Item *, bool> find(quint64 hash, size_t size, WBJsonValueType type, Same same) {
        Item *target = nullptr;
        size_t slot = hash & (kSlotCount - 1);
        for (size_t probe = 0; probe < 4; ++probe) {
            Item &item = m_slots[slot];
            if (item.object.isNull()) {
                target = &item;
                break;
            }
            if (item.hash == hash && item.size == quint32(size) && item.type == type && same(item))
                return {&item, true};
            if (!target)
                target = &item;
            slot = (hash + (size + size_t(type) + 3) * (probe + 1)) & (kSlotCount - 1);
        }
        return {target, false};
    }

    /// The newer value takes the place of the older one.
    void fill(Item &item, WBJsonValue object, quint64 hash, size_t size, WBJsonValueType type) {
        item.object = std::move(object);
        item.hash = hash;
        item.keyHash = 0;
        item.size = quint32(size);
        item.type = type;
        m_ages[&item - m_slots.get()] = 0;
    }

    std::unique_ptr<Item[]> m_slots;
    quint32 m_prngLfsr = 1;
    std::array<uchar, kSlotCount> m_ages{};
};

} // namespace weibo
