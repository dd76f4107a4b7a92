#include "weibo/json/value.h"

#include "weibo/json/syntax.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace weibo {
namespace {

/// Up to this many keys, comparing them all is quicker than hashing one.
constexpr size_t kMaxKeysWithoutTable = 16;

std::string misuse(const char *method, const std::string &what) {
    return std::string("*** -[") + method + "]: " + what;
}

void requireMutable(Mutability mutability, const char *method) {
    if (mutability == Mutability::Immutable)
        throw std::logic_error(misuse(method, "mutating method sent to immutable object"));
}

[[noreturn]] void throwBeyondBounds(const char *method, size_t index, size_t bound) {
    throw std::out_of_range(misuse(method, "index (" + std::to_string(index) + ") beyond bounds (" +
                                               std::to_string(bound) + ")"));
}

/// A handle that was moved from has no contents until it is given a container again.
[[noreturn]] void throwMovedFrom(const char *type) {
    throw std::logic_error(misuse(type, "used after it was moved from"));
}

/// A container's contents with room for `count` items behind them, in the same block: a
/// container made at its final size, as a parsed one is, costs a single allocation.
template <typename Contents>
WBJsonShared<Contents> makeContents(size_t count, Mutability mutability) {
    static_assert(sizeof(Contents) % alignof(typename Contents::Item) == 0);
    void *block = ::operator new(sizeof(Contents) + count * sizeof(typename Contents::Item));
    return WBJsonShared<Contents>(new (block) Contents(
        mutability, static_cast<std::byte *>(block) + sizeof(Contents), count));
}

template <typename Contents>
void destroyContents(Contents *contents) {
    contents->~Contents();
    ::operator delete(contents);
}

} // namespace

struct WBJsonArray::Contents {
    Contents(Mutability mutability, void *room, size_t capacity)
        : objects(room, capacity), mutability(mutability) {}

    using Item = WBJsonValue;

    static WBJsonShared<Contents> make(size_t count, Mutability mutability) {
        return makeContents<Contents>(count, mutability);
    }
    static void destroy(Contents *contents) { destroyContents(contents); }

    std::atomic<size_t> references{1};

    WBJsonItems<WBJsonValue> objects;
    Mutability mutability;
    quint64 mutations = 0;

    /// Where a change that is allowed takes place.
    size_t changeAt(size_t index, size_t bound, const char *method) {
        requireMutable(mutability, method);
        if (index >= bound)
            throwBeyondBounds(method, index, bound);
        ++mutations;
        return index;
    }
};

WBJsonArray::WBJsonArray() : WBJsonArray(std::vector<WBJsonValue>()) {}

void retainShared(WBJsonArray::Contents *contents) noexcept {
    retainCount(contents);
}

void releaseShared(WBJsonArray::Contents *contents) noexcept {
    releaseCount(contents);
}

WBJsonArray::WBJsonArray(WBJsonShared<Contents> contents) : m_contents(std::move(contents)) {}

WBJsonArray::Contents &WBJsonArray::contents() const {
    if (!m_contents)
        throwMovedFrom("WBJsonArray");
    return *m_contents;
}

WBJsonArray::WBJsonArray(std::vector<WBJsonValue> objects, Mutability mutability)
    : WBJsonArray(takeObjects(objects, mutability)) {}

WBJsonArray WBJsonArray::takeObjects(std::span<WBJsonValue> objects, Mutability mutability) {
    auto contents = Contents::make(objects.size(), mutability);
    contents->objects.append(objects);
    return WBJsonArray(std::move(contents));
}

WBJsonArray WBJsonArray::adoptObjects(std::span<WBJsonValue> objects, Mutability mutability) {
    auto contents = Contents::make(objects.size(), mutability);
    contents->objects.adopt(objects);
    return WBJsonArray(std::move(contents));
}

size_t WBJsonArray::count() const {
    return contents().objects.size();
}

bool WBJsonArray::isMutable() const {
    return contents().mutability == Mutability::Mutable;
}

std::span<const WBJsonValue> WBJsonArray::getObjects(size_t location, size_t length) const {
    if (location > count() || length > count() - location)
        throwBeyondBounds("WBJsonArray getObjects:range:", location + length, count());
    return std::span<const WBJsonValue>(contents().objects).subspan(location, length);
}

const WBJsonValue &WBJsonArray::objectAtIndex(size_t index) const {
    if (index >= count())
        throwBeyondBounds("WBJsonArray objectAtIndex:", index, count());
    return contents().objects[index];
}

WBJsonIterator<WBJsonValue> WBJsonArray::begin() const {
    const Contents &mine = contents();
    return {mine.objects, mine.mutations};
}

void WBJsonArray::addObject(WBJsonValue object) {
    insertObject(std::move(object), count());
}

void WBJsonArray::insertObject(WBJsonValue object, size_t index) {
    Contents &mine = contents();
    const auto place = mine.changeAt(index, count() + 1, "WBJsonArray insertObject:atIndex:");
    mine.objects.insert(place, std::move(object));
}

void WBJsonArray::removeObjectAtIndex(size_t index) {
    Contents &mine = contents();
    mine.objects.erase(mine.changeAt(index, count(), "WBJsonArray removeObjectAtIndex:"));
}

void WBJsonArray::replaceObjectAtIndex(size_t index, WBJsonValue object) {
    Contents &mine = contents();
    mine.objects[mine.changeAt(index, count(), "WBJsonArray replaceObjectAtIndex:withObject:")] =
        std::move(object);
}

WBJsonArray WBJsonArray::copy() const {
    if (!isMutable())
        return *this;
    const Contents &mine = contents();
    std::vector<WBJsonValue> objects(mine.objects.begin(), mine.objects.end());
    return WBJsonArray(std::move(objects), Mutability::Immutable);
}

WBJsonArray WBJsonArray::mutableCopy() const {
    const Contents &mine = contents();
    return WBJsonArray(std::vector<WBJsonValue>(mine.objects.begin(), mine.objects.end()));
}

bool WBJsonArray::operator==(const WBJsonArray &other) const {
    const Contents &mine = contents();
    const Contents &theirs = other.contents();
    return &mine == &theirs || std::ranges::equal(mine.objects, theirs.objects);
}

struct WBJsonDictionary::Contents {
    static constexpr size_t kNone = size_t(-1);

    Contents(Mutability mutability, void *room, size_t capacity)
        : members(room, capacity), mutability(mutability) {}

    using Item = WBJsonMember;

    static WBJsonShared<Contents> make(size_t count, Mutability mutability) {
        return makeContents<Contents>(count, mutability);
    }
    static void destroy(Contents *contents) { destroyContents(contents); }

    std::atomic<size_t> references{1};

    WBJsonItems<WBJsonMember> members;
    Mutability mutability;
    quint64 mutations = 0;
    /// Positions in `members`, by open addressing; empty while there are few. In 32 bits, as
    /// many as a container holds, so that the table of a user's forty members stays small.
    std::vector<quint32> table;
    static constexpr quint32 kFree = std::numeric_limits<quint32>::max();

    /// The slot that holds `key`, or the free one where it belongs.
    size_t slotOf(std::string_view key, size_t hash) const {
        for (size_t slot = hash;; ++slot) {
            slot &= table.size() - 1;
            if (table[slot] == kFree || members[table[slot]].key == key)
                return slot;
        }
    }

    size_t find(std::string_view key) const {
        if (table.empty())
            return scan(key, members.size());
        const quint32 position = table[slotOf(key, keyHash(key))];
        return position == kFree ? kNone : position;
    }

    size_t scan(std::string_view key, size_t count) const {
        for (size_t position = 0; position < count; ++position) {
            if (members[position].key == key)
                return position;
        }
        return kNone;
    }

    /// Builds the table afresh, and merges the members that have the same key. `hashes`, if given,
    /// are those of the members' keys.
    void reindex(const size_t *hashes = nullptr) {
        const bool hashed = members.size() > kMaxKeysWithoutTable;
        table.assign(hashed ? std::bit_ceil(2 * members.size()) : 0, kFree);
        // Of the members kept so far, while there are few: keys are compared only where these
        // agree, and only when a bit of `seen` says that one of them may.
        std::array<size_t, kMaxKeysWithoutTable> keptHashes;
        std::array<quint64, 4> seen{};
        size_t kept = 0;
        for (size_t position = 0; position < members.size(); ++position) {
            WBJsonMember &member = members[position];
            quint32 *slot = nullptr;
            size_t earlier = kNone;
            if (hashed) {
                slot = &table[slotOf(member.key, hashes ? hashes[position] : keyHash(member.key))];
                earlier = *slot == kFree ? kNone : *slot;
            } else if (hashes) {
                const size_t hash = hashes[position];
                keptHashes[kept] = hash;
                const quint64 bit = quint64(1) << (hash >> 2 & 63);
                quint64 &word = seen[hash & 3];
                const bool mayRepeat = word & bit;
                word |= bit;
                for (size_t other = 0; mayRepeat && other < kept && earlier == kNone; ++other) {
                    if (keptHashes[other] == hashes[position] && members[other].key == member.key)
                        earlier = other;
                }
            } else {
                earlier = scan(member.key, kept);
            }
            if (earlier != kNone) {
                members[earlier].value = std::move(member.value);
                continue;
            }
            if (slot)
                *slot = quint32(kept);
            if (&member != &members[kept])
                members[kept] = std::move(member);
            ++kept;
        }
        members.truncate(kept);
    }

    void append(WBJsonMember member) {
        members.push_back(std::move(member));
        if (2 * members.size() > table.size())
            reindex();
        else
            table[slotOf(members.back().key, keyHash(members.back().key))] =
                quint32(members.size() - 1);
    }
};

WBJsonDictionary::WBJsonDictionary() : WBJsonDictionary(std::vector<WBJsonMember>()) {}

void retainShared(WBJsonDictionary::Contents *contents) noexcept {
    retainCount(contents);
}

void releaseShared(WBJsonDictionary::Contents *contents) noexcept {
    releaseCount(contents);
}

WBJsonDictionary::WBJsonDictionary(WBJsonShared<Contents> contents)
    : m_contents(std::move(contents)) {}

WBJsonDictionary::Contents &WBJsonDictionary::contents() const {
    if (!m_contents)
        throwMovedFrom("WBJsonDictionary");
    return *m_contents;
}

WBJsonDictionary::WBJsonDictionary(std::vector<WBJsonMember> members, Mutability mutability)
    : m_contents(Contents::make(members.size(), mutability)) {
    m_contents->members.append(members);
    m_contents->reindex();
}

WBJsonDictionary WBJsonDictionary::adoptMembers(std::span<WBJsonMember> members,
                                                std::span<const size_t> keyHashes,
                                                Mutability mutability) {
    Q_ASSERT(keyHashes.size() == members.size());
    auto contents = Contents::make(members.size(), mutability);
    contents->members.adopt(members);
    contents->reindex(keyHashes.data());
    return WBJsonDictionary(std::move(contents));
}

size_t WBJsonDictionary::keyHash(std::string_view key) {
    return qHashBits(key.data(), key.size(), QHashSeed::globalSeed());
}

size_t WBJsonDictionary::count() const {
    return contents().members.size();
}

bool WBJsonDictionary::isMutable() const {
    return contents().mutability == Mutability::Mutable;
}

const WBJsonValue *WBJsonDictionary::objectForKey(const QString &key) const {
    const Contents &mine = contents();
    const size_t position = mine.find(key.toStdString());
    return position == Contents::kNone ? nullptr : &mine.members[position].value;
}

QStringList WBJsonDictionary::allKeys() const {
    QStringList keys;
    for (const WBJsonMember &member : contents().members)
        keys.append(stringFromUtf8(member.key));
    return keys;
}

WBJsonIterator<WBJsonMember> WBJsonDictionary::begin() const {
    const Contents &mine = contents();
    return {mine.members, mine.mutations};
}

void WBJsonDictionary::setObject(WBJsonValue object, const QString &key) {
    Contents &mine = contents();
    requireMutable(mine.mutability, "WBJsonDictionary setObject:forKey:");
    ++mine.mutations;
    const std::string utf8 = key.toStdString();
    if (const size_t position = mine.find(utf8); position != Contents::kNone)
        mine.members[position].value = std::move(object);
    else
        mine.append({WBJsonString(utf8), std::move(object)});
}

void WBJsonDictionary::removeObjectForKey(const QString &key) {
    Contents &mine = contents();
    requireMutable(mine.mutability, "WBJsonDictionary removeObjectForKey:");
    const size_t position = mine.find(key.toStdString());
    if (position == Contents::kNone)
        return;
    ++mine.mutations;
    mine.members.erase(position);
    mine.reindex();
}

WBJsonDictionary WBJsonDictionary::copy() const {
    if (!isMutable())
        return *this;
    const Contents &mine = contents();
    std::vector<WBJsonMember> members(mine.members.begin(), mine.members.end());
    return WBJsonDictionary(std::move(members), Mutability::Immutable);
}

WBJsonDictionary WBJsonDictionary::mutableCopy() const {
    const Contents &mine = contents();
    return WBJsonDictionary(std::vector<WBJsonMember>(mine.members.begin(), mine.members.end()));
}

bool WBJsonDictionary::operator==(const WBJsonDictionary &other) const {
    const Contents &mine = contents();
    const Contents &theirs = other.contents();
    const auto isInOther = [&](const WBJsonMember &member) {
        const size_t position = theirs.find(member.key);
        return position != Contents::kNone && theirs.members[position].value == member.value;
    };
    return &mine == &theirs || (mine.members.size() == theirs.members.size() &&
                                std::ranges::all_of(mine.members, isInOther));
}

void WBJsonDictionary::getObjects(std::vector<WBJsonValue> *objects, QStringList *keys) const {
    const Contents &mine = contents();
    if (objects)
        objects->clear();
    if (keys)
        keys->clear();
    for (const WBJsonMember &member : mine.members) {
        if (objects)
            objects->push_back(member.value);
        if (keys)
            keys->append(stringFromUtf8(member.key));
    }
}

WBJsonDictionaryEnumerator WBJsonDictionary::keyEnumerator() const {
    return WBJsonDictionaryEnumerator(*this);
}

std::optional<QString> WBJsonDictionaryEnumerator::nextObject() {
    const auto &members = m_dictionary.contents().members;
    if (m_index >= members.size())
        return std::nullopt;
    return stringFromUtf8(members[m_index++].key);
}

QStringList WBJsonDictionaryEnumerator::allObjects() {
    QStringList keys;
    while (const auto key = nextObject())
        keys.append(*key);
    return keys;
}

} // namespace weibo
