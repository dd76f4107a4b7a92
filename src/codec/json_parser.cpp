#include "codec/json_parser.h"

#include "codec/decimal.h"
#include "platform/log.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>

namespace codec {
namespace {

bool isDigit(char16_t character) {
    return character >= '0' && character <= '9';
}

int hexValue(char16_t character) {
    if (isDigit(character))
        return character - '0';
    const int lower = character | 0x20;
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// The characters from `start` that stand for themselves in a string.
QStringView plainRun(const char16_t *start) {
    const char16_t *end = start;
    while (*end >= 0x20 && *end != '"' && *end != '\\')
        ++end;
    return {start, end};
}

/// The first UTF-8 byte of the character at `position`, widened with its sign to 16 bits.
quint16 leadingByte(const char16_t *position) {
    if (*position < 0x80)
        return *position;
    const QStringView character(position, QChar::isHighSurrogate(*position) ? 2 : 1);
    return quint16(qint8(character.toUtf8().at(0)));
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

/// Of the length and the characters at either end, so that it costs the same for a long string as
/// for a short one: two that it mixes up only share a slot, and are still told apart.
size_t sharingHash(QStringView run) {
    const auto *units = reinterpret_cast<const char16_t *>(run.utf16());
    const size_t size = size_t(run.size());
    quint64 ends = size;
    if (size >= 4) {
        ends ^= qFromUnaligned<quint64>(units) * 0x9E3779B97F4A7C15 ^
                qFromUnaligned<quint64>(units + size - 4);
    } else {
        for (size_t index = 0; index < size; ++index)
            ends = ends << 16 | units[index];
    }
    ends *= 0xFF51AFD7ED558CCD;
    return size_t(ends ^ ends >> 32);
}

/// The string in `recent` that has the characters of `run`, which becomes it if there is none.
template <size_t size>
QString shared(std::array<QString, size> &recent, QStringView run) {
    QString &slot = recent[sharingHash(run) % size];
    // Most are found, so this is compared here rather than through QString's general equality. A
    // slot not yet filled is null, which an empty string read from the text must not become.
    if (slot.isNull() || slot.size() != run.size() ||
        std::memcmp(slot.constData(), run.data(), run.size() * sizeof(QChar)) != 0) {
        slot = run.toString();
    }
    return slot;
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
    startScanning(*text);
    QVariant value;
    const bool scanned = scanValue(value);
    const bool atEnd = scanned && scanIsAtEnd();
    // A whole conversion keeps none of the caller's text.
    m_text.clear();
    m_position = u"";
    if (!scanned)
        return std::nullopt;
    if (!atEnd) {
        addError(JsonError::TrailingText, "Garbage after JSON");
        return std::nullopt;
    }
    return value;
}

void JsonParser::startScanning(QString text) {
    beginConversion();
    // What a failed scan left open is of no use to the next one.
    m_elements.clear();
    m_members.clear();
    m_text = std::move(text);
    // utf16() ends in a NUL, which no scanner moves past.
    m_position = reinterpret_cast<const char16_t *>(m_text.utf16());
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
    return scanRestOfWord(u"true");
}

bool JsonParser::scanRestOfFalse(QVariant &value) {
    remake(value, false);
    return scanRestOfWord(u"false");
}

bool JsonParser::scanRestOfNull(QVariant &value) {
    remake(value, QMetaType::fromType<std::nullptr_t>());
    return scanRestOfWord(u"null");
}

bool JsonParser::scanRestOfWord(std::u16string_view word) {
    for (const char16_t character : word.substr(1)) {
        if (!skip(character)) {
            return addError(JsonError::Syntax,
                            QString("Expected '%1'").arg(QStringView(word.data(), word.size())));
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
        const QStringView run = plainRun(m_position);
        m_position += run.size();
        if (m_unescaped.empty() && skip('"')) {
            text = recent && run.size() <= recent->longest ? shared(recent->slots, run)
                                                           : run.toString();
            return true;
        }
        m_unescaped.append(run.utf16(), run.size());
        if (skip('"')) {
            text = QStringView(m_unescaped).toString();
            return true;
        }
        if (!skip('\\')) {
            return addError(JsonError::UnescapedControl,
                            QString::asprintf("Unescaped control character '0x%x'", *m_position));
        }
        if (!scanEscape())
            return false;
        if (!*m_position)
            return addError(JsonError::EndOfInput, "Unexpected EOF while parsing string");
    }
}

bool JsonParser::scanEscape() {
    constexpr std::u16string_view letters = u"\"\\/bfnrt";
    constexpr std::u16string_view meanings = u"\"\\/\b\f\n\r\t";

    if (skip('u'))
        return appendUnicodeChar() ||
               addError(JsonError::BadUnicodeEscape, "Broken unicode character");
    const size_t index = letters.find(*m_position);
    if (index == letters.npos) {
        return addError(JsonError::BadEscape, QString::asprintf("Illegal escape sequence '0x%x'",
                                                                leadingByte(m_position)));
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
    const char16_t *const start = m_position;
    const bool negative = skip('-');
    const char16_t *const firstDigit = m_position;
    if (*m_position == '0' && isDigit(m_position[1]))
        return addError(JsonError::BadNumber, "Leading 0 disallowed in number");
    if (!skipDigits())
        return addError(JsonError::BadNumber, "No digits after initial minus");
    const std::u16string_view digits(firstDigit, m_position);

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
        for (const char16_t digit : digits)
            whole = whole * 10 + (digit - '0');
        remake(value, negative ? -whole : whole);
        return true;
    }
    const auto number = numberValue(QStringView(start, m_position));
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
    const char16_t *const start = m_position;
    while (isDigit(*m_position))
        ++m_position;
    return m_position != start;
}

bool JsonParser::commaTrails(char16_t closer) {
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
