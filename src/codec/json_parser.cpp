#include "codec/json_parser.h"

#include "codec/decimal.h"
#include "platform/log.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <string_view>

namespace codec {
namespace {

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

int hexValue(char character) {
    if (isDigit(character))
        return character - '0';
    const int lower = character | 0x20;
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// The bytes from `start` that stand for themselves in a string: all but the quote, the backslash
/// and those below 0x20, among them the NUL at `end` that ends the text. Eight at a time, since
/// strings are most of a reply: a subtraction sets the top bit of a byte that was below the
/// subtrahend, and a borrow starts only at such a byte, so the lowest top bit set is the first.
std::string_view plainRun(const char *start, const char *end) {
    constexpr quint64 kEachByte = 0x0101010101010101;
    const char *at = start;
    for (; end - at >= 8; at += 8) {
        const quint64 word = qFromLittleEndian<quint64>(at);
        const quint64 special =
            ((word - kEachByte * 0x20) | ((word ^ kEachByte * '"') - kEachByte) |
             ((word ^ kEachByte * '\\') - kEachByte)) &
            ~word & kEachByte * 0x80;
        if (special)
            return {start, size_t(at + std::countr_zero(special) / 8 - start)};
    }
    while (uchar(*at) >= 0x20 && *at != '"' && *at != '\\')
        ++at;
    return {start, size_t(at - start)};
}

/// The characters of UTF-8 bytes from within a text. QString::fromUtf8 drops a byte order mark that
/// begins the bytes it is given, but inside a text the mark is a character like any other.
QString textOf(std::string_view bytes) {
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (bytes.starts_with("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}

/// The first UTF-8 byte of the character at `position`, widened with its sign to 16 bits. Bytes
/// that are not UTF-8 read as QString::fromUtf8 reads them, as U+FFFD, one for each byte.
quint16 leadingByte(const char *position, const char *end) {
    if (uchar(*position) < 0x80)
        return uchar(*position);
    const QString character = textOf({position, size_t(std::min<ptrdiff_t>(4, end - position))});
    const qsizetype units = character.size() > 1 && character[0].isHighSurrogate() ? 2 : 1;
    return quint16(qint8(QStringView(character).first(units).toUtf8().at(0)));
}

/// Makes `value` anew where it is. Moving a variant that was just made costs more than making it,
/// since its parts are written apart and read as one.
template <typename... Arguments>
void remake(QVariant &value, Arguments &&...arguments) {
    std::destroy_at(&value);
    std::construct_at(&value, std::forward<Arguments>(arguments)...);
}

/// `value`, made to hold a `T` in its own storage, so that no copy of the `T` is made for it.
template <typename T>
T &holding(QVariant &value) {
    remake(value, QMetaType::fromType<T>());
    return *static_cast<T *>(value.data());
}

/// Of the length and the bytes at either end, so that it costs the same for a long string as for
/// a short one: two that it mixes up only share a slot, and are still told apart.
size_t sharingHash(std::string_view run) {
    const size_t size = run.size();
    quint64 ends = size;
    if (size >= 8) {
        ends ^= qFromUnaligned<quint64>(run.data()) * 0x9E3779B97F4A7C15 ^
                qFromUnaligned<quint64>(run.data() + size - 8);
    } else {
        for (const char byte : run)
            ends = ends << 8 | uchar(byte);
    }
    ends *= 0xFF51AFD7ED558CCD;
    return size_t(ends ^ ends >> 32);
}

/// The string in `recent` that has the bytes of `run`, which becomes it if there is none. `run`
/// is no longer than a slot keeps.
QString shared(JsonParser::RecentStrings &recent, std::string_view run) {
    JsonParser::RecentStrings::Slot &slot = recent.slots[sharingHash(run) % recent.slots.size()];
    // A slot not yet filled is null, which an empty string read from the text must not become.
    if (slot.text.isNull() || slot.size != run.size() ||
        std::memcmp(slot.bytes.data(), run.data(), run.size()) != 0) {
        slot.text = textOf(run);
        std::memcpy(slot.bytes.data(), run.data(), run.size());
        slot.size = quint8(run.size());
    }
    return slot.text;
}

/// A number's text as the decimal arithmetic reads it. Numbers are mostly short, and widened in
/// room of the caller's.
template <typename Read>
auto readWidened(std::string_view text, Read read) {
    std::array<char16_t, 64> room;
    if (text.size() <= room.size()) {
        std::copy(text.begin(), text.end(), room.begin());
        return read(QStringView(room.data(), qsizetype(text.size())));
    }
    return read(QStringView(QString::fromLatin1(text.data(), qsizetype(text.size()))));
}

} // namespace

std::optional<QVariant> JsonParser::objectWithString(const std::optional<QString> &text) {
    auto value = fragmentWithString(text);
    if (!value || value->typeId() == QMetaType::QVariantMap ||
        value->typeId() == QMetaType::QVariantList) {
        return value;
    }
    addError(JsonError::NotACollection, "Valid fragment, but not JSON");
    return std::nullopt;
}

std::optional<QVariant> JsonParser::fragmentWithString(const std::optional<QString> &text) {
    if (!text) {
        beginConversion();
        addError(JsonError::NoInput, "Input was 'nil'");
        return std::nullopt;
    }
    return fragmentOfBytes(text->toUtf8());
}

std::optional<QVariant> JsonParser::objectWithUtf8(const QByteArray &text) {
    auto value = fragmentWithUtf8(text);
    if (!value || value->typeId() == QMetaType::QVariantMap ||
        value->typeId() == QMetaType::QVariantList) {
        return value;
    }
    addError(JsonError::NotACollection, "Valid fragment, but not JSON");
    return std::nullopt;
}

std::optional<QVariant> JsonParser::fragmentWithUtf8(const QByteArray &text) {
    // Bytes from a file or a reply may begin with a byte order mark, which QString::fromUtf8
    // drops; a text given as characters keeps one, as a character that begins no value.
    constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";
    return fragmentOfBytes(text.startsWith(kByteOrderMark) ? text.sliced(kByteOrderMark.size())
                                                           : text);
}

std::optional<QVariant> JsonParser::fragmentOfBytes(const QByteArray &text) {
    startScanningUtf8(text);
    QVariant value;
    const bool scanned = scanValue(value);
    const bool atEnd = scanned && scanIsAtEnd();
    // A whole conversion keeps none of the caller's text.
    m_text.clear();
    m_position = "";
    m_end = m_position;
    if (!scanned)
        return std::nullopt;
    if (!atEnd) {
        addError(JsonError::TrailingText, "Garbage after JSON");
        return std::nullopt;
    }
    return value;
}

void JsonParser::startScanning(QString text) {
    startScanningUtf8(text.toUtf8());
}

void JsonParser::startScanningUtf8(QByteArray text) {
    beginConversion();
    // What a failed scan left open is of no use to the next one.
    m_elements.clear();
    m_members.clear();
    m_text = std::move(text);
    // Bytes that Qt allocated end in a NUL, which no scanner moves past; bytes only borrowed
    // from elsewhere are copied, to have one.
    if (!m_text.data_ptr().isMutable())
        m_text = QByteArray(m_text.constData(), m_text.size());
    m_position = m_text.constData();
    m_end = m_position + m_text.size();
}

bool JsonParser::scanIsAtEnd() {
    skipWhitespace();
    return !*m_position;
}

bool JsonParser::scanValue(QVariant &value) {
    skipWhitespace();
    if (skip('"')) {
        return scanRestOfString(holding<QString>(value), &m_recentValues);
    }
    if (skip('{'))
        return scanRestOfDictionary(value);
    if (skip('['))
        return scanRestOfArray(value);
    if (*m_position == '-' || isDigit(*m_position))
        return scanNumber(value);

    switch (*m_position) {
    case 't':
        ++m_position;
        return scanRestOfTrue(value);
    case 'f':
        ++m_position;
        return scanRestOfFalse(value);
    case 'n':
        ++m_position;
        return scanRestOfNull(value);
    case '+':
        return addError(JsonError::BadNumber, "Leading + disallowed in number");
    case 0:
        return addError(JsonError::EndOfInput, "Unexpected end of string");
    default:
        return addError(JsonError::Syntax, "Unrecognised leading character");
    }
}

template <typename Slot>
bool JsonParser::scanValueInto(Slot slot) {
    skipWhitespace();
    if (*m_position != '[' && *m_position != '{')
        return scanValue(slot());
    // An array or an object gathers its own elements or members after those of its parent, which
    // may move them, and so is scanned aside.
    QVariant collection;
    const bool scanned = scanValue(collection);
    slot() = std::move(collection);
    return scanned;
}

bool JsonParser::scanRestOfTrue(QVariant &value) {
    remake(value, true);
    return scanRestOfWord("true");
}

bool JsonParser::scanRestOfFalse(QVariant &value) {
    remake(value, false);
    return scanRestOfWord("false");
}

bool JsonParser::scanRestOfNull(QVariant &value) {
    remake(value, QMetaType::fromType<std::nullptr_t>());
    return scanRestOfWord("null");
}

bool JsonParser::scanRestOfWord(std::string_view word) {
    for (const char character : word.substr(1)) {
        if (!skip(character)) {
            return addError(JsonError::Syntax,
                            QString("Expected '%1'")
                                .arg(QLatin1StringView(word.data(), qsizetype(word.size()))));
        }
    }
    return true;
}

bool JsonParser::scanRestOfArray(QVariant &value) {
    if (!descend())
        return false;
    const size_t first = m_elements.size();
    while (*m_position) {
        skipWhitespace();
        if (skip(']')) {
            ascend();
            const auto begin = m_elements.begin() + qsizetype(first);
            holding<QVariantList>(value) = QVariantList(std::make_move_iterator(begin),
                                                        std::make_move_iterator(m_elements.end()));
            m_elements.erase(begin, m_elements.end());
            return true;
        }
        if (!scanValueInto([this]() -> QVariant & { return m_elements.emplace_back(); }))
            return addError(JsonError::Syntax, "Expected value while parsing array");
        if (commaTrails(']'))
            return addError(JsonError::TrailingComma, "Trailing comma disallowed in array");
    }
    return addError(JsonError::EndOfInput, "End of input while parsing array");
}

bool JsonParser::scanRestOfDictionary(QVariant &value) {
    if (!descend())
        return false;
    const size_t first = m_members.size();
    while (*m_position) {
        skipWhitespace();
        if (skip('}')) {
            ascend();
            std::map<QString, QVariant> members;
            takeMembers(first, members);
            holding<QVariantMap>(value) = QVariantMap(std::move(members));
            return true;
        }
        const size_t index = m_members.size();
        QString &key = m_members.emplace_back().key;
        if (!skip('"') || !scanRestOfString(key, &m_recentKeys))
            return addError(JsonError::Syntax, "Object key string expected");
        skipWhitespace();
        if (!skip(':'))
            return addError(JsonError::Syntax, "Expected ':' separating key and value");
        if (!scanValueInto([&]() -> QVariant & { return m_members[index].value; })) {
            return addError(JsonError::Syntax,
                            "Object value expected for key: " + m_members[index].key);
        }
        if (commaTrails('}'))
            return addError(JsonError::TrailingComma, "Trailing comma disallowed in object");
    }
    return addError(JsonError::EndOfInput, "End of input while parsing object");
}

void JsonParser::takeMembers(size_t first, std::map<QString, QVariant> &members) {
    const std::span<Member> taken = std::span(m_members).subspan(first);
    // Keys are shared with the same keys read before, so the same keys of another object are the
    // very same strings, and their order is known.
    const auto sameKey = [](const QString &known, const Member &member) {
        return known.constData() == member.key.constData() && known.size() == member.key.size();
    };
    const size_t start = taken.empty() ? 0 : quintptr(taken.front().key.constData()) >> 4;
    KnownOrder &known = m_knownOrders[(start + taken.size()) % m_knownOrders.size()];
    if (!std::ranges::equal(known.keys, taken, sameKey))
        learnOrder(taken, known);
    for (const quint32 index : known.kept) {
        Member &member = taken[index];
        members.emplace_hint(members.end(), std::move(member.key), std::move(member.value));
    }
    m_members.erase(m_members.begin() + qsizetype(first), m_members.end());
}

void JsonParser::learnOrder(std::span<const Member> taken, KnownOrder &known) {
    const auto keyOf = [&](quint32 index) {
        const QString &key = taken[index].key;
        return std::u16string_view(reinterpret_cast<const char16_t *>(key.constData()),
                                   size_t(key.size()));
    };
    // Sorted first, the members go in at the end of the map, where each insertion costs one
    // comparison. The order of UTF-16 units is QString's. Equal keys stay in the order of the text.
    std::vector<quint32> &order = known.kept;
    order.resize(taken.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](quint32 left, quint32 right) {
        const int compared = keyOf(left).compare(keyOf(right));
        return compared != 0 ? compared < 0 : left < right;
    });
    // A repeated key keeps its last value.
    const auto superseded =
        std::unique(order.rbegin(), order.rend(),
                    [&](quint32 later, quint32 earlier) { return keyOf(later) == keyOf(earlier); });
    order.erase(order.begin(), superseded.base());
    known.keys.clear();
    for (const Member &member : taken)
        known.keys.push_back(member.key);
}

bool JsonParser::scanRestOfString(QString &text, RecentStrings *recent) {
    m_unescaped.clear();
    for (;;) {
        const std::string_view run = plainRun(m_position, m_end);
        m_position += run.size();
        if (m_unescaped.empty() && skip('"')) {
            text = recent && run.size() <= recent->longest ? shared(*recent, run) : textOf(run);
            return true;
        }
        // Each run ends before an ASCII byte, so its bytes read alone as they read in the text.
        const QString decoded = textOf(run);
        m_unescaped.append(reinterpret_cast<const char16_t *>(decoded.utf16()),
                           size_t(decoded.size()));
        if (skip('"')) {
            text = QStringView(m_unescaped).toString();
            return true;
        }
        if (!skip('\\')) {
            return addError(
                JsonError::UnescapedControl,
                QString::asprintf("Unescaped control character '0x%x'", uint(uchar(*m_position))));
        }
        if (!scanEscape())
            return false;
        if (!*m_position)
            return addError(JsonError::EndOfInput, "Unexpected EOF while parsing string");
    }
}

bool JsonParser::scanEscape() {
    constexpr std::string_view letters = "\"\\/bfnrt";
    constexpr std::u16string_view meanings = u"\"\\/\b\f\n\r\t";

    if (skip('u'))
        return appendUnicodeChar() ||
               addError(JsonError::BadUnicodeEscape, "Broken unicode character");
    const size_t index = letters.find(*m_position);
    if (index == letters.npos) {
        return addError(JsonError::BadEscape, QString::asprintf("Illegal escape sequence '0x%x'",
                                                                leadingByte(m_position, m_end)));
    }
    m_unescaped += meanings[index];
    ++m_position;
    return true;
}

bool JsonParser::scanUnicodeChar(QString &character) {
    const size_t start = m_unescaped.size();
    const bool scanned = appendUnicodeChar();
    if (scanned)
        character = QStringView(m_unescaped).sliced(qsizetype(start)).toString();
    m_unescaped.resize(start);
    return scanned;
}

bool JsonParser::appendUnicodeChar() {
    char16_t first = 0;
    if (!scanHexQuad(first))
        return addError(JsonError::BadUnicodeEscape, "Missing hex quad");
    if (QChar::isLowSurrogate(first))
        return addError(JsonError::BadUnicodeEscape, "Invalid high character in surrogate pair");
    m_unescaped += first;
    if (!QChar::isHighSurrogate(first))
        return true;

    char16_t second = 0;
    if (!skip('\\') || !skip('u') || !scanHexQuad(second))
        return addError(JsonError::BadUnicodeEscape, "Missing low character in surrogate pair");
    if (!QChar::isLowSurrogate(second))
        return addError(JsonError::BadUnicodeEscape, "Invalid low surrogate char");
    m_unescaped += second;
    return true;
}

bool JsonParser::scanHexQuad(char16_t &unit) {
    char16_t value = 0;
    for (int count = 0; count < 4; ++count, ++m_position) {
        const int digit = hexValue(*m_position);
        if (digit < 0)
            return addError(JsonError::BadUnicodeEscape, "Missing hex digit in quad");
        value = char16_t(value * 16 + digit);
    }
    unit = value;
    return true;
}

bool JsonParser::scanNumber(QVariant &value) {
    const char *const start = m_position;
    const bool negative = skip('-');
    const char *const firstDigit = m_position;
    if (*m_position == '0' && isDigit(m_position[1]))
        return addError(JsonError::BadNumber, "Leading 0 disallowed in number");
    if (!skipDigits())
        return addError(JsonError::BadNumber, "No digits after initial minus");
    const std::string_view digits(firstDigit, size_t(m_position - firstDigit));

    const bool fraction = skip('.');
    if (fraction && !skipDigits())
        return addError(JsonError::BadNumber, "No digits after decimal point");
    const bool exponent = skip('e') || skip('E');
    if (exponent) {
        if (!skip('+'))
            skip('-');
        if (!skipDigits())
            return addError(JsonError::BadNumber, "No digits after exponent");
    }

    // Most numbers are small integers, which need none of the decimal arithmetic.
    if (m_position == firstDigit + digits.size() &&
        digits.size() <= size_t(std::numeric_limits<qint64>::digits10)) {
        qint64 whole = 0;
        for (const char digit : digits)
            whole = whole * 10 + (digit - '0');
        remake(value, negative ? -whole : whole);
        return true;
    }
    const auto number = readWidened({start, size_t(m_position - start)},
                                    [](QStringView text) { return numberValue(text); });
    if (!number)
        return addError(JsonError::BadNumber, "Failed creating decimal instance");
    std::visit(
        [&]<typename Number>(const Number &made) {
            if constexpr (std::is_same_v<Number, Decimal>)
                holding<Decimal>(value) = made;
            else
                remake(value, made);
        },
        *number);
    return true;
}

bool JsonParser::skipDigits() {
    const char *const start = m_position;
    while (isDigit(*m_position))
        ++m_position;
    return m_position != start;
}

bool JsonParser::commaTrails(char closer) {
    skipWhitespace();
    if (!skip(','))
        return false;
    skipWhitespace();
    return *m_position == closer;
}

std::optional<QVariant> JSONValue(const std::optional<QString> &text) {
    JsonParser parser;
    auto value = parser.objectWithString(text);
    if (!value)
        platform::log("-JSONValue failed. Error trace is: " + parser.errorTraceText());
    return value;
}

} // namespace codec
