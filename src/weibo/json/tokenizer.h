#pragma once

#include "weibo/json/decoder.h"

#include <QtEndian>

#include <bit>

namespace weibo {

/// Cuts JSON text into tokens for the decoder, and keeps the first error with its place.
class JsonTokenizer {
public:
    /// Those from `String` on start a value.
    enum class Token {
        Invalid,
        Colon,
        Comma,
        ArrayEnd,
        ObjectEnd,
        String,
        Signed,
        Unsigned,
        Double,
        True,
        False,
        Null,
        ArrayBegin,
        ObjectBegin
    };

    /// The input is borrowed.
    JsonTokenizer(std::string_view input, WBJsonParseOptions options);

    /// `Invalid` comes with an error; so does the end of the input.
    Token next();
    /// Whether the next token is the one-byte token `punctuation`, which is then read; otherwise
    /// at most the white space before it is. Quicker than `next` where that token is by far the
    /// likeliest; `next` reads what is left, such as a comment, when it is not.
    bool skipPast(char punctuation) {
        skipIndentation();
        if (atEnd() || *m_at != punctuation)
            return false;
        m_tokenStart = m_at++;
        return true;
    }
    /// `next`, where a string is by far the likeliest token, as a key is in an object.
    Token nextString() {
        skipIndentation();
        if (atEnd() || *m_at != '"')
            return next();
        m_tokenStart = m_at;
        return readString() ? Token::String : Token::Invalid;
    }
    void skipWhiteSpace();
    bool atEnd() const { return m_at == m_end; }

    /// The last token as it was written.
    std::string_view text() const { return {m_tokenStart, m_at}; }
    /// The value of the last token, by its kind. The string is valid until the next token.
    std::string_view string() const { return m_string; }
    /// `WBJsonTokenCache::stringHash` of `string()`, worked out while it was read.
    quint64 stringHash() const { return m_stringHash; }
    qint64 signedNumber() const { return m_signed; }
    quint64 unsignedNumber() const { return m_unsigned; }
    double doubleNumber() const { return m_double; }

    /// Records an error at the next unread byte, unless there is one already. Always false.
    bool fail(const QString &message);
    bool fail(const char *message);
    const platform::Error &error() const { return *m_error; }

private:
    std::string_view rest() const { return {m_at, m_end}; }
    bool skip(std::string_view bytes);
    /// Past the run of spaces from `at` on, eight at a time.
    const char *pastSpaces(const char *at) const {
        constexpr quint64 kSpaces = 0x2020202020202020;
        for (; m_end - at >= 8; at += 8) {
            if (const quint64 others = qFromLittleEndian<quint64>(at) ^ kSpaces)
                return at + std::countr_zero(others) / 8;
        }
        while (at != m_end && *at == ' ')
            ++at;
        return at;
    }
    /// The white space of a document laid out for people, a line break and the spaces behind
    /// it, or a single space, without a call; the rest of `skipWhiteSpace` is left to `next`.
    void skipIndentation() {
        if (atEnd())
            return;
        if (*m_at == '\n') {
            passLineBreak(1);
            m_at = pastSpaces(m_at);
        } else if (*m_at == ' ') {
            m_at = pastSpaces(m_at + 1);
        }
    }
    /// The length of the line break at the next byte, by the options; 0 if none is there.
    size_t lineBreakLength() const;
    /// Past a line break of `length` bytes, which is counted here and nowhere else.
    void passLineBreak(size_t length) {
        ++m_line;
        m_at += length;
    }
    bool skipComment();
    bool skipDigits();

    Token readPunctuation(Token token);
    Token readLiteral(std::string_view literal, Token token);
    Token unexpectedToken();

    bool readString();
    void skipVerbatimText();
    bool readEscape();
    bool readUnicodeEscape();
    std::optional<char32_t> readHexDigits();
    bool readIllFormedSequence();
    bool replaceOrFail(const char *message);

    Token readNumber();
    Token convertNumber(Token kind);
    void failOutOfRange(Token kind);

    const char *const m_begin;
    const char *const m_end;
    const WBJsonParseOptions m_options;
    const char *m_at;
    const char *m_tokenStart;
    quint64 m_line = 1;

    std::string_view m_string;
    quint64 m_stringHash = 0;
    /// Holds a string that differs from its bytes in the input.
    std::string m_rewritten;
    qint64 m_signed = 0;
    quint64 m_unsigned = 0;
    double m_double = 0;

    std::optional<platform::Error> m_error;
};

} // namespace weibo
