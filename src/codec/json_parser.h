#pragma once

#include "codec/json_base.h"

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace codec {

/// Reads JSON, and says in its error trace why it could not. Objects become `QVariantMap`, arrays
/// `QVariantList`, numbers what `decimalNumber` makes of them, and null a `QVariant` that holds
/// `nullptr`. The comma between two elements may be left out, and a NUL ends the text. It reads
/// the text's UTF-8 bytes, as they come from a file or a reply; a string is made once, from its
/// bytes, with what `QString::fromUtf8` puts in place of bytes that are not UTF-8.
class JsonParser : public JsonBase {
public:
    /// An object or an array.
    std::optional<QVariant> objectWithString(const std::optional<QString> &text);
    /// Any value.
    std::optional<QVariant> fragmentWithString(const std::optional<QString> &text);
    /// The same from UTF-8, without making the whole text UTF-16 first.
    std::optional<QVariant> objectWithUtf8(const QByteArray &text);
    std::optional<QVariant> fragmentWithUtf8(const QByteArray &text);

    // The steps of a conversion, for a caller that reads a text a piece at a time. Each scans from
    // where the one before it stopped, adds to the error trace when it fails, and leaves the place
    // where the failure was found. A "rest of" step begins after the character that opens what it
    // scans: the quote, the bracket, the brace or the first letter of a word.

    /// Begins a conversion of `text` at its start.
    void startScanning(QString text);
    bool scanValue(QVariant &value);
    bool scanRestOfTrue(QVariant &value);
    bool scanRestOfFalse(QVariant &value);
    bool scanRestOfNull(QVariant &value);
    bool scanRestOfArray(QVariant &value);
    bool scanRestOfDictionary(QVariant &value);
    /// Strings that were read lately, by a hash of their bytes.
    struct RecentStrings {
        /// The most bytes that a slot keeps.
        static constexpr size_t kRoom = 64;
        struct Slot {
            QString text;
            std::array<char, kRoom> bytes;
            quint8 size = 0;
        };
        /// Longer strings are seldom repeated, and are not worth the look-up.
        size_t longest;
        std::array<Slot, 64> slots;
    };
    /// A string without escapes is shared with an equal one in `recent`, or else put there.
    bool scanRestOfString(QString &text, RecentStrings *recent = nullptr);
    /// The four hex digits of a unicode escape, after its letter u, and the escape of the low half
    /// that follows a high one.
    bool scanUnicodeChar(QString &character);
    bool scanHexQuad(char16_t &unit);
    bool scanNumber(QVariant &value);
    /// Whether nothing but white space is left.
    bool scanIsAtEnd();

private:
    /// `fragmentWithUtf8` of bytes taken as they are.
    std::optional<QVariant> fragmentOfBytes(const QByteArray &text);
    void startScanningUtf8(QByteArray text);
    /// Scans a value into `slot()`, the place in the scratch room that it is to have.
    template <typename Slot>
    bool scanValueInto(Slot slot);
    /// The letters of `word` after its first.
    bool scanRestOfWord(std::string_view word);
    bool scanEscape();
    /// Appends the character of a unicode escape to `m_unescaped`.
    bool appendUnicodeChar();

    // These run for nearly every character, so they are inlined into the scanners.
    void skipWhitespace() {
        while (*m_position == ' ' || (*m_position >= '\t' && *m_position <= '\r'))
            ++m_position;
    }
    bool skipDigits();
    bool skip(char character) {
        if (*m_position != character)
            return false;
        ++m_position;
        return true;
    }
    /// Skips the comma after an element, if there is one; whether `closer` comes right after it.
    bool commaTrails(char closer);

    /// Makes `members` from `m_members` past `first`, and takes them off.
    void takeMembers(size_t first, std::map<QString, QVariant> &members);

    struct Member {
        QString key;
        QVariant value;
    };
    /// The order in which the members of an object with these keys go into its map: the members
    /// by their place in the text, sorted by key, without those whose key comes again later.
    struct KnownOrder {
        std::vector<QString> keys;
        std::vector<quint32> kept;
    };
    void learnOrder(std::span<const Member> taken, KnownOrder &known);

    /// What `startScanning` was given, in UTF-8, which `m_position` points into.
    QByteArray m_text;
    /// Before any text is given, the scanners find its end.
    const char *m_position = "";
    /// The NUL behind the text; a NUL before it ends the text too.
    const char *m_end = m_position;
    /// A string with escapes grows here, so that its own copy is allocated once.
    std::u16string m_unescaped;
    /// The objects of an array mostly repeat their keys, which can then share one copy.
    RecentStrings m_recentKeys{RecentStrings::kRoom, {}};
    /// And many of their values, such as kinds, colours and places.
    RecentStrings m_recentValues{32, {}};
    // The elements and members of the open arrays and objects, innermost last. Each collection is
    // allocated once, at its full size, when it closes, and these keep their room from one
    // collection to the next.
    std::vector<QVariant> m_elements;
    std::vector<Member> m_members;
    /// Of the objects read lately: those of an array mostly have the same keys, sorted only once.
    std::array<KnownOrder, 8> m_knownOrders;
};

/// `objectWithString` of a new parser. A failure is logged with its trace.
std::optional<QVariant> JSONValue(const std::optional<QString> &text);

} // namespace codec
