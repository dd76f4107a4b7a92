#include "weibo/json/decoder.h"

#include "weibo/json/syntax.h"
#include "weibo/json/tokenizer.h"

#include <QScopeGuard>

namespace weibo {
namespace {

using Token = JsonTokenizer::Token;

/// What a container takes next. In an object, the item is a key.
enum class Expecting { ItemOrEnd, CommaOrEnd, Item };

bool startsValue(Token token) {
    return token >= Token::String;
}

/// Where values wait until their container closes, so that each container is allocated once, at
/// its final size. Each thread keeps one from parse to parse, so that a parse allocates for its
/// tree alone; one parse never runs inside another.
struct Stacks {
    WBJsonItemStack<WBJsonValue> values;
    WBJsonItemStack<WBJsonMember> members;
    /// Beside `members`, one for each.
    std::vector<size_t> keyHashes;

    /// Room that a wide document took is given back rather than kept for the thread's lifetime.
    static constexpr size_t kKeptEntries = 1024;

    static Stacks &ofThread() {
        thread_local Stacks stacks;
        return stacks;
    }

    void clear() {
        values.clear(kKeptEntries);
        members.clear(kKeptEntries);
        if (keyHashes.capacity() > kKeptEntries)
            std::vector<size_t>().swap(keyHashes);
        else
            keyHashes.clear();
    }
};

/// One document, by recursive descent.
class Parser {
public:
    Parser(QByteArrayView data, WBJsonParseOptions options, Mutability mutability,
           WBJsonTokenCache &cache)
        : m_tokens({data.data(), size_t(data.size())}, options), m_options(options),
          m_mutability(mutability), m_cache(cache) {}
    /// Also after a failure, which leaves what the open containers gathered.
    ~Parser() { m_stacks.clear(); }

    platform::Result<WBJsonValue> parse() {
        // A cache whose word was overwritten cannot be trusted to give back what it was given.
        if (m_cache.prngLfsr() == 0)
            return platform::failure(kJsonErrorDomain, -1, "Unable to parse JSON.");
        if (!parseDocument())
            return platform::failure(m_tokens.error());
        return std::move(m_values.back());
    }

private:
    bool parseDocument() {
        if (!parseRoot()) {
            return m_tokens.fail(m_tokens.atEnd() ? "Reached the end of the buffer."
                                                  : "Unable to parse JSON.");
        }
        m_tokens.skipWhiteSpace();
        return m_tokens.atEnd() || m_options.testFlag(WBJsonParseOption::AllowTrailingText) ||
               m_tokens.fail("A valid JSON object was parsed but there were additional "
                             "non-white-space characters remaining.");
    }

    bool parseRoot() {
        if (m_tokens.atEnd())
            return false;
        const Token token = m_tokens.next();
        if (token != Token::ArrayBegin && token != Token::ObjectBegin)
            return m_tokens.fail("Expected either '[' or '{'.");
        return pushValue(token, 0);
    }

    /// `depth` counts the containers around the value.
    bool pushValue(Token token, int depth) {
        if (takeScalar(token, [this](const auto &scalar) { m_values.emplace_back(scalar); }))
            return true;
        if (depth == kMaxJsonDepth)
            return m_tokens.fail(kJsonTooDeep);
        return token == Token::ArrayBegin ? pushArray(depth + 1) : pushObject(depth + 1);
    }

    bool push(auto &&value) {
        m_values.emplace_back(std::forward<decltype(value)>(value));
        return true;
    }

    /// Hands `take` the value of the last token, unless it opens a container: a string is the
    /// cache slot's own, so that a shared string is not made again. The value comes by its own
    /// type, so that the tree's value is made from it directly rather than copied from another.
    template <typename Take>
    bool takeScalar(Token token, Take take) {
        switch (token) {
        case Token::String:
            if (const WBJsonTokenCache::Item *cached = cachedString())
                take(*cached->object.as<WBJsonString>());
            else
                take(WBJsonString());
            return true;
        case Token::Signed:
            take(cachedNumber(m_tokens.signedNumber(), WBJsonValueType::LongLong));
            return true;
        case Token::Unsigned:
            take(cachedNumber(m_tokens.unsignedNumber(), WBJsonValueType::UnsignedLongLong));
            return true;
        case Token::Double:
            take(cachedNumber(m_tokens.doubleNumber(), WBJsonValueType::Double));
            return true;
        case Token::True:
            take(true);
            return true;
        case Token::False:
            take(false);
            return true;
        case Token::Null:
            take(nullptr);
            return true;
        default:
            return false;
        }
    }

    /// Of the last token; null for the empty string, which is not worth a slot.
    WBJsonTokenCache::Item *cachedString() {
        const std::string_view text = m_tokens.string();
        if (text.empty())
            return nullptr;
        return &m_cache.lookup(m_tokens.stringHash(), text, WBJsonValueType::String,
                               [&] { return WBJsonValue(text); });
    }

    /// The number itself, once the cache has seen it: a number's object is a copy of its value.
    template <typename Number>
    Number cachedNumber(Number number, WBJsonValueType type) {
        m_cache.lookupNumber(number, type, [&] { return WBJsonValue(number); });
        return number;
    }

    bool pushArray(int depth) {
        const size_t start = m_values.size();
        Expecting expecting = Expecting::ItemOrEnd;
        while (!m_tokens.atEnd()) {
            if (expecting == Expecting::CommaOrEnd && m_tokens.skipPast(',')) {
                expecting = Expecting::Item;
                continue;
            }
            const Token token = m_tokens.next();
            if (startsValue(token)) {
                if (expecting == Expecting::CommaOrEnd)
                    return m_tokens.fail("Unexpected value.");
                if (!pushValue(token, depth))
                    return m_tokens.fail("Internal error: Object == NULL");
                expecting = Expecting::CommaOrEnd;
            } else if (token == Token::Comma) {
                if (!takeComma(expecting))
                    return false;
            } else if (token == Token::ArrayEnd) {
                if (expecting == Expecting::Item)
                    return m_tokens.fail("Unexpected ']'.");
                WBJsonArray array = WBJsonArray::adoptObjects(m_values.from(start), m_mutability);
                m_values.forget(start);
                return push(std::move(array));
            } else {
                return failExpected(expecting, "a value", "a ']'");
            }
        }
        return false;
    }

    bool pushObject(int depth) {
        const size_t start = m_members.size();
        Expecting expecting = Expecting::ItemOrEnd;
        while (!m_tokens.atEnd()) {
            if (expecting == Expecting::CommaOrEnd && m_tokens.skipPast(',')) {
                expecting = Expecting::Item;
                continue;
            }
            const Token token = m_tokens.nextString();
            if (token == Token::String) {
                if (expecting == Expecting::CommaOrEnd)
                    return m_tokens.fail("Unexpected string.");
                if (!pushMember(expecting, depth))
                    return false;
                expecting = Expecting::CommaOrEnd;
            } else if (token == Token::Comma) {
                if (!takeComma(expecting))
                    return false;
            } else if (token == Token::ObjectEnd) {
                if (expecting == Expecting::Item)
                    return m_tokens.fail("Unexpected '}'.");
                WBJsonDictionary dictionary = WBJsonDictionary::adoptMembers(
                    m_members.from(start), std::span(m_keyHashes).subspan(start), m_mutability);
                m_members.forget(start);
                m_keyHashes.resize(start);
                return push(std::move(dictionary));
            } else {
                return failExpected(expecting, "a \"STRING\"", "a '}'");
            }
        }
        return false;
    }

    /// The last token is the key.
    bool pushMember(Expecting expecting, int depth) {
        // Taken from the slot at once: parsing the value may give the slot to another.
        WBJsonTokenCache::Item *cached = cachedString();
        WBJsonString key = cached ? *cached->object.as<WBJsonString>() : WBJsonString();
        size_t keyHash = cached ? cached->keyHash : 0;
        if (!keyHash) {
            keyHash = WBJsonDictionary::keyHash(key);
            if (cached)
                cached->keyHash = keyHash;
        }
        if (!m_tokens.skipPast(':') && m_tokens.next() != Token::Colon)
            return m_tokens.fail("Expected ':'.");
        const Token token = m_tokens.next();
        if (!startsValue(token))
            return failExpected(expecting, "a value", "a '}'");
        // `m_keyHashes` stays beside `m_members`, which a value that is a container uses too.
        if (!takeScalar(token, [&](const auto &scalar) {
                m_members.emplace_back(std::move(key), scalar);
            })) {
            if (!pushValue(token, depth))
                return m_tokens.fail("Internal error: Object == NULL.");
            m_members.emplace_back(std::move(key), std::move(m_values.back()));
            m_values.pop_back();
        }
        m_keyHashes.push_back(keyHash);
        return true;
    }

    bool takeComma(Expecting &expecting) {
        return std::exchange(expecting, Expecting::Item) == Expecting::CommaOrEnd ||
               m_tokens.fail("Unexpected ','.");
    }

    bool failExpected(Expecting expecting, const char *item, const char *end) {
        QString wanted = expecting == Expecting::CommaOrEnd ? "a comma" : item;
        if (expecting != Expecting::Item)
            wanted += QString(" or ") + end;
        const std::string_view found = m_tokens.text();
        return m_tokens.fail("Expected " + wanted + ", not '" +
                             QString::fromUtf8(found.data(), found.size()) + "'");
    }

    JsonTokenizer m_tokens;
    const WBJsonParseOptions m_options;
    const Mutability m_mutability;
    WBJsonTokenCache &m_cache;
    Stacks &m_stacks = Stacks::ofThread();
    WBJsonItemStack<WBJsonValue> &m_values = m_stacks.values;
    WBJsonItemStack<WBJsonMember> &m_members = m_stacks.members;
    std::vector<size_t> &m_keyHashes = m_stacks.keyHashes;
};

void requireOptions(WBJsonParseOptions options) {
    if (options.toInt() >= 2 * uint(WBJsonParseOption::AllowTrailingText))
        throw std::invalid_argument("Invalid parse options.");
}

} // namespace

WBJSONDecoder::WBJSONDecoder(WBJsonParseOptions options) : m_options(options) {
    requireOptions(options);
}

platform::Result<WBJsonValue>
WBJSONDecoder::decodeOnce(QByteArrayView data, WBJsonParseOptions options, Mutability mutability) {
    requireOptions(options);
    // Emptied after each use, so that every call starts from an empty cache, as a fresh decoder
    // would; kept, so that a call does not allocate one.
    thread_local WBJsonTokenCache cache;
    const auto empty = qScopeGuard([] { cache.clear(); });
    return Parser(data, options, mutability, cache).parse();
}

platform::Result<WBJsonValue> WBJSONDecoder::objectWithData(QByteArrayView data) {
    return Parser(data, m_options, Mutability::Immutable, cache()).parse();
}

platform::Result<WBJsonValue> WBJSONDecoder::mutableObjectWithData(QByteArrayView data) {
    return Parser(data, m_options, Mutability::Mutable, cache()).parse();
}

void WBJSONDecoder::clearCache() {
    if (m_cache)
        m_cache->clear();
}

WBJsonTokenCache &WBJSONDecoder::cache() {
    // A decoder that was moved from has given its state away.
    if (!m_cache)
        throw std::logic_error("parseState is NULL.");
    return *m_cache;
}

} // namespace weibo
