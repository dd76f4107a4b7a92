#pragma once

#include <QString>
#include <QtEndian>

#include <bit>
#include <string_view>

/// What the decoder and the encoder agree on.
namespace weibo {

/// Every error of this domain has the code -1.
inline const QString kJsonErrorDomain = QStringLiteral("WBJsonErrorDomain");

/// Both recurse once for each level, so a tree from outside must not choose the depth.
inline constexpr int kMaxJsonDepth = 512;
inline const QString kJsonTooDeep =
    QStringLiteral("Arrays and objects are nested more than %1 deep.").arg(kMaxJsonDepth);

/// Not zero, a surrogate or a noncharacter.
constexpr bool isValidCharacter(char32_t code) {
    return code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) &&
           (code < 0xFDD0 || code > 0xFDEF) && (code & 0xFFFE) != 0xFFFE;
}

struct Utf8Sequence {
    /// Zero unless the sequence is well formed and a valid character.
    char32_t code = 0;
    /// Of an ill-formed sequence: its lead byte and the continuation bytes that belong to it.
    size_t length = 1;
    bool runsPastEnd = false;
};

/// Reads the sequence that `bytes` starts with, whose first byte is not ASCII.
inline Utf8Sequence readUtf8Sequence(std::string_view bytes) {
    const uchar lead = bytes[0];
    const size_t expected = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const bool isLead = lead >= 0xC2 && lead <= 0xF4;
    if (isLead && expected > bytes.size())
        return {.runsPastEnd = true};

    char32_t code = lead & (0x7F >> expected);
    size_t length = 1;
    for (; length < expected && length < bytes.size() && (bytes[length] & 0xC0) == 0x80; ++length)
        code = code << 6 | (bytes[length] & 0x3F);

    const char32_t shortest = expected == 2 ? 0x80 : expected == 3 ? 0x800 : 0x10000;
    const bool valid = isLead && length == expected && code >= shortest && isValidCharacter(code);
    return {valid ? code : 0, length};
}

/// The length of the well-formed sequence of a valid character that `bytes` starts with, whose
/// first byte is not ASCII; 0 if there is none.
inline size_t wellFormedLength(std::string_view bytes) {
    const auto continues = [&](size_t index) {
        return index < bytes.size() && (uchar(bytes[index]) & 0xC0) == 0x80;
    };
    const uchar lead = bytes[0];
    // Every sequence of these leads is a valid character when its continuations are in place;
    // the leads that limit their second byte or may end in a noncharacter are checked in full.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1) ? 2 : 0;
    if (lead >= 0xE1 && lead <= 0xEE && lead != 0xED)
        return continues(1) && continues(2) ? 3 : 0;
    const Utf8Sequence sequence = readUtf8Sequence(bytes);
    return sequence.code ? sequence.length : 0;
}

/// Of an ASCII byte between a string's quotes; false for any other byte.
constexpr bool standsForItself(char byte) {
    return uchar(byte) >= 0x20 && uchar(byte) < 0x80 && byte != '"' && byte != '\\';
}

enum class NonAscii { Stops, Passes };

/// How many bytes at the start stand for themselves between a string's quotes.
template <NonAscii nonAscii>
size_t plainLength(std::string_view bytes) {
    constexpr quint64 kEachByte = 0x0101010101010101;
    size_t length = 0;
    // Eight at a time: a subtraction sets the top bit of a byte that was below the subtrahend.
    for (; length + sizeof(quint64) <= bytes.size(); length += sizeof(quint64)) {
        const auto word = qFromLittleEndian<quint64>(bytes.data() + length);
        const quint64 special = (word - kEachByte * 0x20) | ((word ^ kEachByte * '"') - kEachByte) |
                                ((word ^ kEachByte * '\\') - kEachByte);
        const quint64 stops = nonAscii == NonAscii::Stops ? special | word : special & ~word;
        if (const quint64 topBits = stops & kEachByte * 0x80)
            return length + std::countr_zero(topBits) / 8;
    }
    for (; length < bytes.size(); ++length) {
        const uchar byte = bytes[length];
        if (byte < 0x20 || byte == '"' || byte == '\\' ||
            (byte >= 0x80 && nonAscii == NonAscii::Stops))
            break;
    }
    return length;
}

/// Such text has no UTF-8 form; `QString::toUtf8` would write "?" in its place.
inline bool hasLoneSurrogate(const QString &text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index].isLowSurrogate())
            return true;
        if (text[index].isHighSurrogate() &&
            (++index == text.size() || !text[index].isLowSurrogate()))
            return true;
    }
    return false;
}

inline const QString kUnconvertibleText =
    QStringLiteral("An error occurred converting the contents of a NSString to UTF8.");

/// Unlike `QString::fromUtf8`, keeps a leading U+FEFF: inside a string it is a character.
inline QString stringFromUtf8(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), utf8.size());
    return utf8.starts_with("\xEF\xBB\xBF") ? QChar(QChar::ByteOrderMark) + text : text;
}

} // namespace weibo
