#include "weibo/json/tokenizer.h"

#include "weibo/json/syntax.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace weibo {
namespace {

using Token = JsonTokenizer::Token;

constexpr char32_t kReplacementCharacter = 0xFFFD;

/// What white space a byte may begin, whatever the options; the options then say whether it does.
enum class WhiteSpace : uchar { None, Space, Tab, LineBreak, Comment };

constexpr std::array<WhiteSpace, 256> kWhiteSpaceBegun = [] {
    std::array<WhiteSpace, 256> table{};
    table[' '] = WhiteSpace::Space;
    table['\t'] = WhiteSpace::Tab;
    for (const uchar byte : {'\n', '\r', '\xC2', '\xE2'})
        table[byte] = WhiteSpace::LineBreak;
    table['/'] = WhiteSpace::Comment;
    return table;
}();

WhiteSpace whiteSpaceBegun(char byte) {
    return kWhiteSpaceBegun[uchar(byte)];
}

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

void appendUtf8(std::string &text, char32_t code) {
    const int continuations = (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
    constexpr uchar kLeads[] = {0x00, 0xC0, 0xE0, 0xF0};
    text += char(kLeads[continuations] | code >> 6 * continuations);
    for (int left = continuations - 1; left >= 0; --left)
        text += char(0x80 | (code >> 6 * left & 0x3F));
}

/// Past the bytes from `at` on that stand for themselves between a string's quotes, up to the first
/// that is not ASCII. Every byte of a string is looked at here, and few instructions for each leave
/// the processor room to run the hash of the bytes beside the scan.
const char *pastPlainAscii(const char *at, const char *end) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        // Compared as signed bytes, those from 0x80 on are below a space too, and end the run.
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmplt_epi8(bytes, space));
        if (const int mask = _mm_movemask_epi8(stops))
            return at + std::countr_zero(uint(mask));
    }
#endif
    return at + plainLength<NonAscii::Stops>({at, size_t(end - at)});
}

/// Past the well-formed sequences of valid characters from `at` on.
const char *pastWellFormed(const char *at, const char *end) {
    const auto continues = [](char byte) { return (uchar(byte) & 0xC0) == 0x80; };
    // Two characters of CJK at once, by the bits that the leads and continuations have.
    constexpr quint64 kShape = 0xC0C0F0C0C0F0;
    constexpr quint64 kThreeBytes = 0x8080E08080E0;
    const auto plainLead = [](uchar lead) { return lead != 0xE0 && lead != 0xED && lead != 0xEF; };
    while (end - at >= 8) {
        const quint64 word = qFromLittleEndian<quint64>(at);
        if ((word & kShape) != kThreeBytes || !plainLead(uchar(word)) ||
            !plainLead(uchar(word >> 24)))
            break;
        at += 6;
    }
    while (at != end && uchar(*at) >= 0x80) {
        // Most of CJK: three bytes whose lead needs no closer look than its two continuations.
        const uchar lead = *at;
        if (end - at >= 3 && lead >= 0xE1 && lead <= 0xEE && lead != 0xED && continues(at[1]) &&
            continues(at[2])) {
            at += 3;
            continue;
        }
        const size_t length = wellFormedLength({at, size_t(end - at)});
        if (!length)
            break;
        at += length;
    }
    return at;
}

/// Of a number beyond `double`: `from_chars` does not tell at which end.
bool underflows(std::string_view number) {
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(std::string(number).c_str(), nullptr, plain) == 0;
}

} // namespace

JsonTokenizer::JsonTokenizer(std::string_view input, WBJsonParseOptions options)
    : m_begin(input.data()), m_end(m_begin + input.size()), m_options(options), m_at(m_begin),
      m_tokenStart(m_begin) {}

bool JsonTokenizer::fail(const QString &message) {
    if (!m_error) {
        m_error = platform::makeError(kJsonErrorDomain, -1, message);
        m_error->userInfo.insert(kJsonAtIndexKey, quint64(m_at - m_begin));
        m_error->userInfo.insert(kJsonLineNumberKey, m_line);
    }
    return false;
}

bool JsonTokenizer::fail(const char *message) {
    return fail(QString(message));
}

inline bool JsonTokenizer::skip(std::string_view bytes) {
    if (!rest().starts_with(bytes))
        return false;
    m_at += bytes.size();
    return true;
}

size_t JsonTokenizer::lineBreakLength() const {
    const std::string_view rest = this->rest();
    if (rest.starts_with('\n'))
        return 1;
    if (rest.starts_with('\r'))
        return rest.starts_with("\r\n") ? 2 : 1;
    if (!m_options.testFlag(WBJsonParseOption::UnicodeLineBreaks))
        return 0;
    if (rest.starts_with("\xC2\x85"))
        return 2;
    return rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9") ? 3 : 0;
}

bool JsonTokenizer::skipComment() {
    if (!m_options.testFlag(WBJsonParseOption::AllowComments))
        return false;
    if (skip("//")) {
        for (; !atEnd(); ++m_at) {
            if (const size_t length = lineBreakLength()) {
                passLineBreak(length);
                break;
            }
        }
        return true;
    }
    if (!skip("/*"))
        return false;
    while (!atEnd() && !skip("*/")) {
        if (const size_t length = lineBreakLength())
            passLineBreak(length);
        else
            ++m_at;
    }
    return true;
}

void JsonTokenizer::skipWhiteSpace() {
    // A document laid out for people is mostly indentation: a line break and the run of spaces
    // behind it are taken at once. Only a byte that may begin a comment or a Unicode line break
    // needs a closer look, and that only with the option for it.
    while (!atEnd()) {
        switch (whiteSpaceBegun(*m_at)) {
        case WhiteSpace::Space:
            m_at = pastSpaces(m_at + 1);
            break;
        case WhiteSpace::Tab:
            ++m_at;
            break;
        case WhiteSpace::LineBreak:
            if (const size_t length = lineBreakLength()) {
                passLineBreak(length);
                m_at = pastSpaces(m_at);
                break;
            }
            return;
        case WhiteSpace::Comment:
            if (!skipComment())
                return;
            break;
        case WhiteSpace::None:
            return;
        }
    }
}

Token JsonTokenizer::next() {
    if (atEnd())
        return unexpectedToken();
    const char *const start = m_at;
    skipIndentation();
    while (!atEnd()) {
        m_tokenStart = m_at;
        switch (uchar(*m_at)) {
        case '"':
            return readString() ? Token::String : Token::Invalid;
        case ':':
            return readPunctuation(Token::Colon);
        case ',':
            return readPunctuation(Token::Comma);
        case '[':
            return readPunctuation(Token::ArrayBegin);
        case ']':
            return readPunctuation(Token::ArrayEnd);
        case '{':
            return readPunctuation(Token::ObjectBegin);
        case '}':
            return readPunctuation(Token::ObjectEnd);
        case 't':
            return readLiteral("true", Token::True);
        case 'f':
            return readLiteral("false", Token::False);
        case 'n':
            return readLiteral("null", Token::Null);
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return readNumber();
        default:
            if (whiteSpaceBegun(*m_at) == WhiteSpace::None)
                return unexpectedToken();
            skipWhiteSpace();
            if (m_at == m_tokenStart)
                return unexpectedToken();
        }
    }
    // Nothing but white space was left, and that is the token that was not wanted.
    m_tokenStart = start;
    return unexpectedToken();
}

inline Token JsonTokenizer::readPunctuation(Token token) {
    ++m_at;
    return token;
}

inline Token JsonTokenizer::readLiteral(std::string_view literal, Token token) {
    return rest().size() > literal.size() && skip(literal) ? token : unexpectedToken();
}

Token JsonTokenizer::unexpectedToken() {
    fail("Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', "
         "'\"STRING\"', 'NUMBER'.");
    return Token::Invalid;
}

inline void JsonTokenizer::skipVerbatimText() {
    const char *at = m_at;
    quint64 hash = m_stringHash;
    for (;;) {
        const char *const piece = at;
        at = pastPlainAscii(at, m_end);
        // Text in CJK is mostly multi-byte characters, with a space or a mark between some of
        // them: a run of them is checked here, without going back to the ASCII scanner for each.
        at = pastWellFormed(at, m_end);
        // These bytes are the decoded value too, and are hashed as they are checked: each byte of
        // the hash waits for the one before it, and the checks of the next piece go on meanwhile.
        hash = WBJsonTokenCache::fold(hash, {piece, size_t(at - piece)});
        if (at == m_end || !standsForItself(*at))
            break;
    }
    m_stringHash = hash;
    m_at = at;
}

bool JsonTokenizer::readString() {
    const char *run = ++m_at;
    m_stringHash = WBJsonTokenCache::stringHash({});
    skipVerbatimText();
    if (skip("\"")) {
        m_string = {run, m_at - 1};
        return true;
    }

    m_rewritten.assign(run, m_at - run);
    while (!skip("\"")) {
        if (atEnd())
            return fail("Invalid string.");
        if (const uchar byte = *m_at; byte < 0x20)
            return fail(
                QString::asprintf("Invalid character < 0x20 found in string: 0x%2.2x.", byte));
        const size_t decoded = m_rewritten.size();
        if (!(skip("\\") ? readEscape() : readIllFormedSequence()))
            return false;
        m_stringHash =
            WBJsonTokenCache::fold(m_stringHash, std::string_view(m_rewritten).substr(decoded));
        run = m_at;
        skipVerbatimText();
        m_rewritten.append(run, m_at - run);
    }
    m_string = m_rewritten;
    return true;
}

bool JsonTokenizer::readEscape() {
    if (atEnd())
        return fail("Invalid string.");
    if (skip("u"))
        return readUnicodeEscape();
    const size_t escape = std::string_view("\"\\/bfnrt").find(*m_at);
    if (escape == std::string_view::npos)
        return fail("Invalid escape sequence found in \"\" string.");
    m_rewritten += "\"\\/\b\f\n\r\t"[escape];
    ++m_at;
    return true;
}

bool JsonTokenizer::readUnicodeEscape() {
    std::optional<char32_t> code = readHexDigits();
    if (!code)
        return false;
    if (QChar::isHighSurrogate(*code)) {
        if (!skip("\\u")) {
            return replaceOrFail("Required a second \\u Unicode escape sequence following a "
                                 "surrogate \\u Unicode escape sequence.");
        }
        const std::optional<char32_t> low = readHexDigits();
        if (!low)
            return false;
        if (QChar::isLowSurrogate(*low))
            code = QChar::surrogateToUcs4(char16_t(*code), char16_t(*low));
    }
    if (!isValidCharacter(*code))
        return replaceOrFail("Illegal \\u Unicode escape sequence.");
    appendUtf8(m_rewritten, *code);
    return true;
}

std::optional<char32_t> JsonTokenizer::readHexDigits() {
    const char *start = m_at;
    uint code = 0;
    m_at = std::from_chars(start, start + std::min<size_t>(4, rest().size()), code, 16).ptr;
    if (m_at - start == 4)
        return code;
    if (atEnd()) {
        fail("Invalid string.");
    } else {
        fail(QString("Unexpected character found in \\u Unicode escape sequence.  Found '%1', "
                     "expected [0-9a-fA-F].")
                 .arg(QLatin1Char(*m_at)));
    }
    return std::nullopt;
}

bool JsonTokenizer::readIllFormedSequence() {
    const Utf8Sequence sequence = readUtf8Sequence(rest());
    if (sequence.runsPastEnd)
        return fail("End of buffer reached while parsing UTF8 in \"\" string.");
    if (!replaceOrFail("Illegal UTF8 sequence found in \"\" string."))
        return false;
    m_at += sequence.length;
    return true;
}

bool JsonTokenizer::replaceOrFail(const char *message) {
    if (!m_options.testFlag(WBJsonParseOption::ReplaceInvalidUnicode))
        return fail(message);
    appendUtf8(m_rewritten, kReplacementCharacter);
    return true;
}

inline bool JsonTokenizer::skipDigits() {
    const char *start = m_at;
    m_at = std::find_if_not(start, m_end, [](char byte) { return isDigit(byte); });
    return m_at != start;
}

Token JsonTokenizer::readNumber() {
    Token kind = skip("-") ? Token::Signed : Token::Unsigned;
    // An integer's value is gathered while its digits are read; up to 19 digits cannot overflow.
    const char *digits = m_at;
    quint64 magnitude = 0;
    bool valid = skip("0");
    if (!valid) {
        for (; !atEnd() && isDigit(*m_at); ++m_at)
            magnitude = magnitude * 10 + uint(*m_at - '0');
        valid = m_at != digits;
    }
    const bool gathered = m_at - digits <= 19;
    if (valid && skip(".")) {
        kind = Token::Double;
        valid = skipDigits();
    }
    if (valid && (skip("e") || skip("E"))) {
        kind = Token::Double;
        if (!skip("+"))
            skip("-");
        valid = skipDigits();
    }
    if (!valid || atEnd()) {
        fail("Invalid number.");
        return Token::Invalid;
    }
    // No integer has a sign for its zero. The test is of the text: the sum wraps to zero at every
    // multiple of 2^64, and after a leading zero only a fraction or an exponent may follow.
    if (kind == Token::Signed && *digits == '0')
        kind = Token::Double;
    if (gathered && kind == Token::Unsigned) {
        m_unsigned = magnitude;
        return kind;
    }
    if (gathered && kind == Token::Signed && magnitude <= quint64(1) << 63) {
        m_signed = qint64(0 - magnitude);
        return kind;
    }
    return convertNumber(kind);
}

inline Token JsonTokenizer::convertNumber(Token kind) {
    const auto convert = [this](auto &number) {
        return std::from_chars(m_tokenStart, m_at, number).ec == std::errc();
    };
    if (kind == Token::Double   ? convert(m_double)
        : kind == Token::Signed ? convert(m_signed)
                                : convert(m_unsigned))
        return kind;
    failOutOfRange(kind);
    return Token::Invalid;
}

void JsonTokenizer::failOutOfRange(Token kind) {
    QString reason;
    if (kind == Token::Double) {
        reason = QString("could not be represented as a 'double' due to %1.")
                     .arg(underflows(text()) ? "underflow" : "overflow");
    } else if (kind == Token::Signed) {
        reason = QString("exceeded the minimum value that could be represented: %1.")
                     .arg(std::numeric_limits<qint64>::min());
    } else {
        reason = QString("exceeded the maximum value that could be represented: %1.")
                     .arg(std::numeric_limits<quint64>::max());
    }
    fail("The value '" + QString::fromLatin1(m_tokenStart, m_at - m_tokenStart) + "' " + reason);
}

} // namespace weibo
